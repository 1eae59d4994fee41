// Emptying the strip: no image stays active, the collage frames lose their pictures and the
// images' undo histories go with them. Nothing of it can be undone, so the user is asked first,
// whether the wish came from the strip's button, the menu or its shortcut (Ctrl+D, which the
// collage editor uses for its own duplicate).

import { forgetHistory, switchHistory } from '../history/undo';
import { forgetCollageImages } from './forgetImages';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { clearImage } from './loadImage';

/** Removes every image at once; only after the user said yes. */
export function clearAllImages(): void {
  useShellStore.getState().setClearAllAsked(false);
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
  run: () => {
    // With no image there is nothing to lose and nothing to ask.
    if (useFilmstripStore.getState().images.length > 0) useShellStore.getState().setClearAllAsked(true);
  },
};
