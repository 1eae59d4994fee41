import { describe, expect, it } from 'vitest';
import type { PanelSourceRect } from '../core/types';
import {
  alignRects,
  clickSelection,
  distributeRects,
  matchPanelSizes,
  pressSelection,
  removalOrder,
  withGroupBox,
} from './panelRects';

const rect = (index: number, x: number, width: number, y = 0, height = 100): PanelSourceRect => ({
  index,
  x,
  y,
  width,
  height,
});
const all = (...indices: number[]) => new Set(indices);

describe('alignRects', () => {
  const two = [rect(0, 0, 100, 0, 50), rect(1, 150, 50, 20, 100), rect(2, 400, 10, 300, 10)];
  it.each([
    ['left', [0, 0], [0, 20]],
    ['right', [100, 150], [0, 20]],
    ['top', [0, 150], [0, 0]],
    ['bottom', [0, 150], [70, 20]],
    // centres 50 and 175 -> 112.5
    ['centerH', [62.5, 87.5], [0, 20]],
    // centres 25 and 70 -> 47.5
    ['centerV', [0, 150], [22.5, -2.5]],
  ] as const)('%s moves only the selected rectangles', (mode, xs, ys) => {
    const got = alignRects(two, all(0, 1), mode)!;
    expect(got.map((r) => r.x)).toEqual([...xs, 400]);
    expect(got.map((r) => r.y)).toEqual([...ys, 300]);
    expect(got.map((r) => r.width)).toEqual([100, 50, 10]);
  });

  it('needs two selected rectangles', () => {
    expect(alignRects(two, all(0), 'left')).toBeNull();
    expect(alignRects(two, all(0, 7), 'left')).toBeNull();
  });
});

describe('distributeRects', () => {
  it('spaces three rectangles evenly between the outer ones, in x order', () => {
    const got = distributeRects([rect(0, 400, 100), rect(1, 0, 100), rect(2, 120, 100)], all(0, 1, 2), 'horizontal');
    // span 500, widths 300: spacing 100
    expect(got!.map((r) => [r.index, r.x])).toEqual([
      [0, 400],
      [1, 0],
      [2, 200],
    ]);
  });

  it('may overlap with a negative spacing and leaves the others alone', () => {
    const rects = [rect(0, 0, 0, 0, 300), rect(1, 0, 0, 100, 300), rect(2, 0, 0, 200, 100), rect(3, 9, 9, 9, 9)];
    const got = distributeRects(rects, all(0, 1, 2), 'vertical')!;
    // span 300, heights 700: spacing -200
    expect(got.map((r) => r.y)).toEqual([0, 100, 200, 9]);
    expect(distributeRects(rects, all(0, 1), 'vertical')).toBeNull();
    expect(distributeRects(rects, all(0, 1, 8), 'vertical')).toBeNull();
  });
});

describe('matchPanelSizes', () => {
  const panels = [
    { index: 0, widthMm: 100, heightMm: 200 },
    { index: 1, widthMm: 300, heightMm: 400 },
    { index: 2, widthMm: 500, heightMm: 600 },
  ];
  it.each([
    ['width', [100, 100, 100], [200, 400, 600]],
    ['height', [100, 300, 500], [200, 200, 200]],
    ['both', [100, 100, 100], [200, 200, 200]],
  ] as const)('%s copies the active panel to the selected ones', (mode, widths, heights) => {
    const got = matchPanelSizes(panels, all(1, 2), 0, mode)!;
    expect(got.map((p) => p.widthMm)).toEqual(widths);
    expect(got.map((p) => p.heightMm)).toEqual(heights);
  });

  it('needs two selected and an active panel that exists', () => {
    expect(matchPanelSizes(panels, all(1), 0, 'both')).toBeNull();
    expect(matchPanelSizes(panels, all(1, 2), null, 'both')).toBeNull();
    expect(matchPanelSizes(panels, all(1, 2), 5, 'both')).toBeNull();
  });
});

describe('selection', () => {
  const none = { active: null, selected: all() };
  it.each([
    ['a plain click selects one', none, 2, {}, 2, [2]],
    ['Ctrl adds and activates', { active: 0, selected: all(0) }, 2, { toggle: true }, 2, [0, 2]],
    ['Ctrl removes', { active: 0, selected: all(0, 2) }, 2, { toggle: true }, 2, [0]],
    ['Shift selects the range and keeps the active', { active: 1, selected: all(1) }, 3, { shift: true }, 1, [1, 2, 3]],
    ['Shift downwards', { active: 3, selected: all(3, 5) }, 1, { shift: true }, 3, [1, 2, 3]],
    ['Shift without an active panel is a plain click', none, 3, { shift: true }, 3, [3]],
  ])('in the panel list: %s', (_, current, index, keys, active, selected) => {
    const got = clickSelection(current, index, { toggle: false, shift: false, ...keys });
    expect(got.active).toBe(active);
    expect([...got.selected].sort()).toEqual(selected);
  });

  it.each([
    [
      'Shift adds the range and activates the pressed one',
      { active: 1, selected: all(5) },
      3,
      { shift: true },
      3,
      [1, 2, 3, 5],
      null,
    ],
    [
      'a press inside a selection moves the selection',
      { active: 0, selected: all(0, 2) },
      2,
      {},
      2,
      [0, 2],
      'selected-move',
    ],
    ['a press on a lone selected panel moves it', { active: 2, selected: all(2) }, 2, {}, 2, [2], 'move'],
    ['a press elsewhere selects and moves that panel', { active: 0, selected: all(0, 2) }, 1, {}, 1, [1], 'move'],
    ['Ctrl toggles without a drag', { active: 0, selected: all(0) }, 1, { toggle: true }, 1, [0, 1], null],
  ] as const)('in the source view: %s', (_, current, index, keys, active, selected, drag) => {
    const got = pressSelection(current, index, { toggle: false, shift: false, ...keys });
    expect(got.active).toBe(active);
    expect([...got.selected].sort()).toEqual(selected);
    expect(got.drag).toBe(drag);
  });

  it('removes the highest panel first', () => {
    expect(removalOrder([0, 2])).toEqual([2, 0]);
    expect(removalOrder([1, 3, 2])).toEqual([3, 2, 1]);
  });
});

describe('withGroupBox', () => {
  it('is the bounding box of the rectangles', () => {
    expect(withGroupBox([rect(0, 10, 100, 5, 20), rect(1, -5, 10, 40, 30)])).toMatchObject({
      groupX: -5,
      groupY: 5,
      groupWidth: 115,
      groupHeight: 65,
    });
    expect(withGroupBox([])).toMatchObject({ groupX: 0, groupWidth: 0 });
  });
});
