// Where a menu or pop-over goes so that the whole of it is inside the window: after its anchor
// (below and to the right of a pointer, under a button), flipped to the other side where that
// side has no room, shifted along the edge where neither side has, and cut to the window's
// height (to scroll) where it is taller than the window.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Placement {
  left: number;
  top: number;
  /** Set when the content is taller than the window: the frame scrolls. */
  maxHeight?: number;
}

/** Space kept between a pop-up and the window's edges. */
export const POPUP_MARGIN = 4;

/** One axis: starts at `after` (the anchor's far side) going forward, or ends at `before`. */
function along(before: number, after: number, size: number, extent: number, margin: number): number {
  const fitsForward = after + size <= extent - margin;
  const fitsBack = before - size >= margin;
  const start = !fitsForward && fitsBack ? before - size : after;
  return Math.max(margin, Math.min(start, extent - margin - size));
}

/**
 * `anchor`: a pointer (a box of no size) or the element the pop-up belongs to; `size`: the
 * pop-up's natural width and height; `viewport`: the window's inner width and height.
 */
export function placePopup(
  anchor: Box,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
  margin = POPUP_MARGIN,
): Placement {
  const room = viewport.height - 2 * margin;
  const tall = size.height > room;
  const height = tall ? Math.max(0, room) : size.height;
  // Its left edge at the anchor's left, else its right edge at the anchor's right.
  const left = along(anchor.right, anchor.left, size.width, viewport.width, margin);
  const top = tall ? margin : along(anchor.top, anchor.bottom, height, viewport.height, margin);
  return tall ? { left, top, maxHeight: height } : { left, top };
}

/** The anchor box of a pointer position. */
export const pointAnchor = (x: number, y: number): Box => ({ left: x, top: y, right: x, bottom: y });
