// What the print view lays over the print preview: the box of the visible front face, and the
// loupe's zoom and lens picture.

import type { Bounds } from './imageBounds';

export const LENS_DIAMETER_PX = 220;
export const ZOOM_MIN = 2;
export const ZOOM_MAX = 14;
export const ZOOM_START = 3.5;
export const ZOOM_STEP = 1.2;

/** The front face inside the whole print (face, frame sides and back margin on every side). */
export function visibleAreaBox(
  bounds: Bounds,
  face: { widthMm: number; heightMm: number },
  frameDepthMm: number,
  backMarginMm: number,
): Bounds | null {
  const edge = backMarginMm + frameDepthMm;
  const wholeW = face.widthMm + 2 * edge;
  const wholeH = face.heightMm + 2 * edge;
  if (!(wholeW > 0) || !(wholeH > 0) || !Number.isFinite(edge)) return null;
  const fx = edge / wholeW;
  const fy = edge / wholeH;
  return {
    x: bounds.x + bounds.w * fx,
    y: bounds.y + bounds.h * fy,
    w: bounds.w * (1 - 2 * fx),
    h: bounds.h * (1 - 2 * fy),
  };
}

/**
 * One wheel step: away from the user (deltaY < 0) magnifies by 1.2, towards the user by 1 / 1.2; a
 * sideways scroll leaves the zoom.
 */
export function zoomStep(zoom: number, deltaY: number): number {
  if (!(deltaY > 0 || deltaY < 0)) return zoom;
  const factor = deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(zoom * factor * 10) / 10));
}

/**
 * The lens picture for the pointer at (px, py) over a preview shown w × h: the picture scaled by
 * the zoom and shifted so that the point under the pointer sits at the lens centre, whichever
 * picture (the preview or its sharper render) fills it.
 */
export function lensBackground(
  w: number,
  h: number,
  px: number,
  py: number,
  zoom: number,
): { width: number; height: number; left: number; top: number } {
  const r = LENS_DIAMETER_PX / 2;
  return { width: w * zoom, height: h * zoom, left: r - px * zoom, top: r - py * zoom };
}
