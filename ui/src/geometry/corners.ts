// The corner drag shared by the crop editor and the panel editor: how far a drag of (dx, dy)
// source pixels at a corner widens a rectangle of a fixed aspect, and where its left edge goes.

export type CornerHandle = 'nw' | 'ne' | 'sw' | 'se';

/**
 * The width and left edge after the drag; the caller places the top edge (the bottom edge stays
 * for the upper corners) and fits the result into the image.
 */
export function cornerPull(
  handle: CornerHandle,
  start: { x: number; width: number },
  dx: number,
  dy: number,
  aspect: number,
): { x: number; width: number } {
  if (handle === 'se') return { x: start.x, width: start.width + Math.max(dx, dy * aspect) };
  if (handle === 'ne') return { x: start.x, width: start.width + Math.max(dx, -dy * aspect) };
  if (handle === 'nw') {
    const pull = Math.min(dx, dy * aspect);
    return { x: start.x + pull, width: start.width - pull };
  }
  // The smaller of the two pulls counts at this corner.
  const pull = Math.min(-dx, dy * aspect);
  return { x: start.x - pull, width: start.width + pull };
}
