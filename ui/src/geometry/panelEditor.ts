// The geometry of dragging panel rectangles over the source preview: moves with snapping,
// corner resizes that keep the panel's aspect, edge resizes that do not, and the sizes and
// resolution shown on a rectangle. Everything in source-image pixels.

import type { PanelDefinition, PanelSourceRect } from '../core/types';
import { cornerPull, type CornerHandle } from './corners';
import { fitAspectSize } from './crop';

export type { CornerHandle };

type Rect = Pick<PanelSourceRect, 'x' | 'y' | 'width' | 'height'>;

export type EdgeHandle = 'n' | 's' | 'e' | 'w';

/** Neither side of a panel's rectangle becomes smaller than this. */
export const MIN_RECT_SIDE = 50;
/** Screen pixels within which a moved rectangle snaps to another. */
export const SNAP_SCREEN_PX = 5;
/** The image size assumed for edge resizes while the real one is unknown. */
export const UNKNOWN_IMAGE_SIDE = 10000;

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
const roundRect = <R extends Rect>(r: R): R => ({
  ...r,
  x: Math.round(r.x),
  y: Math.round(r.y),
  width: Math.round(r.width),
  height: Math.round(r.height),
});
/** The rectangle moved back inside the image where it stands out. */
const inside = <R extends Rect>(r: R, imageWidth: number, imageHeight: number): R => ({
  ...r,
  x: clamp(r.x, 0, imageWidth - r.width),
  y: clamp(r.y, 0, imageHeight - r.height),
});

/** The snap distance in source pixels at `scale` screen pixels per source pixel. */
export function snapDistance(scale: number | null): number {
  return scale && scale > 0 ? SNAP_SCREEN_PX / scale : 10;
}

/** The panel's aspect (width / height), 1 for a missing panel or one without height. */
export function panelAspect(panel: PanelDefinition | undefined): number {
  return panel && panel.heightMm !== 0 ? panel.widthMm / panel.heightMm : 1;
}

/** The shift of a group of rectangles, reduced so that their bounding box stays inside the image. */
export function clampGroupShift(
  rects: Rect[],
  dx: number,
  dy: number,
  imageWidth: number,
  imageHeight: number,
): { dx: number; dy: number } {
  if (rects.length === 0) return { dx, dy };
  const left = Math.min(...rects.map((r) => r.x));
  const top = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.width));
  const bottom = Math.max(...rects.map((r) => r.y + r.height));
  const keep = (d: number, low: number, high: number, limit: number) => {
    let shift = d;
    if (low + shift < 0) shift = -low;
    if (high + shift > limit) shift = limit - high;
    return shift;
  };
  return { dx: keep(dx, left, right, imageWidth), dy: keep(dy, top, bottom, imageHeight) };
}

/** Another rectangle as one axis sees it: where it starts, its size, and whether it overlaps. */
interface AxisNeighbour {
  start: number;
  size: number;
  overlapping: boolean;
}

/**
 * One axis of a snap: the moved rectangle's start and size against the others' edges and
 * centres; the nearest candidate within `distance` wins, an earlier one keeping a tie. A
 * rectangle that overlaps the moved one (neighbouring panels share their overlap) offers no
 * edge against its opposite edge: that would pull the two apart onto the overlap's border.
 */
function snapAxis(start: number, size: number, others: AxisNeighbour[], distance: number): number {
  let best = start;
  let bestDistance = Infinity;
  for (const other of others) {
    const otherEnd = other.start + other.size;
    const apart = !other.overlapping;
    const candidates = [
      other.start, // start to start
      apart ? otherEnd : Infinity, // start to end
      apart ? other.start - size : Infinity, // end to start
      otherEnd - size, // end to end
      other.start + other.size / 2 - size / 2, // centre to centre
    ];
    for (const candidate of candidates) {
      const d = Math.abs(candidate - start);
      if (d <= distance && d < bestDistance) {
        best = candidate;
        bestDistance = d;
      }
    }
  }
  return best;
}

const overlap = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/**
 * A single rectangle moved by (dx, dy), kept inside the image and snapped to the others. No
 * shift leaves it where it is: a press without movement selects and moves nothing.
 */
export function moveWithSnap(
  start: Rect,
  others: Rect[],
  dx: number,
  dy: number,
  imageWidth: number,
  imageHeight: number,
  distance: number,
): Rect {
  if (dx === 0 && dy === 0) return start;
  const moved = inside({ ...start, x: start.x + dx, y: start.y + dy }, imageWidth, imageHeight);
  const overlapping = others.map((o) => overlap(moved, o));
  const snapped = {
    ...moved,
    x: snapAxis(
      moved.x,
      moved.width,
      others.map((o, k) => ({ start: o.x, size: o.width, overlapping: overlapping[k] })),
      distance,
    ),
    y: snapAxis(
      moved.y,
      moved.height,
      others.map((o, k) => ({ start: o.y, size: o.height, overlapping: overlapping[k] })),
      distance,
    ),
  };
  return roundRect(inside(snapped, imageWidth, imageHeight));
}

/** A resize at a corner with the panel's aspect kept; the bottom edge stays for the upper corners. */
export function cornerResize(
  handle: CornerHandle,
  start: Rect,
  dx: number,
  dy: number,
  aspect: number,
  imageWidth: number,
  imageHeight: number,
): Rect {
  const pulled = cornerPull(handle, start, dx, dy, aspect);
  const width = Math.max(MIN_RECT_SIDE, pulled.width);
  const y = handle === 'nw' || handle === 'ne' ? start.y + start.height - width / aspect : start.y;
  const fitted = fitAspectSize(width, aspect, imageWidth, imageHeight);
  return roundRect(inside({ ...start, x: pulled.x, y, ...fitted }, imageWidth, imageHeight));
}

/** A resize at an edge, the aspect free, never under the minimum side nor across the image edge. */
export function edgeResize(
  handle: EdgeHandle,
  start: Rect,
  dx: number,
  dy: number,
  imageWidth: number,
  imageHeight: number,
): Rect {
  let { x, y, width, height } = start;
  if (handle === 'e') {
    width = Math.max(MIN_RECT_SIDE, Math.min(start.width + dx, imageWidth - start.x));
  } else if (handle === 's') {
    height = Math.max(MIN_RECT_SIDE, Math.min(start.height + dy, imageHeight - start.y));
  } else if (handle === 'w') {
    const v = Math.min(dx, start.width - MIN_RECT_SIDE);
    width = start.width - v;
    x = start.x + v;
    if (x < 0) {
      width += x;
      x = 0;
    }
  } else {
    const v = Math.min(dy, start.height - MIN_RECT_SIDE);
    height = start.height - v;
    y = start.y + v;
    if (y < 0) {
      height += y;
      y = 0;
    }
  }
  return roundRect(inside({ ...start, x, y, width, height }, imageWidth, imageHeight));
}

/** The panel's print size after its rectangle was resized, at least 50 mm a side; null when unchanged. */
export function resizedPanelSize(
  panel: PanelDefinition,
  before: Rect,
  after: Rect,
): { widthMm: number; heightMm: number } | null {
  const widthMm = Math.round((panel.widthMm * after.width) / before.width);
  const heightMm = Math.round((panel.heightMm * after.height) / before.height);
  if (widthMm === panel.widthMm && heightMm === panel.heightMm) return null;
  return { widthMm: Math.max(50, widthMm), heightMm: Math.max(50, heightMm) };
}

/** The resolution a rectangle gives its panel, limited to the output resolution. */
export function panelRectDpi(rect: Rect, panel: PanelDefinition, overlapMm: number, outputDpi: number): number {
  const perInch = (px: number, mm: number) => px / ((mm + 2 * overlapMm) / 25.4);
  return Math.min(
    Math.round(Math.min(perInch(rect.width, panel.widthMm), perInch(rect.height, panel.heightMm))),
    outputDpi,
  );
}
