// Images that left the strip leave the collage: its frames and background lose their pictures,
// and so does every step of the history, so that an undo never brings back a frame that refers
// to an image no longer there.

import { rewriteCollageHistory } from '../history/undo';
import { useCollageStore, type CollageUndoPart } from '../stores/collageStore';

/** The collage without the pictures of images that are gone; members it does not hold stay out. */
export function withoutImages(
  part: Partial<CollageUndoPart>,
  isGone: (imageId: string) => boolean,
): Partial<CollageUndoPart> {
  const gone = (id: string | null | undefined) => !!id && isGone(id);
  const next = { ...part };
  if (part.items?.some((item) => gone(item.imageId))) {
    next.items = part.items.map((item) => (gone(item.imageId) ? { ...item, imageId: null, cropRect: null } : item));
  }
  if (gone(part.backgroundImageId)) next.backgroundImageId = null;
  return next;
}

export function forgetCollageImages(isGone: (imageId: string) => boolean): void {
  useCollageStore.getState().forgetImages(isGone);
  rewriteCollageHistory((part) => withoutImages(part, isGone));
}
