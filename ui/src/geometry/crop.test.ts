import { describe, expect, it } from 'vitest';
import { aspectOf, centeredCrop, clampCrop, orientationDiffers, transferCrop, wholeCrop } from './crop';

describe('centeredCrop', () => {
  it.each([
    [6000, 4000, 1, { x: 1000, y: 0, width: 4000, height: 4000 }],
    [6000, 4000, 1.5, { x: 0, y: 0, width: 6000, height: 4000 }],
    [4000, 6000, 1.5, { x: 0, y: 1667, width: 4000, height: 2667 }],
    [1000, 1000, 2, { x: 0, y: 250, width: 1000, height: 500 }],
  ])('%i × %i at aspect %f', (w, h, a, expected) => {
    expect(centeredCrop(w, h, a)).toEqual(expected);
  });

  it.each([
    [0, 4000, 1],
    [6000, 0, 1],
    [6000, 4000, 0],
    [6000, 4000, NaN],
    [6000, 4000, Infinity],
    [NaN, 4000, 1],
  ])('is null for %f × %f at aspect %f', (w, h, a) => {
    expect(centeredCrop(w, h, a)).toBeNull();
  });

  it('aspectOf refuses a zero or negative face', () => {
    expect(aspectOf(600, 400)).toBe(1.5);
    expect(centeredCrop(100, 100, aspectOf(600, 0))).toBeNull();
    expect(centeredCrop(100, 100, aspectOf(-1, 400))).toBeNull();
  });
});

describe('clampCrop', () => {
  it('scales a crop wider than the image down to its width, keeping the aspect', () => {
    expect(clampCrop({ x: -50, y: 10, width: 1200, height: 800 }, 1000, 1000, 1.5)).toEqual({
      x: 0,
      y: 10,
      width: 1000,
      height: 667,
    });
  });

  it('then limits the height and pushes the crop back inside', () => {
    expect(clampCrop({ x: 900, y: 900, width: 500, height: 1000 }, 1000, 800, 0.5)).toEqual({
      x: 600,
      y: 0,
      width: 400,
      height: 800,
    });
  });

  it('fits the width again when the height limit made it too wide', () => {
    expect(clampCrop({ x: 100, y: 50, width: 500, height: 1000 }, 1000, 800, 2)).toEqual({
      x: 0,
      y: 50,
      width: 1000,
      height: 500,
    });
  });

  it('keeps a fitting crop, rounded', () => {
    expect(clampCrop({ x: 10.4, y: 20.6, width: 300.2, height: 200.1 }, 1000, 1000, 1.5)).toEqual({
      x: 10,
      y: 21,
      width: 300,
      height: 200,
    });
  });

  it.each([
    [{ x: NaN, y: 0, width: 10, height: 10 }, 100, 100, 1],
    [{ x: 0, y: 0, width: 10, height: 10 }, 0, 100, 1],
    [{ x: 0, y: 0, width: 10, height: 10 }, 100, 100, NaN],
  ])('is null for unusable input %#', (crop, w, h, a) => {
    expect(clampCrop(crop, w, h, a)).toBeNull();
  });
});

describe('transferCrop', () => {
  it('carries zoom and centre to an image of another size', () => {
    // Half-width crop centred on the left third of a 3:2 image, onto a 2× larger image.
    const crop = { x: 500, y: 500, width: 1000, height: 1000 };
    expect(transferCrop(crop, 3000, 2000, 1, 6000, 4000, 1)).toEqual({ x: 1000, y: 1000, width: 2000, height: 2000 });
  });

  it('clamps the moved crop into the target', () => {
    const crop = { x: 2900, y: 0, width: 100, height: 100 };
    expect(transferCrop(crop, 3000, 2000, 1, 1000, 1000, 1)).toEqual({ x: 950, y: 0, width: 50, height: 50 });
  });

  it('takes a crop larger than the full frame as the full frame', () => {
    const crop = { x: -1000, y: -1000, width: 5000, height: 4000 };
    expect(transferCrop(crop, 3000, 2000, 1, 2000, 1000, 1)).toEqual({ x: 500, y: 0, width: 1000, height: 1000 });
  });

  it('is null for a zero-sized source or target', () => {
    const crop = { x: 0, y: 0, width: 10, height: 10 };
    expect(transferCrop(crop, 0, 100, 1, 100, 100, 1)).toBeNull();
    expect(transferCrop(crop, 100, 100, 1, 100, 0, 1)).toBeNull();
  });
});

describe('orientationDiffers', () => {
  it.each([
    ['landscape to portrait', [600, 400, 6000, 4000, 4000, 6000], true],
    ['portrait to landscape', [400, 600, 4000, 6000, 6000, 4000], true],
    ['landscape to landscape', [600, 400, 6000, 4000, 3000, 2000], false],
    ['to a square target', [600, 400, 6000, 4000, 3000, 3000], false],
    ['from a square source', [600, 400, 3000, 3000, 4000, 6000], false],
    ['on a square canvas', [400, 400, 6000, 4000, 4000, 6000], false],
  ])('%s', (_name, args, expected) => {
    const [cw, ch, sw, sh, tw, th] = args as number[];
    expect(orientationDiffers(cw, ch, sw, sh, tw, th)).toBe(expected);
  });
});

describe('wholeCrop', () => {
  it('rounds to whole pixels for the core', () => {
    expect(wholeCrop({ x: 12.6, y: 0.4, width: 99.5, height: 50.49 })).toEqual({ x: 13, y: 0, width: 100, height: 50 });
  });

  it.each([null, undefined, { x: NaN, y: 0, width: 1, height: 1 }, { x: 0, y: 0, width: 0.4, height: 10 }])(
    'gives null for %j',
    (crop) => {
      expect(wholeCrop(crop)).toBeNull();
    },
  );
});
