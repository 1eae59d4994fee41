// The crop editor's geometry, in source-image pixels: where the crop shows on screen, and what a
// move, a corner drag, a wheel step or an Alt-pan makes of it. Every result keeps the canvas
// face's aspect, is at least 50 px wide but never wider than the image, and lies inside the image
// after rounding.

import type { CropRect } from '../core/types';
import { aspectOf, centeredCrop } from './crop';
import type { Bounds } from './imageBounds';
import { cornerPull, type CornerHandle } from './corners';

export type { CornerHandle };

export const MIN_CROP_WIDTH = 50;
/** A wheel turn towards the user grows the crop (the view zooms out), away from the user shrinks it. */
export const WHEEL_GROW = 1.06;
export const WHEEL_SHRINK = 0.94;

export interface ImageSize {
  width: number;
  height: number;
}

/** What the editor works on: the image's size, the face's aspect and the crop shown. */
export interface CropFrame {
  image: ImageSize;
  k: number;
  /** The stored crop, or the largest centred one of the face's aspect until the user acts. */
  crop: CropRect | null;
}

export function cropFrame(
  image: ImageSize | null,
  face: { widthMm: number; heightMm: number },
  stored: CropRect | null,
): CropFrame | null {
  if (!image) return null;
  const k = aspectOf(face.widthMm, face.heightMm);
  return { image, k, crop: stored ?? centeredCrop(image.width, image.height, k) };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
const usable = (v: number) => Number.isFinite(v) && v > 0;

/** The width and height of aspect k that a wanted width gives inside the image. */
function fittedSize(width: number, image: ImageSize, k: number): ImageSize {
  let w = Math.min(Math.max(MIN_CROP_WIDTH, width), image.width);
  let h = w / k;
  if (h > image.height) {
    h = image.height;
    w = h * k;
  }
  return { width: w, height: h };
}

/**
 * The rectangle at (x, y) with the given width, its height following the aspect, fitted into the
 * image. Rounded first and clamped afterwards, so it never reaches one pixel past an edge. Null
 * when the image, the aspect or the rectangle is unusable.
 */
export function fitCrop(rect: Pick<CropRect, 'x' | 'y' | 'width'>, image: ImageSize, k: number): CropRect | null {
  if (!usable(image.width) || !usable(image.height) || !usable(k)) return null;
  if (![rect.x, rect.y, rect.width].every(Number.isFinite)) return null;
  const size = fittedSize(rect.width, image, k);
  const width = Math.max(1, Math.round(size.width));
  const height = Math.max(1, Math.round(size.height));
  return {
    x: clamp(Math.round(rect.x), 0, Math.max(0, image.width - width)),
    y: clamp(Math.round(rect.y), 0, Math.max(0, image.height - height)),
    width,
    height,
  };
}

/** The crop dragged by (dx, dy) source pixels; it stops at the image's edges. */
export function moveCrop(start: CropRect, dx: number, dy: number, image: ImageSize, k: number): CropRect | null {
  return fitCrop({ x: start.x + dx, y: start.y + dy, width: start.width }, image, k);
}

/** The crop resized at a corner by (dx, dy) source pixels; the opposite corner stays where it can. */
export function resizeCrop(
  handle: CornerHandle,
  start: CropRect,
  dx: number,
  dy: number,
  image: ImageSize,
  k: number,
): CropRect | null {
  const pulled = cornerPull(handle, start, dx, dy, k);
  const width = Math.max(MIN_CROP_WIDTH, pulled.width);
  const height = width / k;
  const y = handle === 'nw' || handle === 'ne' ? start.y + start.height - height : start.y;
  return fitCrop({ x: pulled.x, y, width }, image, k);
}

/**
 * One wheel step about the crop's centre: deltaY > 0 (towards the user) grows it by 6 %, deltaY < 0
 * shrinks it by 6 %. A sideways scroll (no vertical turn) is no step: null.
 */
export function wheelZoomCrop(start: CropRect, deltaY: number, image: ImageSize, k: number): CropRect | null {
  if (!usable(image.width) || !usable(image.height) || !usable(k)) return null;
  if (!(deltaY > 0 || deltaY < 0)) return null;
  const size = fittedSize(start.width * (deltaY > 0 ? WHEEL_GROW : WHEEL_SHRINK), image, k);
  const cx = start.x + start.width / 2;
  const cy = start.y + start.height / 2;
  return fitCrop({ x: cx - size.width / 2, y: cy - size.height / 2, width: size.width }, image, k);
}

/** The crop moved against a pointer that moved (dx, dy) screen pixels, its size kept. */
export function panCrop(start: CropRect, dx: number, dy: number, scale: number, image: ImageSize): CropRect | null {
  if (!usable(scale)) return null;
  const width = Math.min(start.width, image.width);
  const height = Math.min(start.height, image.height);
  return {
    x: clamp(Math.round(start.x - dx / scale), 0, Math.max(0, image.width - width)),
    y: clamp(Math.round(start.y - dy / scale), 0, Math.max(0, image.height - height)),
    width,
    height,
  };
}

/** Where source pixels show on screen: the rendered image's corner and the pixels per source pixel. */
export interface ScreenMapping {
  left: number;
  top: number;
  scale: number;
}

export function screenMapping(bounds: Bounds | null, image: ImageSize | null): ScreenMapping | null {
  if (!bounds || !image || !usable(image.width) || !usable(image.height)) return null;
  const scale = Math.min(bounds.w / image.width, bounds.h / image.height);
  return usable(scale) ? { left: bounds.x, top: bounds.y, scale } : null;
}

/** A source rectangle on screen. */
export function toScreen(rect: CropRect, m: ScreenMapping): Bounds {
  return {
    x: m.left + rect.x * m.scale,
    y: m.top + rect.y * m.scale,
    w: rect.width * m.scale,
    h: rect.height * m.scale,
  };
}
