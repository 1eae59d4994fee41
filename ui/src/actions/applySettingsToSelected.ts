// Copying the active image's settings to the selected images. An image lying the other way round
// (portrait against landscape) gets the canvas turned; the crop's framing (zoom and centre) is
// carried over to each image's own pixels.

import { aspectOf, transferCrop } from '../geometry/crop';
import { imageSettingsOf, type ImageSettings } from '../settings/jobSettings';
import { selectedImageIds, useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { snapshotActiveSettings } from './stripEntry';

const sign = (w: number, h: number) => Math.sign(w - h);

export function applySettingsToSelected(): void {
  const strip = useFilmstripStore.getState();
  const selected = new Set(selectedImageIds(strip));
  if (selected.size === 0) return;
  snapshotActiveSettings();
  const s: ImageSettings = imageSettingsOf(useJobStore.getState().settings);
  const active = useImageStore.getState().info;
  const canvas = s.config;
  const images = useFilmstripStore.getState().images.map((image) => {
    if (!selected.has(image.id)) return image;
    if (image.id === strip.activeImageId || !image.info || !s.crop || !active) return { ...image, settings: s };
    const turned =
      sign(canvas.widthMm, canvas.heightMm) !== 0 &&
      sign(active.width, active.height) !== 0 &&
      sign(image.info.width, image.info.height) !== 0 &&
      sign(active.width, active.height) !== sign(image.info.width, image.info.height);
    const config = turned ? { ...canvas, widthMm: canvas.heightMm, heightMm: canvas.widthMm } : canvas;
    const crop = transferCrop(
      s.crop,
      active.width,
      active.height,
      aspectOf(canvas.widthMm, canvas.heightMm),
      image.info.width,
      image.info.height,
      aspectOf(config.widthMm, config.heightMm),
    );
    return { ...image, settings: { ...s, config, crop } };
  });
  useFilmstripStore.getState().setImages(images, useFilmstripStore.getState().activeImageId);
}
