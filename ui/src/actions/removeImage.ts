// Removing images from the strip. When the active image goes, the one that takes its place in
// the list (or the new last one) becomes active with its own settings; the collage forgets the
// removed pictures, and each removed image's undo history goes with it.

import { forgetHistory, switchHistory } from '../history/undo';
import { forgetCollageImages } from './forgetImages';
import { selectedImageIds, useFilmstripStore } from '../stores/filmstripStore';
import type { Action } from './action';
import { clearImage } from './loadImage';
import { restoreEntrySettings, showEntry } from './stripEntry';
import { useShellStore } from '../stores/shellStore';

export function removeImages(ids: readonly string[]): void {
  for (const id of ids) removeOne(id);
}

function removeOne(id: string): void {
  const strip = useFilmstripStore.getState();
  const at = strip.images.findIndex((image) => image.id === id);
  if (at < 0) return;
  const rest = strip.images.filter((image) => image.id !== id);
  let activeImageId = strip.activeImageId;
  if (activeImageId === id) {
    const follower = rest[Math.min(at, rest.length - 1)];
    activeImageId = follower?.id ?? null;
    strip.setImages(rest, activeImageId);
    if (follower) {
      showEntry(follower);
      restoreEntrySettings(follower, false);
    } else {
      clearImage();
      if (useShellStore.getState().appMode !== 'collage') switchHistory(null);
    }
  } else {
    strip.setImages(rest, activeImageId);
  }
  forgetHistory(id);
  forgetCollageImages((imageId) => imageId === id);
}

/**
 * An image of the strip that cannot be read leaves it like a removed one: an active one hands
 * over to the next. When it was the only one, the image store keeps the failed load's message.
 */
export function dropUnreadableImage(id: string): void {
  const strip = useFilmstripStore.getState();
  if (strip.activeImageId !== id || strip.images.some((image) => image.id !== id)) {
    removeOne(id);
    return;
  }
  strip.setImages([], null);
  if (useShellStore.getState().appMode !== 'collage') switchHistory(null);
  forgetHistory(id);
  forgetCollageImages((imageId) => imageId === id);
}

/** The menu's "Remove Image": the selected images, or the active one when none is selected. */
export const removeImage: Action = {
  name: 'removeImage',
  run() {
    const strip = useFilmstripStore.getState();
    const selected = selectedImageIds(strip);
    if (selected.length > 0) {
      removeImages(selected);
      useFilmstripStore.getState().clearSelection();
    } else if (strip.activeImageId !== null) {
      removeImages([strip.activeImageId]);
    }
  },
};
