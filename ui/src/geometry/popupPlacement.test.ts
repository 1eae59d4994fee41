import { describe, expect, it } from 'vitest';
import { placePopup, pointAnchor, type Box } from './popupPlacement';

const window1280 = { width: 1280, height: 760 };
const button: Box = { left: 320, top: 16, right: 352, bottom: 52 };

describe('pop-up placement', () => {
  it.each([
    // what, anchor, size, where it goes
    ['opens below and right of the pointer', pointAnchor(100, 100), [200, 300], { left: 100, top: 100 }],
    ['flips left at the right edge', pointAnchor(1200, 100), [200, 300], { left: 1000, top: 100 }],
    ['flips up at the bottom edge', pointAnchor(100, 600), [200, 300], { left: 100, top: 300 }],
    ['flips both in the corner', pointAnchor(1270, 750), [200, 300], { left: 1070, top: 450 }],
    // Room on neither side: pushed against the far edge, whole.
    ['shifts when neither side has room', pointAnchor(640, 380), [200, 500], { left: 640, top: 256 }],
    ['shifts a pop-up wider than either side', pointAnchor(600, 10), [1000, 100], { left: 276, top: 10 }],
    // Taller than the window: from the top margin, cut to the window and scrolled.
    ['scrolls when taller than the window', pointAnchor(100, 700), [200, 900], { left: 100, top: 4, maxHeight: 752 }],
    ['hangs under its button', button, [384, 320], { left: 320, top: 52 }],
    [
      'ends at its button’s right edge when the left has no room',
      { ...button, left: 1100, right: 1140 },
      [384, 100],
      { left: 756, top: 52 },
    ],
    [
      'goes above its button at the bottom',
      { left: 10, top: 700, right: 60, bottom: 730 },
      [200, 100],
      { left: 10, top: 600 },
    ],
  ] as const)('%s', (_what, anchor, [width, height], expected) => {
    expect(placePopup(anchor, { width, height }, window1280)).toEqual(expected);
  });

  it('keeps every placement inside the window', () => {
    for (let x = 0; x <= 1280; x += 40) {
      for (let y = 0; y <= 760; y += 40) {
        for (const [width, height] of [
          [180, 60],
          [220, 487],
          [384, 320],
          [200, 800],
        ]) {
          const p = placePopup(pointAnchor(x, y), { width, height }, window1280);
          const h = p.maxHeight ?? height;
          expect(p.left).toBeGreaterThanOrEqual(4);
          expect(p.left + width).toBeLessThanOrEqual(1276);
          expect(p.top).toBeGreaterThanOrEqual(4);
          expect(p.top + h).toBeLessThanOrEqual(756);
        }
      }
    }
  });
});
