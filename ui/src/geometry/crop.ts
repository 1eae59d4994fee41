// Crop geometry in source-image pixels. Every helper answers null instead of a rectangle when
// its inputs hold a zero, negative or non-finite size, so no NaN crop ever reaches the core.

import type { CropRect } from '../core/types';

const positive = (v: number) => Number.isFinite(v) && v > 0;
const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

/** The largest size of the aspect (width / height) inside a box, unrounded. */
export function containSize(boxWidth: number, boxHeight: number, aspect: number): { width: number; height: number } {
  return boxWidth / boxHeight > aspect
    ? { width: boxHeight * aspect, height: boxHeight }
    : { width: boxWidth, height: boxWidth / aspect };
}

/** The largest rectangle of the aspect (width / height) centred in the image. */
export function centeredCrop(imageWidth: number, imageHeight: number, aspect: number): CropRect | null {
  if (!positive(imageWidth) || !positive(imageHeight) || !positive(aspect)) return null;
  const { width, height } = containSize(imageWidth, imageHeight, aspect);
  return {
    x: Math.round((imageWidth - width) / 2),
    y: Math.round((imageHeight - height) / 2),
    width: Math.max(1, Math.round(width)),
    height: Math.max(1, Math.round(height)),
  };
}

/** Aspect of a canvas face, or NaN when it has none (the helpers above then answer null). */
export function aspectOf(widthMm: number, heightMm: number): number {
  return positive(widthMm) && positive(heightMm) ? widthMm / heightMm : NaN;
}

function finiteRect(r: CropRect | null | undefined): r is CropRect {
  return !!r && [r.x, r.y, r.width, r.height].every(Number.isFinite);
}

/** A size of the aspect `width` wide, shrunk with its aspect kept until it fits into the image. */
export function fitAspectSize(
  width: number,
  aspect: number,
  imageWidth: number,
  imageHeight: number,
): { width: number; height: number } {
  let height = width / aspect;
  if (width > imageWidth) {
    width = imageWidth;
    height = width / aspect;
  }
  if (height > imageHeight) {
    height = imageHeight;
    width = height * aspect;
  }
  return { width, height };
}

/** Fits a crop into the image, keeping the aspect where it must shrink. */
export function clampCrop(crop: CropRect, imageWidth: number, imageHeight: number, aspect: number): CropRect | null {
  if (!positive(imageWidth) || !positive(imageHeight) || !positive(aspect) || !finiteRect(crop)) return null;
  let { width, height } = crop;
  if (width > imageWidth) {
    width = imageWidth;
    height = Math.round(width / aspect);
  }
  if (height > imageHeight) {
    height = imageHeight;
    width = Math.round(height * aspect);
  }
  if (width > imageWidth) {
    width = imageWidth;
    height = Math.round(width / aspect);
  }
  width = Math.max(1, Math.round(width));
  height = Math.max(1, Math.round(height));
  return {
    x: clamp(Math.round(crop.x), 0, Math.max(0, imageWidth - width)),
    y: clamp(Math.round(crop.y), 0, Math.max(0, imageHeight - height)),
    width,
    height,
  };
}

/** Carries the framing (zoom and centre) of a crop on one image over to another image. */
export function transferCrop(
  crop: CropRect,
  sourceWidth: number,
  sourceHeight: number,
  sourceAspect: number,
  targetWidth: number,
  targetHeight: number,
  targetAspect: number,
): CropRect | null {
  if (!finiteRect(crop) || !positive(sourceWidth) || !positive(sourceHeight)) return null;
  const full = centeredCrop(sourceWidth, sourceHeight, sourceAspect);
  const target = centeredCrop(targetWidth, targetHeight, targetAspect);
  if (!full || !target) return null;
  const zoom = full.width === 0 ? 1 : clamp(crop.width / full.width, 0, 1);
  const cx = (crop.x + crop.width / 2) / sourceWidth;
  const cy = (crop.y + crop.height / 2) / sourceHeight;
  const width = Math.max(1, Math.round(target.width * zoom));
  const height = Math.max(1, Math.round(target.height * zoom));
  return {
    x: clamp(Math.round(cx * targetWidth - width / 2), 0, Math.max(0, targetWidth - width)),
    y: clamp(Math.round(cy * targetHeight - height / 2), 0, Math.max(0, targetHeight - height)),
    width,
    height,
  };
}

const sign = (w: number, h: number) => Math.sign(w - h);

/** True when source and target images lie in different orientations (no side of any pair square). */
export function orientationDiffers(
  canvasW: number,
  canvasH: number,
  sourceW: number,
  sourceH: number,
  targetW: number,
  targetH: number,
): boolean {
  const canvas = sign(canvasW, canvasH);
  const source = sign(sourceW, sourceH);
  const target = sign(targetW, targetH);
  if (!canvas || !source || !target) return false;
  return source !== target;
}

/** The crop as the core takes it: whole non-negative pixels, or null when it is unusable. */
export function wholeCrop(crop: CropRect | null | undefined): CropRect | null {
  if (!finiteRect(crop)) return null;
  const rect = {
    x: Math.max(0, Math.round(crop.x)),
    y: Math.max(0, Math.round(crop.y)),
    width: Math.round(crop.width),
    height: Math.round(crop.height),
  };
  return rect.width > 0 && rect.height > 0 ? rect : null;
}
