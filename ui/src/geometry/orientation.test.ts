import { describe, expect, it } from 'vitest';
import {
  effectiveRollWidth,
  isAnisotropic,
  isIsotropic,
  printFileSize,
  recommendOrientation,
  stripFootprint,
} from './orientation';

const flat = { factorLength: 1, factorWidth: 1 };
const stretchy = { factorLength: 1.02, factorWidth: 1.01 };

describe('isotropy', () => {
  it.each([
    [{ factorLength: 1.0003, factorWidth: 1 }, true],
    [{ factorLength: 1, factorWidth: 1.0003 }, true],
    [{ factorLength: 1.0006, factorWidth: 1 }, false],
    [{ factorLength: 0.99, factorWidth: 1.01 }, false],
  ])('%o isotropic: %s', (profile, isotropic) => {
    expect(isIsotropic(profile)).toBe(isotropic);
    expect(isAnisotropic(profile)).toBe(!isotropic);
  });

  it('no profile is not anisotropic', () => {
    expect(isAnisotropic(null)).toBe(false);
    expect(isAnisotropic(undefined)).toBe(false);
  });
});

describe('sizes on the roll', () => {
  it('the print file adds edges and margin on both sides of each axis', () => {
    expect(printFileSize({ widthMm: 600, heightMm: 400, frameDepthMm: 40, backMarginMm: 10 })).toEqual({
      printWidthMm: 700,
      printHeightMm: 500,
    });
  });

  it('the footprint swaps axes when crosswise and stretches by the factor of each roll axis', () => {
    const size = { printWidthMm: 700, printHeightMm: 500 };
    expect(stripFootprint(size, 'lengthwise', stretchy)).toEqual({ acrossMm: 707, feedMm: 510 });
    expect(stripFootprint(size, 'crosswise', stretchy)).toEqual({ acrossMm: 505, feedMm: 714 });
  });

  it.each([
    [600, 600],
    [0.5, 0.5],
    [0, null],
    [-100, null],
    [NaN, null],
    [null, null],
    [undefined, null],
    ['600', null],
  ])('roll width %o counts as %o', (given, expected) => {
    expect(effectiveRollWidth(given)).toBe(expected);
  });
});

describe('recommendOrientation', () => {
  it.each([
    ['square, isotropic, no roll', 600, 600, flat, null, 'none', 'isotropic', true, true],
    [
      'square, anisotropic, no roll: a tie of feeds',
      600,
      600,
      stretchy,
      null,
      'lengthwise',
      'noConstraint',
      true,
      true,
    ],
    ['landscape, no roll', 700, 500, stretchy, null, 'lengthwise', 'noConstraint', true, true],
    ['portrait, no roll', 500, 700, stretchy, null, 'crosswise', 'noConstraint', true, true],
    ['a roll width of 0 is no roll', 500, 700, stretchy, 0, 'crosswise', 'noConstraint', true, true],
    ['landscape, wide roll', 700, 500, stretchy, 1000, 'lengthwise', 'smallerFeed', true, true],
    ['square, roll, tie of feeds', 600, 600, stretchy, 1000, 'lengthwise', 'smallerFeed', true, true],
    ['landscape, only crosswise fits', 700, 500, stretchy, 600, 'crosswise', 'onlyOneFits', false, true],
    ['portrait, only lengthwise fits', 500, 700, stretchy, 600, 'lengthwise', 'onlyOneFits', true, false],
    ['fits exactly at the roll width', 700, 500, flat, 700, 'lengthwise', 'smallerFeed', true, true],
    ['too wide either way', 700, 500, stretchy, 400, 'none', 'neitherFits', false, false],
  ] as const)('%s', (_, w, h, profile, roll, recommended, reason, lengthwiseFits, crosswiseFits) => {
    expect(recommendOrientation({ printWidthMm: w, printHeightMm: h }, profile, roll)).toMatchObject({
      recommended,
      reason,
      lengthwiseFits,
      crosswiseFits,
    });
  });

  it('gives the four lengths of both orientations', () => {
    expect(recommendOrientation({ printWidthMm: 700, printHeightMm: 500 }, stretchy, 600)).toMatchObject({
      feedLengthLengthwiseMm: 510,
      feedLengthCrosswiseMm: 714,
      acrossRollLengthwiseMm: 707,
      acrossRollCrosswiseMm: 505,
    });
  });
});
