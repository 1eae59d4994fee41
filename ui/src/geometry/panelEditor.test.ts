import { describe, expect, it } from 'vitest';
import {
  clampGroupShift,
  cornerResize,
  edgeResize,
  moveWithSnap,
  panelAspect,
  panelRectDpi,
  resizedPanelSize,
  snapDistance,
} from './panelEditor';

const box = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });

describe('moveWithSnap', () => {
  const other = box(200, 300, 100, 100);
  it.each([
    // at scale 1 the snap distance is 5 source pixels
    ['3 px short of the neighbour snaps onto it', 97, 0, 1, box(100, 0, 100, 50)],
    ['6 px short does not', 94, 0, 1, box(94, 0, 100, 50)],
    ['at scale 2, 3 source px are 6 screen px: no snap', 97, 0, 2, box(97, 0, 100, 50)],
    ['each axis by itself: top to bottom of the neighbour', 50, 348, 1, box(50, 350, 100, 50)],
    ['stops at the image edge', -500, 2000, 1, box(0, 950, 100, 50)],
  ])('%s', (_, dx, dy, scale, expected) => {
    expect(moveWithSnap(box(0, 0, 100, 50), [other], dx, dy, 1000, 1000, snapDistance(scale))).toEqual(expected);
  });

  it('lets the nearest candidate win and an earlier one keep a tie', () => {
    // left to left of the first at 2 px, right to left of the second at 2 px too
    const got = moveWithSnap(box(0, 0, 100, 50), [box(102, 500, 10, 10), box(198, 500, 10, 10)], 100, 0, 1000, 1000, 5);
    expect(got.x).toBe(102);
    expect(
      moveWithSnap(box(0, 0, 100, 50), [box(104, 500, 10, 10), box(199, 500, 10, 10)], 100, 0, 1000, 1000, 5).x,
    ).toBe(99);
  });

  it('snaps centre to centre', () => {
    // the neighbour's centre is at 250: a 60 px rectangle at 218 is 2 px from 220
    expect(moveWithSnap(box(0, 0, 60, 50), [box(200, 300, 100, 100)], 218, 0, 1000, 1000, 5)).toEqual(
      box(220, 0, 60, 50),
    );
  });

  // Three full-height panels of a 1000 × 300 image whose rectangles overlap their neighbours by
  // 24 px, as a layout with overlap gives them: 24 px are 4 screen px at scale 1/6, within the
  // snap distance of 30 source px.
  const row = [box(0, 0, 345, 300), box(321, 0, 358, 300), box(655, 0, 345, 300)];
  const moveMiddle = (dx: number, dy: number) =>
    moveWithSnap(row[1], [row[0], row[2]], dx, dy, 1000, 300, snapDistance(1 / 6));
  it.each([
    ['a press without movement leaves it where it is', 0, 0, row[1]],
    ['a nudge keeps the overlap with both neighbours', 2, 0, box(323, 0, 358, 300)],
    ['a drag down of a full-height panel does not shift it sideways', 0, 80, row[1]],
    ['a drag down and a little sideways goes only sideways', 3, 80, box(324, 0, 358, 300)],
  ])('between overlapping neighbours: %s', (_, dx, dy, expected) => {
    expect(moveMiddle(dx, dy)).toEqual(expected);
  });

  it('snaps edge to edge onto a rectangle it is apart from, not one it overlaps', () => {
    const right = box(200, 0, 100, 50);
    // 3 px apart: onto its left edge; 3 px into it: stays overlapping
    expect(moveWithSnap(box(0, 0, 100, 50), [right], 97, 0, 1000, 1000, 5).x).toBe(100);
    expect(moveWithSnap(box(0, 0, 100, 50), [right], 103, 0, 1000, 1000, 5).x).toBe(103);
    // edges on the same side still snap while overlapping: right to right
    expect(moveWithSnap(box(0, 0, 100, 50), [right], 197, 0, 1000, 1000, 5).x).toBe(200);
  });

  it('a press without movement does not snap even where a neighbour lies within reach', () => {
    expect(moveWithSnap(box(0, 0, 100, 50), [box(103, 0, 100, 50)], 0, 0, 1000, 1000, 5)).toEqual(box(0, 0, 100, 50));
  });

  it('uses 10 source pixels while the scale is unknown', () => {
    expect(snapDistance(null)).toBe(10);
    expect(snapDistance(0.5)).toBe(10);
    expect(snapDistance(2)).toBe(2.5);
  });
});

describe('cornerResize', () => {
  // a panel of aspect 2 at (100, 100), 200 x 100, in a 1000 x 800 image
  const start = box(100, 100, 200, 100);
  it.each([
    ['se follows the larger pull', 'se', 10, 30, box(100, 100, 260, 130)],
    ['ne keeps the bottom edge', 'ne', 40, 0, box(100, 80, 240, 120)],
    ['nw moves the left and top edges', 'nw', 20, 40, box(120, 110, 180, 90)],
    ['sw takes the smaller pull', 'sw', -40, 10, box(80, 100, 220, 110)],
    ['never narrower than 50', 'se', -500, -500, box(100, 100, 50, 25)],
    ['cut to the image width, then kept inside', 'se', 2000, 0, box(0, 100, 1000, 500)],
  ] as const)('%s', (_, handle, dx, dy, expected) => {
    const got = cornerResize(handle, start, dx, dy, 2, 1000, 800);
    expect(got).toEqual(expected);
  });

  it('keeps a tall aspect where the height runs out', () => {
    expect(cornerResize('se', box(0, 0, 100, 400), 1000, 0, 0.25, 1000, 800)).toEqual(box(0, 0, 200, 800));
  });
});

describe('edgeResize', () => {
  const start = box(100, 100, 200, 100);
  it.each([
    ['e grows to the right', 'e', 50, 0, box(100, 100, 250, 100)],
    ['e stops at the image edge', 'e', 5000, 0, box(100, 100, 900, 100)],
    ['e never under 50', 'e', -500, 0, box(100, 100, 50, 100)],
    ['w moves the left edge', 'w', -60, 0, box(40, 100, 260, 100)],
    ['w past the image edge keeps the right edge', 'w', -300, 0, box(0, 100, 300, 100)],
    ['w never under 50', 'w', 500, 0, box(250, 100, 50, 100)],
    ['s stops at the bottom', 's', 0, 5000, box(100, 100, 200, 700)],
    ['n never under 50', 'n', 0, 80, box(100, 150, 200, 50)],
    ['n past the top', 'n', 0, -150, box(100, 0, 200, 200)],
  ] as const)('%s', (_, handle, dx, dy, expected) => {
    expect(edgeResize(handle, start, dx, dy, 1000, 800)).toEqual(expected);
  });
});

describe('panel numbers', () => {
  it('scales the print size with the rectangle, at least 50 mm, null when unchanged', () => {
    const panel = { index: 0, widthMm: 400, heightMm: 300 };
    expect(resizedPanelSize(panel, box(0, 0, 200, 150), box(0, 0, 300, 150))).toEqual({ widthMm: 600, heightMm: 300 });
    expect(resizedPanelSize(panel, box(0, 0, 200, 150), box(9, 9, 200, 150))).toBeNull();
    expect(resizedPanelSize(panel, box(0, 0, 2000, 150), box(0, 0, 50, 150))).toEqual({ widthMm: 50, heightMm: 300 });
  });

  it('gives the resolution of the tighter axis over the print area, at most the output resolution', () => {
    const panel = { index: 0, widthMm: 254, heightMm: 254 };
    // (254 + 2 x 25.4) mm = 12 in: 1200 px give 100 dpi, 2400 px 200
    expect(panelRectDpi(box(0, 0, 2400, 1200), panel, 25.4, 300)).toBe(100);
    expect(panelRectDpi(box(0, 0, 6000, 6000), panel, 25.4, 300)).toBe(300);
  });

  it('takes the aspect from the panel, 1 without one', () => {
    expect(panelAspect({ index: 0, widthMm: 300, heightMm: 200 })).toBe(1.5);
    expect(panelAspect({ index: 0, widthMm: 300, heightMm: 0 })).toBe(1);
    expect(panelAspect(undefined)).toBe(1);
  });
});

describe('clampGroupShift', () => {
  const rects = [box(100, 100, 200, 100), box(400, 50, 100, 100)];
  it.each([
    [50, 20, 50, 20],
    [-500, 0, -100, 0],
    [900, -500, 500, -50],
  ])('shift (%i, %i) becomes (%i, %i)', (dx, dy, ex, ey) => {
    expect(clampGroupShift(rects, dx, dy, 1000, 800)).toEqual({ dx: ex, dy: ey });
  });
});
