// Where a frame lands while it is moved or resized in the collage editor: grid, other frames,
// canvas edges and centre lines, the inner padding, and the guides that show what it snapped to.
// All lengths in millimetres on the canvas face.

export interface Rect {
  x: number;
  y: number;
  widthMm: number;
  heightMm: number;
}

export interface SnapSettings {
  /** The canvas face. */
  faceWidthMm: number;
  faceHeightMm: number;
  paddingMm: number;
  gridEnabled: boolean;
  gridSizeMm: number;
  snapToGrid: boolean;
  snapToEdges: boolean;
}

/** Vertical guides at x positions, horizontal guides at y positions. */
export interface Guides {
  vertical: number[];
  horizontal: number[];
}

export const NO_GUIDES: Guides = { vertical: [], horizontal: [] };

export const MOVE_SNAP_MM = 1.5;
export const MOVE_GUIDE_MM = 0.5;
export const RESIZE_SNAP_MM = 3;
export const MIN_FRAME_MM = 10;

const gridOn = (s: SnapSettings) => s.snapToGrid && s.gridEnabled && s.gridSizeMm > 0;
const toGrid = (v: number, grid: number) => Math.round(v / grid) * grid;
const unique = (values: number[]) => [...new Set(values)];

/** The left, right and centre lines of a frame (or top, bottom and middle). */
function lines(start: number, size: number): number[] {
  return [start, start + size, start + size / 2];
}

/**
 * Moves `start` so that one of its frame's lines meets the nearest line of another frame, when
 * that is at most MOVE_SNAP_MM away; the first closest pair wins ties.
 */
function snapToOthers(start: number, size: number, others: number[][]): number {
  let best: number | null = null;
  let bestDistance = Infinity;
  const own = lines(start, size);
  for (const theirs of others) {
    for (const mine of own) {
      for (const line of theirs) {
        const d = Math.abs(line - mine);
        if (d < bestDistance) {
          bestDistance = d;
          best = line - mine;
        }
      }
    }
  }
  return best !== null && bestDistance <= MOVE_SNAP_MM ? start + best : start;
}

function guidesNear(start: number, size: number, others: number[][]): number[] {
  const own = lines(start, size);
  return others.flat().filter((line) => own.some((mine) => Math.abs(line - mine) <= MOVE_GUIDE_MM));
}

/**
 * The position of a frame dragged to (x, y): on the grid, then against the other frames, then
 * against the canvas's edges and centre lines, then against the padding lines (a later rule
 * overriding an earlier one). With Alt held nothing snaps.
 */
export function snapMove(
  x: number,
  y: number,
  widthMm: number,
  heightMm: number,
  others: readonly Rect[],
  s: SnapSettings,
  alt: boolean,
): { x: number; y: number; guides: Guides } {
  if (alt) return { x, y, guides: NO_GUIDES };
  if (gridOn(s)) {
    x = toGrid(x, s.gridSizeMm);
    y = toGrid(y, s.gridSizeMm);
  }
  if (!s.snapToEdges) return { x, y, guides: NO_GUIDES };

  const columns = others.map((o) => lines(o.x, o.widthMm));
  const rows = others.map((o) => lines(o.y, o.heightMm));
  x = snapToOthers(x, widthMm, columns);
  y = snapToOthers(y, heightMm, rows);
  const vertical = guidesNear(x, widthMm, columns);
  const horizontal = guidesNear(y, heightMm, rows);

  const W = s.faceWidthMm;
  const H = s.faceHeightMm;
  const near = (a: number, b: number) => Math.abs(a - b) < MOVE_SNAP_MM;
  if (near(x, 0)) {
    x = 0;
    vertical.push(0);
  }
  if (near(x + widthMm, W)) {
    x = W - widthMm;
    vertical.push(W);
  }
  if (near(y, 0)) {
    y = 0;
    horizontal.push(0);
  }
  if (near(y + heightMm, H)) {
    y = H - heightMm;
    horizontal.push(H);
  }
  if (near(x + widthMm / 2, W / 2)) {
    x = W / 2 - widthMm / 2;
    vertical.push(W / 2);
  }
  if (near(y + heightMm / 2, H / 2)) {
    y = H / 2 - heightMm / 2;
    horizontal.push(H / 2);
  }
  const p = s.paddingMm;
  if (p > 0) {
    if (near(x, p)) {
      x = p;
      vertical.push(p);
    }
    if (near(x + widthMm, W - p)) {
      x = W - p - widthMm;
      vertical.push(W - p);
    }
    if (near(y, p)) {
      y = p;
      horizontal.push(p);
    }
    if (near(y + heightMm, H - p)) {
      y = H - p - heightMm;
      horizontal.push(H - p);
    }
  }
  return { x, y, guides: { vertical: unique(vertical), horizontal: unique(horizontal) } };
}

export type ResizeHandle = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

export const RESIZE_HANDLES: readonly ResizeHandle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export interface ResizeKeys {
  /** Ctrl or Cmd: a corner keeps the frame's aspect. */
  keepAspect: boolean;
  /** Alt: no snapping. */
  alt: boolean;
}

/** The nearest line within RESIZE_SNAP_MM (the first of equally near ones), else the grid. */
function snapEdge(v: number, candidates: number[], s: SnapSettings): number | null {
  let best: number | null = null;
  let bestDistance = Infinity;
  for (const line of candidates) {
    const d = Math.abs(line - v);
    if (d < bestDistance) {
      bestDistance = d;
      best = line;
    }
  }
  if (best !== null && bestDistance <= RESIZE_SNAP_MM) return best;
  return gridOn(s) ? toGrid(v, s.gridSizeMm) : null;
}

/**
 * A frame resized by its handle from `start` by the pointer offset (dx, dy): each moving edge
 * follows the pointer (at least MIN_FRAME_MM), a corner with Ctrl/Cmd keeps the start aspect,
 * and every moving edge then snaps to the canvas and padding lines and the other frames' lines
 * (whatever snapToEdges says), else to the grid. Sides end at least MIN_FRAME_MM long.
 */
export function resizeFrame(
  handle: ResizeHandle,
  start: Rect,
  dx: number,
  dy: number,
  others: readonly Rect[],
  s: SnapSettings,
  keys: ResizeKeys,
): Rect & { guides: Guides } {
  const { x: x0, y: y0, widthMm: w0, heightMm: h0 } = start;
  const east = handle.includes('e');
  const west = handle.includes('w');
  const north = handle.includes('n');
  const south = handle.includes('s');
  let x = x0;
  let y = y0;
  let w = w0;
  let h = h0;
  if (east) w = Math.max(MIN_FRAME_MM, w0 + dx);
  if (west) {
    w = Math.max(MIN_FRAME_MM, w0 - dx);
    x = x0 + w0 - w;
  }
  if (south) h = Math.max(MIN_FRAME_MM, h0 + dy);
  if (north) {
    h = Math.max(MIN_FRAME_MM, h0 - dy);
    y = y0 + h0 - h;
  }
  if (keys.keepAspect && handle.length === 2) {
    const aspect = w0 / h0;
    if (Math.abs(dx) > Math.abs(dy)) {
      h = w / aspect;
      if (north) y = y0 + h0 - h;
    } else {
      w = h * aspect;
      if (west) x = x0 + w0 - w;
    }
  }

  const vertical: number[] = [];
  const horizontal: number[] = [];
  if (!keys.alt) {
    const W = s.faceWidthMm;
    const H = s.faceHeightMm;
    const p = s.paddingMm;
    const columns = [0, W, W / 2, ...(p > 0 ? [p, W - p] : []), ...others.flatMap((o) => lines(o.x, o.widthMm))];
    const rows = [0, H, H / 2, ...(p > 0 ? [p, H - p] : []), ...others.flatMap((o) => lines(o.y, o.heightMm))];
    if (west) {
      const v = snapEdge(x, columns, s);
      if (v !== null) {
        w = x0 + w0 - v;
        x = v;
        vertical.push(v);
      }
    }
    if (east) {
      const v = snapEdge(x + w, columns, s);
      if (v !== null) {
        w = v - x;
        vertical.push(v);
      }
    }
    if (north) {
      const v = snapEdge(y, rows, s);
      if (v !== null) {
        h = y0 + h0 - v;
        y = v;
        horizontal.push(v);
      }
    }
    if (south) {
      const v = snapEdge(y + h, rows, s);
      if (v !== null) {
        h = v - y;
        horizontal.push(v);
      }
    }
  }
  return {
    x,
    y,
    widthMm: Math.max(MIN_FRAME_MM, w),
    heightMm: Math.max(MIN_FRAME_MM, h),
    guides: { vertical, horizontal },
  };
}
