import { describe, expect, it } from 'vitest';
import { containBounds } from './imageBounds';

describe('containBounds', () => {
  it.each([
    [
      'a wide picture fills the inner width',
      { x: 0, y: 0, w: 1000, h: 800 },
      1500,
      1000,
      { x: 32, y: 88, w: 936, h: 624 },
    ],
    [
      'a tall picture fills the inner height',
      { x: 0, y: 0, w: 1000, h: 800 },
      1000,
      2000,
      { x: 316, y: 32, w: 368, h: 736 },
    ],
    [
      'the element offset carries over',
      { x: 10, y: 20, w: 1000, h: 800 },
      1500,
      1000,
      { x: 42, y: 108, w: 936, h: 624 },
    ],
  ])('%s', (_, box, nw, nh, expected) => {
    expect(containBounds(box, nw, nh)).toEqual(expected);
  });

  it.each([
    ['no room inside the padding', { x: 0, y: 0, w: 64, h: 500 }, 100, 100],
    ['a picture without width', { x: 0, y: 0, w: 500, h: 500 }, 0, 100],
    ['a picture not yet known', { x: 0, y: 0, w: 500, h: 500 }, NaN, 100],
  ])('is none with %s', (_, box, nw, nh) => {
    expect(containBounds(box, nw, nh)).toBeNull();
  });
});
