import { describe, expect, it } from 'vitest';
import { resizeFrame, snapMove, type Rect, type ResizeHandle, type SnapSettings } from './snapping';

const settings = (patch: Partial<SnapSettings> = {}): SnapSettings => ({
  faceWidthMm: 300,
  faceHeightMm: 200,
  paddingMm: 0,
  gridEnabled: false,
  gridSizeMm: 5,
  snapToGrid: true,
  snapToEdges: true,
  ...patch,
});

const rect = (x: number, y: number, widthMm: number, heightMm: number): Rect => ({ x, y, widthMm, heightMm });

describe('move snapping', () => {
  // A 40 x 30 frame dragged to the proposed position.
  const cases: {
    name: string;
    x: number;
    y?: number;
    others?: Rect[];
    s?: Partial<SnapSettings>;
    alt?: boolean;
    want: number;
    wantY?: number;
    vertical?: number[];
    horizontal?: number[];
  }[] = [
    { name: 'grid rounds to the pitch', x: 12.4, s: { gridEnabled: true }, want: 10, vertical: [] },
    {
      name: 'another frame beats the grid',
      x: 12.4,
      others: [rect(-29, 100, 40, 30)], // its right edge at 11
      s: { gridEnabled: true },
      want: 11,
      vertical: [11],
    },
    {
      name: 'Alt turns every snap off',
      x: 12.4,
      others: [rect(-29, 100, 40, 30)],
      s: { gridEnabled: true },
      alt: true,
      want: 12.4,
    },
    { name: 'grid only while shown', x: 12.4, s: { gridEnabled: false }, want: 12.4 },
    { name: 'grid only with snapping to it', x: 12.4, s: { gridEnabled: true, snapToGrid: false }, want: 12.4 },
    { name: 'canvas edge below 1.5 mm', x: 1.4, want: 0, vertical: [0] },
    { name: 'canvas edge not at exactly 1.5 mm', x: 1.5, want: 1.5, vertical: [] },
    { name: 'another frame at exactly 1.5 mm', x: 21.5, others: [rect(20, 100, 10, 10)], want: 20, vertical: [20] },
    { name: 'another frame beyond 1.5 mm', x: 21.6, others: [rect(20, 100, 10, 10)], want: 21.6, vertical: [] },
    { name: 'right edge to the canvas', x: 259, want: 260, vertical: [300] },
    { name: 'centre line to the canvas centre', x: 129, want: 130, vertical: [150] },
    { name: 'padding line after the canvas', x: 7, s: { paddingMm: 6 }, want: 6, vertical: [6] },
    {
      name: 'the canvas beats another frame',
      x: 1,
      others: [rect(0.5, 100, 10, 10)], // its left edge 0.5 mm away, then the canvas edge as near
      want: 0,
      vertical: [0.5, 0],
    },
    {
      name: 'centre lines meet centre lines',
      x: 52,
      others: [rect(50, 100, 44, 10)], // centre 72; the frame's centre at 72 after the snap
      want: 52,
      vertical: [72],
    },
    { name: 'without snapping to edges only the grid', x: 1.4, s: { snapToEdges: false }, want: 1.4, vertical: [] },
    { name: 'y like x: bottom edge', x: 100, y: 169.2, want: 100, wantY: 170, horizontal: [200] },
  ];
  it.each(cases)('$name', (c) => {
    const got = snapMove(c.x, c.y ?? 80, 40, 30, c.others ?? [], settings(c.s), c.alt ?? false);
    expect(got.x).toBe(c.want);
    if (c.wantY !== undefined) expect(got.y).toBe(c.wantY);
    if (c.vertical) expect(got.guides.vertical).toEqual(c.vertical);
    if (c.horizontal) expect(got.guides.horizontal).toEqual(c.horizontal);
  });

  it('the first of two equally close lines wins, later ones only when strictly closer', () => {
    const others = [rect(50, 100, 10, 10), rect(70, 100, 10, 10)];
    // The frame's left edge at 61: 1 mm right of the first frame's right edge (60); its right
    // edge at 101 and centre at 81 are farther from 70, 75, 80 than ... 81 - 80 = 1 as well.
    expect(snapMove(61, 80, 40, 30, others, settings(), false).x).toBe(60);
  });

  it('guides are drawn at every line of another frame within 0.5 mm after the snap, once', () => {
    const got = snapMove(100.4, 80, 40, 30, [rect(100, 0, 40, 10), rect(60, 50, 40, 10)], settings(), false);
    expect(got.x).toBe(100);
    expect(got.guides.vertical).toEqual([100, 140, 120]);
    const nearer = snapMove(100.4, 80, 40, 30, [rect(100, 0, 40, 10), rect(140.2, 50, 20, 10)], settings(), false);
    expect(nearer.x).toBeCloseTo(100.2, 12);
    expect(nearer.guides.vertical).toEqual([100, 140, 120, 140.2]);
  });
});

describe('resize', () => {
  const start = rect(50, 50, 60, 40);
  const cases: {
    name: string;
    handle: ResizeHandle;
    dx: number;
    dy: number;
    others?: Rect[];
    s?: Partial<SnapSettings>;
    ctrl?: boolean;
    alt?: boolean;
    want: Rect;
    vertical?: number[];
    horizontal?: number[];
  }[] = [
    { name: 'east follows the pointer', handle: 'e', dx: 7.3, dy: 99, alt: true, want: rect(50, 50, 67.3, 40) },
    { name: 'west moves the left edge', handle: 'w', dx: 5, dy: 0, alt: true, want: rect(55, 50, 55, 40) },
    { name: 'never narrower than 10 mm', handle: 'e', dx: -100, dy: 0, alt: true, want: rect(50, 50, 10, 40) },
    {
      name: 'west keeps the right edge at the minimum',
      handle: 'w',
      dx: 100,
      dy: 0,
      alt: true,
      want: rect(100, 50, 10, 40),
    },
    { name: 'north moves the top edge', handle: 'n', dx: 0, dy: -10, alt: true, want: rect(50, 40, 60, 50) },
    {
      name: 'a corner with Ctrl keeps the aspect along the larger offset',
      handle: 'se',
      dx: 30,
      dy: 5,
      ctrl: true,
      alt: true,
      want: rect(50, 50, 90, 60),
    },
    {
      name: 'a north-west corner with Ctrl keeps the opposite corner',
      handle: 'nw',
      dx: 0,
      dy: -20,
      ctrl: true,
      alt: true,
      want: rect(20, 30, 90, 60),
    },
    {
      name: 'an edge with Ctrl keeps no aspect',
      handle: 'e',
      dx: 30,
      dy: 0,
      ctrl: true,
      alt: true,
      want: rect(50, 50, 90, 40),
    },
    {
      name: 'east snaps to another frame 2.9 mm away even without edge snapping',
      handle: 'e',
      dx: 7.1, // right edge at 117.1
      dy: 0,
      others: [rect(120, 0, 20, 20)],
      s: { snapToEdges: false },
      want: rect(50, 50, 70, 40),
      vertical: [120],
    },
    {
      name: 'beyond 3 mm the grid takes over',
      handle: 'e',
      dx: 6.9, // right edge at 116.9, 3.1 mm from 120
      dy: 0,
      others: [rect(120, 0, 20, 20)],
      s: { gridEnabled: true },
      want: rect(50, 50, 65, 40),
      vertical: [115],
    },
    {
      name: 'without grid nor line nothing snaps',
      handle: 'e',
      dx: 6.9,
      dy: 0,
      want: rect(50, 50, 66.9, 40),
      vertical: [],
    },
    {
      name: 'east snaps to the canvas centre',
      handle: 'e',
      dx: 38.5,
      dy: 0,
      want: rect(50, 50, 100, 40),
      vertical: [150],
    },
    { name: 'west snaps to the canvas edge', handle: 'w', dx: -48.5, dy: 0, want: rect(0, 50, 110, 40), vertical: [0] },
    {
      name: 'south snaps to the padding line',
      handle: 's',
      dx: 0,
      dy: 102,
      s: { paddingMm: 6 },
      want: rect(50, 50, 60, 144),
      horizontal: [194],
    },
    {
      name: 'a snapped corner may leave the aspect',
      handle: 'se',
      dx: 30,
      dy: 5,
      ctrl: true,
      others: [rect(142, 0, 10, 10)],
      want: rect(50, 50, 92, 60),
      vertical: [142],
    },
  ];
  it.each(cases)('$name', (c) => {
    const got = resizeFrame(c.handle, start, c.dx, c.dy, c.others ?? [], settings(c.s), {
      keepAspect: c.ctrl ?? false,
      alt: c.alt ?? false,
    });
    expect({ x: got.x, y: got.y, widthMm: got.widthMm, heightMm: got.heightMm }).toEqual(c.want);
    if (c.vertical) expect(got.guides.vertical).toEqual(c.vertical);
    if (c.horizontal) expect(got.guides.horizontal).toEqual(c.horizontal);
    if (c.alt) expect(got.guides).toEqual({ vertical: [], horizontal: [] });
  });
});
