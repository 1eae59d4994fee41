// The collage print preview: the frames with their pictures from the image strip.

import * as core from '../core/commands';
import { request } from '../core/request';
import type { CollageConfig } from '../core/types';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';

/** The collage as the core takes it: each frame's picture by path, with its preview. */
export function collageConfig(): CollageConfig {
  const state = useCollageStore.getState();
  const byId = new Map(useFilmstripStore.getState().images.map((image) => [image.id, image]));
  return {
    items: state.items.map((item) => {
      const image = item.imageId ? byId.get(item.imageId) : undefined;
      return {
        id: item.id,
        imagePath: image?.path ?? null,
        sourcePreview: image?.sourcePreviewUrl ?? null,
        x: item.x,
        y: item.y,
        widthMm: item.widthMm,
        heightMm: item.heightMm,
        cropRect: item.cropRect,
        rotation: item.rotation,
        zIndex: item.zIndex,
        border: item.border,
        shadow: item.shadow,
        opacity: item.opacity,
      };
    }),
    backgroundColor: state.backgroundColor,
    backgroundImagePath: (state.backgroundImageId && byId.get(state.backgroundImageId)?.path) || null,
    backgroundPosX: state.backgroundPosX,
    backgroundPosY: state.backgroundPosY,
    backgroundScale: state.backgroundScale,
  };
}

export async function refreshCollagePreview(): Promise<void> {
  const config = collageConfig();
  const s = useJobStore.getState().settings;
  const collage = useCollageStore.getState();
  collage.setPreviewLoading(true);
  const answer = await request(
    'collagePreview',
    () =>
      core.prepareCollagePreview({
        collageConfig: config,
        canvasConfig: s.config,
        markerConfig: s.markerConfig,
        edgeLabelConfig: s.edgeLabelConfig,
        logoProfile: s.selectedLogoProfile,
      }),
    { log: 'Collage preview failed:' },
  );
  if (answer.status === 'done') useCollageStore.getState().setPreview(answer.value.previewDataUrl, false);
  else if (answer.status === 'failed') useCollageStore.getState().setPreviewLoading(false);
}
