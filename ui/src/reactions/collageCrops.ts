// A frame's picture keeps its proportions: when a frame with a stored crop changes shape (a
// resize, a matched size, a rescaled canvas), its crop takes the frame's new aspect about the
// same centre. It runs inside the edit that changed the frame, so both are one undo step.

import { cropForAspect } from '../collage/frameGeometry';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { watch } from './watch';

function fitCrops(): void {
  const { items } = useCollageStore.getState();
  const images = useFilmstripStore.getState().images;
  let changed = false;
  const fitted = items.map((item) => {
    const info = item.cropRect && item.imageId ? images.find((i) => i.id === item.imageId)?.info : undefined;
    if (!item.cropRect || !info) return item;
    const crop = cropForAspect(item.cropRect, info.width, info.height, item.widthMm / item.heightMm);
    if (!crop) return item;
    changed = true;
    return { ...item, cropRect: crop };
  });
  if (changed) useCollageStore.setState({ items: fitted });
}

export function watchCollageCrops(): () => void {
  return watch(
    [useCollageStore, useFilmstripStore],
    () => [useCollageStore.getState().items, useFilmstripStore.getState().images],
    fitCrops,
  );
}
