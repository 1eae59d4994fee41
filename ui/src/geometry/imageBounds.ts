// Where a preview picture lies inside its element: the element carries a padding on every side
// and fits the picture with "contain", centred. The crop editor, the loupe and the highlight all
// rest on this rectangle.

import { containSize } from './crop';

/** A rectangle in CSS pixels relative to the view container. */
export interface Bounds {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const PREVIEW_PADDING_PX = 32;

/**
 * The picture's rectangle: `box` is the element's box relative to the container, natural the
 * picture's own size. Null while there is nothing to fit.
 */
export function containBounds(
  box: Bounds,
  naturalWidth: number,
  naturalHeight: number,
  padding: number = PREVIEW_PADDING_PX,
): Bounds | null {
  const innerW = box.w - 2 * padding;
  const innerH = box.h - 2 * padding;
  if (!(innerW > 0) || !(innerH > 0) || !(naturalWidth > 0) || !(naturalHeight > 0)) return null;
  const { width: w, height: h } = containSize(innerW, innerH, naturalWidth / naturalHeight);
  return { x: box.x + (box.w - w) / 2, y: box.y + (box.h - h) / 2, w, h };
}
