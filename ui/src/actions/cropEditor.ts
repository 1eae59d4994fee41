// The crop editor's edits that read the active image and the job: the crop it shows (the stored
// one, or the centred default until the user acts) and one wheel step about the crop's centre.

import { cropFrame, wheelZoomCrop, type CropFrame } from '../geometry/cropEditor';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { setCrop } from './jobSettings';

/** The active image, the face's aspect and the crop shown; null without an image. */
export function currentCropFrame(): CropFrame | null {
  const { config, crop } = useJobStore.getState().settings;
  return cropFrame(useImageStore.getState().info, config, crop);
}

/** One wheel step: stored at once (steps close together are one undo step). */
export function zoomCropByWheel(deltaY: number): void {
  const c = currentCropFrame();
  if (!c?.crop) return;
  const next = wheelZoomCrop(c.crop, deltaY, c.image, c.k);
  if (next) setCrop(next);
}
