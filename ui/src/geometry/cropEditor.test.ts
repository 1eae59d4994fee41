import { describe, expect, it } from 'vitest';
import type { CropRect } from '../core/types';
import {
  fitCrop,
  moveCrop,
  panCrop,
  resizeCrop,
  screenMapping,
  toScreen,
  wheelZoomCrop,
  type CornerHandle,
} from './cropEditor';

const PHOTO = { width: 6000, height: 4000 };
const K = 1.5;
const START: CropRect = { x: 1000, y: 1000, width: 1500, height: 1000 };

const inside = (r: CropRect, image: { width: number; height: number }) =>
  r.x >= 0 && r.y >= 0 && r.x + r.width <= image.width && r.y + r.height <= image.height;

describe('fitCrop', () => {
  it.each([
    ['the height follows the width', { x: 10, y: 20, width: 300 }, PHOTO, K, { x: 10, y: 20, width: 300, height: 200 }],
    ['never narrower than 50 px', { x: 10, y: 10, width: 20 }, PHOTO, K, { x: 10, y: 10, width: 50, height: 33 }],
    [
      'never wider than an image narrower than 50 px',
      { x: 5, y: 5, width: 20 },
      { width: 30, height: 100 },
      1,
      { x: 0, y: 5, width: 30, height: 30 },
    ],
    [
      'a height beyond the image sets the width',
      { x: 0, y: 0, width: 800 },
      { width: 1000, height: 500 },
      1,
      { x: 0, y: 0, width: 500, height: 500 },
    ],
    [
      'pushed back inside at the far edges',
      { x: 5800, y: 3900, width: 600 },
      PHOTO,
      K,
      { x: 5400, y: 3600, width: 600, height: 400 },
    ],
    // Clamped before rounding, x 49.5 and width 50.5 would both round up and reach pixel 101.
    [
      'clamped after rounding',
      { x: 49.6, y: 49.6, width: 50.5 },
      { width: 100, height: 100 },
      1,
      { x: 49, y: 49, width: 51, height: 51 },
    ],
  ])('%s', (_, rect, image, k, expected) => {
    const fitted = fitCrop(rect, image, k);
    expect(fitted).toEqual(expected);
    expect(inside(fitted!, image)).toBe(true);
  });

  it.each([
    ['no image', { width: 0, height: 4000 }, K],
    ['no aspect', PHOTO, NaN],
  ])('is null with %s', (_, image, k) => {
    expect(fitCrop({ x: 0, y: 0, width: 100 }, image, k)).toBeNull();
  });
});

describe('moveCrop', () => {
  it('moves by the source delta', () => {
    expect(moveCrop(START, 120.4, -80.6, PHOTO, K)).toEqual({ x: 1120, y: 919, width: 1500, height: 1000 });
  });

  it('stops at the image edges', () => {
    expect(moveCrop(START, -3000, 5000, PHOTO, K)).toEqual({ x: 0, y: 3000, width: 1500, height: 1000 });
  });
});

describe('resizeCrop', () => {
  // corner, dx, dy, result (from 1000,1000 1500×1000 at 3:2 on 6000×4000)
  it.each<[CornerHandle, number, number, CropRect]>([
    ['se', 150, 0, { x: 1000, y: 1000, width: 1650, height: 1100 }],
    ['se', 0, 100, { x: 1000, y: 1000, width: 1650, height: 1100 }],
    ['nw', 150, 60, { x: 1090, y: 1060, width: 1410, height: 940 }],
    ['ne', 30, -100, { x: 1000, y: 900, width: 1650, height: 1100 }],
    ['sw', -200, 60, { x: 910, y: 1000, width: 1590, height: 1060 }],
    // The smaller pull counts at the lower left corner.
    ['sw', -50, 600, { x: 950, y: 1000, width: 1550, height: 1033 }],
    ['se', -2000, -2000, { x: 1000, y: 1000, width: 50, height: 33 }],
    // The upper corners keep the bottom edge.
    ['ne', -1450, 1000, { x: 1000, y: 1967, width: 50, height: 33 }],
    ['se', 10000, 0, { x: 0, y: 0, width: 6000, height: 4000 }],
  ])('%s by (%f, %f)', (handle, dx, dy, expected) => {
    const result = resizeCrop(handle, START, dx, dy, PHOTO, K);
    expect(result).toEqual(expected);
    expect(inside(result!, PHOTO)).toBe(true);
  });
});

describe('wheelZoomCrop', () => {
  it.each<[string, CropRect, number, { width: number; height: number }, number, CropRect]>([
    [
      'a crop of the whole image does not grow',
      { x: 0, y: 0, width: 6000, height: 4000 },
      1,
      PHOTO,
      K,
      { x: 0, y: 0, width: 6000, height: 4000 },
    ],
    [
      'shrinks by 6 % about its centre',
      { x: 0, y: 0, width: 6000, height: 4000 },
      -1,
      PHOTO,
      K,
      { x: 180, y: 120, width: 5640, height: 3760 },
    ],
    ['grows by 6 % about its centre', START, 1, PHOTO, K, { x: 955, y: 970, width: 1590, height: 1060 }],
    [
      'keeps 50 px centred',
      { x: 100, y: 100, width: 50, height: 33 },
      -1,
      PHOTO,
      K,
      { x: 100, y: 100, width: 50, height: 33 },
    ],
    [
      'grows no wider than a narrow image',
      { x: 0, y: 50, width: 30, height: 30 },
      1,
      { width: 30, height: 200 },
      1,
      { x: 0, y: 50, width: 30, height: 30 },
    ],
    [
      'a grown crop at the edge is pushed inside',
      { x: 5000, y: 3000, width: 1000, height: 667 },
      1,
      PHOTO,
      K,
      { x: 4940, y: 2980, width: 1060, height: 707 },
    ],
  ])('%s', (_, start, deltaY, image, k, expected) => {
    expect(wheelZoomCrop(start, deltaY, image, k)).toEqual(expected);
  });

  it('makes no step on a sideways scroll', () => {
    expect(wheelZoomCrop(START, 0, PHOTO, K)).toBeNull();
  });
});

describe('panCrop', () => {
  it('moves against the pointer at the screen scale, its size kept', () => {
    expect(panCrop(START, 10, -20, 0.1, PHOTO)).toEqual({ x: 900, y: 1200, width: 1500, height: 1000 });
  });

  it('stops at the image edges', () => {
    expect(panCrop(START, -10000, 10000, 0.1, PHOTO)).toEqual({ x: 4500, y: 0, width: 1500, height: 1000 });
  });
});

describe('screen mapping', () => {
  it('maps source pixels into the rendered picture', () => {
    const m = screenMapping({ x: 32, y: 88, w: 936, h: 624 }, PHOTO)!;
    expect(m.scale).toBeCloseTo(0.156);
    expect(toScreen({ x: 1000, y: 0, width: 4000, height: 4000 }, m)).toEqual({ x: 188, y: 88, w: 624, h: 624 });
  });

  it('is none without bounds or image', () => {
    expect(screenMapping(null, PHOTO)).toBeNull();
    expect(screenMapping({ x: 0, y: 0, w: 100, h: 100 }, { width: 0, height: 0 })).toBeNull();
  });
});
