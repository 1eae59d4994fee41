// Emptying the strip: no image stays active, the collage frames lose their pictures and the
// images' undo histories go with them.

import { forgetHistory, switchHistory } from '../history/undo';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { forgetCollageImages } from './collage';
import { clearImage } from './loadImage';

export function clearAllImages(): void {
  const strip = useFilmstripStore.getState();
  const ids = strip.images.map((image) => image.id);
  strip.setImages([], null);
  clearImage();
  for (const id of ids) forgetHistory(id);
  if (useShellStore.getState().appMode !== 'collage') switchHistory(null);
  forgetCollageImages(() => true);
}

export const clearAll: Action = {
  name: 'clearAll',
  run: clearAllImages,
};
