// The arithmetic of the collage editor that does not depend on the page: the editor's scale,
// turning a frame, the picture inside a frame (crop, zoom by wheel, pan), hit tests and the
// background's drag and zoom.

import type { CropRect } from '../core/types';
import { fitAspectSize } from '../geometry/crop';
import type { Rect } from './snapping';

export const EDITOR_MARGIN_PX = 40;
export const EDITOR_SIDE_PX = 72;
export const MAX_EDITOR_SCALE = 4;
/** The smallest scale, so that a window too small for the canvas still maps pointer moves. */
export const MIN_EDITOR_SCALE = 0.05;

/** Where a template's fractions are laid out on a face: inside the padding, at least 10 × 10 mm. */
export function templateArea(faceWidthMm: number, faceHeightMm: number, paddingMm: number): Rect {
  return {
    x: paddingMm,
    y: paddingMm,
    widthMm: Math.max(10, faceWidthMm - 2 * paddingMm),
    heightMm: Math.max(10, faceHeightMm - 2 * paddingMm),
  };
}

/** Pixels per millimetre that fit the face into the work area, at most 4. */
export function editorScale(
  areaWidthPx: number,
  areaHeightPx: number,
  faceWidthMm: number,
  faceHeightMm: number,
): number {
  const r = Math.min(
    (areaWidthPx - 2 * EDITOR_MARGIN_PX - EDITOR_SIDE_PX) / faceWidthMm,
    (areaHeightPx - 2 * EDITOR_MARGIN_PX) / faceHeightMm,
    MAX_EDITOR_SCALE,
  );
  return Number.isFinite(r) && r > MIN_EDITOR_SCALE ? r : MIN_EDITOR_SCALE;
}

/** Degrees reduced into 0 <= r < 360. */
export function normalizeDegrees(degrees: number): number {
  // Adding 360 would cost a value already in range its last digits (12.3 to 12.300000000000011).
  if (degrees >= 0 && degrees < 360) return degrees;
  const r = ((degrees % 360) + 360) % 360;
  return r === 360 ? 0 : r;
}

/** The direction from a frame's centre to the pointer, in degrees (y grows downwards). */
export function pointerAngle(centreX: number, centreY: number, pointerX: number, pointerY: number): number {
  return (Math.atan2(pointerY - centreY, pointerX - centreX) * 180) / Math.PI;
}

/**
 * The rotation while a rotate handle is dragged: the start rotation turned by the change of the
 * pointer's angle, in 0..360, in steps of 15 degrees with Shift, kept to a tenth of a degree.
 */
export function dragRotation(startRotation: number, startAngle: number, angle: number, shift: boolean): number {
  let r = normalizeDegrees(startRotation + angle - startAngle);
  if (shift) r = normalizeDegrees(Math.round(r / 15) * 15);
  return normalizeDegrees(Math.round(r * 10) / 10);
}

/** The centred crop of the image at the frame's aspect (width / height). */
export function coverCrop(imageWidth: number, imageHeight: number, aspect: number): CropRect {
  if (imageWidth / imageHeight > aspect) {
    const width = Math.round(imageHeight * aspect);
    return { x: Math.round((imageWidth - width) / 2), y: 0, width, height: imageHeight };
  }
  const height = Math.round(imageWidth / aspect);
  return { x: 0, y: Math.round((imageHeight - height) / 2), width: imageWidth, height };
}

/** The part of the image a frame shows: its stored crop, else the centred cover crop. */
export function shownCrop(
  crop: CropRect | null,
  imageWidth: number,
  imageHeight: number,
  frameWidth: number,
  frameHeight: number,
): CropRect {
  return crop ?? coverCrop(imageWidth, imageHeight, frameWidth / frameHeight);
}

/** Where the whole picture is drawn, relative to the frame, so that the crop fills the frame. */
export function pictureLayout(
  crop: CropRect,
  imageWidth: number,
  imageHeight: number,
  frameWidth: number,
  frameHeight: number,
): { left: number; top: number; width: number; height: number } {
  return {
    width: frameWidth * (imageWidth / crop.width),
    height: frameHeight * (imageHeight / crop.height),
    left: -frameWidth * (crop.x / crop.width),
    top: -frameHeight * (crop.y / crop.height),
  };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

export const MIN_CROP_WIDTH_PX = 50;

/** The crop after one wheel step: 6 % wider scrolling down, 6 % narrower up, about its centre. */
export function wheelZoomCrop(crop: CropRect, imageWidth: number, imageHeight: number, deltaY: number): CropRect {
  const factor = deltaY > 0 ? 1.06 : 0.94;
  const aspect = crop.width / crop.height;
  let width = Math.min(Math.max(crop.width * factor, MIN_CROP_WIDTH_PX), imageWidth);
  let height = width / aspect;
  if (height > imageHeight) {
    height = imageHeight;
    width = height * aspect;
  }
  const cx = crop.x + crop.width / 2;
  const cy = crop.y + crop.height / 2;
  const x = clamp(cx - width / 2, 0, imageWidth - width);
  const y = clamp(cy - height / 2, 0, imageHeight - height);
  return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
}

/**
 * The crop brought to the frame's aspect after the frame changed shape under it (a resize, a
 * matched size, a rescaled canvas): the same centre and about the same zoom (the same area),
 * inside the image. Null when it fits already, to the pixel its rounding allows. Without it the
 * picture would be stretched to the frame, in the editor and in the print.
 */
export function cropForAspect(
  crop: CropRect,
  imageWidth: number,
  imageHeight: number,
  aspect: number,
): CropRect | null {
  if (!(aspect > 0) || !Number.isFinite(aspect) || crop.width <= 0 || crop.height <= 0) return null;
  if (Math.abs(crop.width / crop.height / aspect - 1) <= 2 / Math.min(crop.width, crop.height)) return null;
  const { width, height } = fitAspectSize(
    Math.sqrt(crop.width * crop.height * aspect),
    aspect,
    imageWidth,
    imageHeight,
  );
  const x = clamp(crop.x + crop.width / 2 - width / 2, 0, imageWidth - width);
  const y = clamp(crop.y + crop.height / 2 - height / 2, 0, imageHeight - height);
  return {
    x: Math.round(x),
    y: Math.round(y),
    width: Math.max(1, Math.round(width)),
    height: Math.max(1, Math.round(height)),
  };
}

/**
 * The crop panned by a pointer move of (dx, dy) screen pixels over a frame `frameWidthPx` wide:
 * the picture follows the pointer, so the crop moves the other way, staying in the image.
 */
export function panCrop(
  start: CropRect,
  imageWidth: number,
  imageHeight: number,
  frameWidthPx: number,
  dx: number,
  dy: number,
): CropRect {
  const perPx = start.width / frameWidthPx;
  const x = clamp(start.x - dx * perPx, 0, imageWidth - start.width);
  const y = clamp(start.y - dy * perPx, 0, imageHeight - start.height);
  return { x: Math.round(x), y: Math.round(y), width: start.width, height: start.height };
}

/** The resolution the crop gives over the frame's size in millimetres. */
export function effectiveDpi(crop: CropRect, frameWidthMm: number, frameHeightMm: number): number {
  return Math.round(Math.min(crop.width / (frameWidthMm / 25.4), crop.height / (frameHeightMm / 25.4)));
}

/** The colour of the resolution badge: good, fair, low, poor. */
export function dpiColor(dpi: number): string {
  if (dpi >= 150) return '#5ec26a';
  if (dpi >= 100) return '#7ab87f';
  if (dpi >= 72) return '#e0a842';
  return '#e55b5b';
}

export function containsPoint(r: Rect, x: number, y: number): boolean {
  return x >= r.x && x <= r.x + r.widthMm && y >= r.y && y <= r.y + r.heightMm;
}

export function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.widthMm && a.x + a.widthMm > b.x && a.y < b.y + b.heightMm && a.y + a.heightMm > b.y;
}

/** Frames in drawing order: ascending zIndex, equal values in list order. */
export function drawingOrder<T extends { zIndex: number }>(items: readonly T[]): T[] {
  return items
    .map((item, i) => ({ item, i }))
    .sort((a, b) => a.item.zIndex - b.item.zIndex || a.i - b.i)
    .map((e) => e.item);
}

/** The frame on top at a point of the face (its unturned rectangle, edges included). */
export function frameAt<T extends Rect & { zIndex: number }>(items: readonly T[], x: number, y: number): T | null {
  const order = drawingOrder(items);
  for (let i = order.length - 1; i >= 0; i--) if (containsPoint(order[i], x, y)) return order[i];
  return null;
}

/** The background's focus after a drag of (dx, dy) pixels over a canvas drawn w x h pixels. */
export function dragBackground(
  startX: number,
  startY: number,
  dx: number,
  dy: number,
  canvasWidthPx: number,
  canvasHeightPx: number,
  scale: number,
): { x: number; y: number } {
  return {
    x: startX - (dx / canvasWidthPx) * (0.5 / scale),
    y: startY - (dy / canvasHeightPx) * (0.5 / scale),
  };
}

/** The background's zoom after one wheel step: 0.1 less scrolling down, more up. */
export function wheelBackgroundScale(scale: number, deltaY: number): number {
  return scale + (deltaY > 0 ? -0.1 : 0.1);
}

/** Dark grid lines over a light background colour, light ones over a dark one. */
export function gridLineColor(backgroundColor: string): string {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(backgroundColor);
  const [r, g, b] = m ? [1, 2, 3].map((i) => parseInt(m[i], 16)) : [255, 255, 255];
  const luminance = (0.299 * r + 0.587 * g + 0.114 * b) / 255;
  return luminance > 0.5 ? 'rgba(0, 0, 0, 0.15)' : 'rgba(255, 255, 255, 0.2)';
}

/** The shadow's colour on screen: its "#RRGGBB" at 40 %, any other text as it is. */
export function shadowCssColor(color: string): string {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
  if (!m) return color;
  const [r, g, b] = [1, 2, 3].map((i) => parseInt(m[i], 16));
  return `rgba(${r}, ${g}, ${b}, 0.4)`;
}
