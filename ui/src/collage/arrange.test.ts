import { describe, expect, it } from 'vitest';
import { alignment, type AlignMode } from './arrange';

// Two frames: a at (0, 10) 40 x 20, b at (100, 0) 20 x 60; bounds 0..120 x 0..60.
const a = { id: 'a', x: 0, y: 10, widthMm: 40, heightMm: 20 };
const b = { id: 'b', x: 100, y: 0, widthMm: 20, heightMm: 60 };

describe('alignment', () => {
  it.each<{ mode: AlignMode; want: Record<string, object> }>([
    { mode: 'left', want: { a: { x: 0 }, b: { x: 0 } } },
    { mode: 'right', want: { a: { x: 80 }, b: { x: 100 } } },
    { mode: 'top', want: { a: { y: 0 }, b: { y: 0 } } },
    { mode: 'bottom', want: { a: { y: 40 }, b: { y: 0 } } },
    // Centres at x 20 and 110 average to 65; at y 20 and 30 to 25.
    { mode: 'centerH', want: { a: { x: 45 }, b: { x: 55 } } },
    { mode: 'centerV', want: { a: { y: 15 }, b: { y: -5 } } },
  ])('$mode moves only along its own axis', ({ mode, want }) => {
    expect(Object.fromEntries(alignment([a, b], mode))).toEqual(want);
  });

  it('leaves a single frame where it is', () => {
    expect(alignment([a], 'left').size).toBe(0);
  });
});
