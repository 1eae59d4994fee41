import { describe, expect, it } from 'vitest';
import { chooseStandardSize, isStandardSize, STANDARD_SIZES } from './sizes';

const { metric, imperial } = STANDARD_SIZES;

describe('chooseStandardSize', () => {
  it.each([
    ['3:2 landscape without resolution takes the first exact shape', metric, 6000, 4000, 0, 0, { w: 300, h: 200 }],
    ['3:2 at 200 dpi takes the size nearest its 762 × 508 mm print', metric, 6000, 4000, 200, 200, { w: 750, h: 500 }],
    ['portrait puts the shorter side across', metric, 4000, 6000, 0, 0, { w: 200, h: 300 }],
    ['a square image is matched by the first square', metric, 3000, 3000, 0, 0, { w: 200, h: 200 }],
    ['72 dpi counts as unknown', metric, 6000, 4000, 72, 72, { w: 300, h: 200 }],
    ['one resolution missing counts as unknown', metric, 6000, 4000, 200, 0, { w: 300, h: 200 }],
    ['imperial sizes stay in millimetres', imperial, 4000, 5000, 0, 0, { w: 203, h: 254 }],
  ])('%s', (_name, sizes, w, h, dx, dy, expected) => {
    expect(chooseStandardSize(sizes, w, h, dx, dy)).toEqual(expected);
  });

  it.each([
    ['an empty list', [], 6000, 4000],
    ['a zero width', metric, 0, 4000],
    ['a zero height', metric, 6000, 0],
    ['a NaN size', metric, NaN, 4000],
    ['an infinite size', metric, Infinity, 4000],
  ])('gives nothing for %s', (_name, sizes, w, h) => {
    expect(chooseStandardSize(sizes, w, h)).toBeUndefined();
  });

  it('keeps the earlier size on a tie of the print-size distance', () => {
    const sizes = [
      { name: 'a', width: 300, height: 200, category: '' },
      { name: 'b', width: 200, height: 300, category: '' },
    ];
    expect(chooseStandardSize(sizes, 3000, 2000, 254, 254)).toEqual({ w: 300, h: 200 });
  });
});

describe('size tables', () => {
  it('hold the listed sizes in table order', () => {
    expect(metric).toHaveLength(27);
    expect(imperial).toHaveLength(12);
    expect(STANDARD_SIZES.frameDepths.map((d) => d.depth)).toEqual([18, 20, 38, 40, 60]);
    expect(metric[0]).toEqual({ name: '20 × 20 cm', width: 200, height: 200, category: 'Quadrat' });
    expect(metric[16].name).toBe('100 × 70 cm');
    expect(metric[26]).toEqual({ name: '60 × 180 cm', width: 600, height: 1800, category: 'Panorama' });
    expect(imperial[3]).toEqual({ name: '11 × 14"', width: 279, height: 356, category: 'Standard' });
  });

  it('recognises a standard size in either orientation', () => {
    expect(isStandardSize(metric, 400, 300)).toBe(true);
    expect(isStandardSize(metric, 300, 400)).toBe(true);
    expect(isStandardSize(metric, 410, 300)).toBe(false);
  });
});
