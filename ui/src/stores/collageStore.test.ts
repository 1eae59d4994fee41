import { beforeEach, describe, expect, it } from 'vitest';
import { BUILT_IN_TEMPLATES } from '../collage/builtInTemplates';
import type { CollageTemplate } from '../core/types';
import { useCollageStore, type CollageItem } from './collageStore';

const store = () => useCollageStore.getState();
const template = (id: string): CollageTemplate => BUILT_IN_TEMPLATES.find((t) => t.id === id)!;

function frames(...specs: Partial<CollageItem>[]): string[] {
  return specs.map((spec) => store().addItem(spec));
}

const geometry = () => store().items.map(({ x, y, widthMm, heightMm }) => [x, y, widthMm, heightMm]);
const zs = () => store().items.map((i) => i.zIndex);

beforeEach(() => {
  useCollageStore.setState(useCollageStore.getInitialState(), true);
});

describe('templates', () => {
  it('a 3 x 3 grid on 300 x 200 mm with 6 mm padding', () => {
    store().applyTemplate(template('grid-3x3'), 300, 200);
    const [first, second] = store().items;
    expect([first.x, first.y]).toEqual([6, 6]);
    expect(first.widthMm).toBeCloseTo(92.16, 10);
    expect(first.heightMm).toBeCloseTo(60.16, 10);
    expect(second.x).toBeCloseTo(103.92, 10);
    expect(zs()).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
    expect([store().faceWidthMm, store().faceHeightMm]).toEqual([300, 200]);
  });

  it('a face smaller than its padding maps onto 10 x 10 mm', () => {
    store().applyTemplate(template('h-2'), 15, 15);
    const [x, y, w, h] = geometry()[1];
    expect([x, y, h]).toEqual([6 + 0.51 * 10, 6, 10]);
    expect(w).toBeCloseTo(4.9, 12);
  });

  it('pictures carry over by list position, surplus ones are dropped', () => {
    frames(...['a', 'b', 'c', 'd', 'e', 'f'].map((imageId) => ({ imageId })));
    store().applyTemplate(template('grid-2x2'), 300, 200);
    expect(store().items.map((i) => i.imageId)).toEqual(['a', 'b', 'c', 'd']);
    store().applyTemplate(template('grid-3x3'), 300, 200);
    expect(store().items.map((i) => i.imageId)).toEqual(['a', 'b', 'c', 'd', null, null, null, null, null]);
  });

  it('a user template brings its slots own looks; a built-in brings none', () => {
    const user: CollageTemplate = {
      id: 'user-1',
      name: 'Mine',
      isBuiltIn: false,
      defaultGapMm: 5,
      items: [
        { x: 0, y: 0, width: 1, height: 1, rotation: 15, opacity: 0.5, border: { widthMm: 2, color: '#000000' } },
        { x: 0, y: 0, width: 1, height: 1 },
      ],
    };
    store().applyTemplate(user, 100, 100);
    expect(
      store().items.map(({ rotation, opacity, border, shadow }) => ({ rotation, opacity, border, shadow })),
    ).toEqual([
      { rotation: 15, opacity: 0.5, border: { widthMm: 2, color: '#000000' }, shadow: null },
      { rotation: 0, opacity: 1, border: null, shadow: null },
    ]);
    store().applyTemplate({ ...user, isBuiltIn: true }, 100, 100);
    expect(store().items[0].rotation).toBe(0);
  });
});

describe('frames', () => {
  it('new frames stack on top, starting at 0', () => {
    frames({}, { zIndex: 7 }, {});
    expect(zs()).toEqual([0, 7, 8]);
  });

  it('edits of "the selection" take the active frame when nothing is selected, else nothing', () => {
    const [a, b] = frames({ x: 0 }, { x: 50 });
    store().moveSelectedItems(1, 1);
    expect(geometry().map((g) => g[0])).toEqual([0, 50]);
    store().setActiveItem(b);
    store().moveSelectedItems(10, 0);
    expect(geometry().map((g) => g[0])).toEqual([0, 60]);
    store().select([a, b], a);
    store().moveSelectedItems(-1, 0);
    expect(geometry().map((g) => g[0])).toEqual([-1, 59]);
  });

  it('duplicates go 10 mm down and right, on top, and become the selection', () => {
    store().duplicateSelectedItems(); // nothing selected, nothing active
    expect(store().items).toEqual([]);
    const [a, b] = frames({ x: 5, y: 5, zIndex: 3 }, { x: 50, y: 0, zIndex: 1 });
    store().select([b, a], b);
    store().duplicateSelectedItems();
    const copies = store().items.slice(2);
    expect(copies.map(({ x, y, zIndex }) => [x, y, zIndex])).toEqual([
      [15, 15, 4],
      [60, 10, 5],
    ]);
    expect([...store().selectedItemIds]).toEqual(copies.map((c) => c.id));
    expect(store().activeItemId).toBe(copies[0].id);
  });

  it('removing the selection, or the active frame when nothing is selected', () => {
    const [a, b, c] = frames({}, {}, {});
    store().setActiveItem(b);
    store().removeSelectedItems();
    expect(store().items.map((i) => i.id)).toEqual([a, c]);
    expect(store().activeItemId).toBeNull();
    store().select([a, c], a);
    store().removeSelectedItems();
    expect(store().items).toEqual([]);
    expect(store().selectedItemIds.size).toBe(0);
  });

  it('assigning a picture drops the crop; toggling selects and activates', () => {
    const [a] = frames({ cropRect: { x: 1, y: 2, width: 3, height: 4 } });
    store().assignImage(a, 'img');
    expect(store().items[0]).toMatchObject({ imageId: 'img', cropRect: null });
    store().toggleSelection(a);
    expect([...store().selectedItemIds, store().activeItemId]).toEqual([a, a]);
    store().toggleSelection(a);
    expect(store().selectedItemIds.size).toBe(0);
  });
});

describe('arrangement', () => {
  it.each([
    { mode: 'left' as const, want: [0, 0, 200] },
    { mode: 'right' as const, want: [200, 230, 200] },
    { mode: 'centerH' as const, want: [(25 + 20 + 225) / 3 - 25, (25 + 20 + 225) / 3 - 10, (25 + 20 + 225) / 3 - 25] },
  ])('align $mode', ({ mode, want }) => {
    const ids = frames({ x: 0, widthMm: 50 }, { x: 10, widthMm: 20 }, { x: 200, widthMm: 50 });
    store().select(ids.slice(0, mode === 'left' ? 2 : 3), null);
    store().alignItems(mode);
    expect(geometry().map((g) => g[0])).toEqual(want);
  });

  it('align needs two selected frames', () => {
    const [a] = frames({ x: 5 }, { x: 0 });
    store().select([a], a);
    store().alignItems('left');
    expect(geometry().map((g) => g[0])).toEqual([5, 0]);
  });

  it('distributes three frames over their span; two frames only with a gap', () => {
    const ids = frames({ x: 0, widthMm: 50 }, { x: 10, widthMm: 20 }, { x: 200, widthMm: 50 });
    store().select(ids.slice(0, 2), null);
    store().distributeItems('horizontal');
    expect(geometry().map((g) => g[0])).toEqual([0, 10, 200]);
    store().select(ids, null);
    store().distributeItems('horizontal');
    expect(geometry().map((g) => g[0])).toEqual([0, 115, 200]);
    store().select(ids.slice(0, 2), null);
    store().distributeItems('horizontal', 5);
    expect(geometry().map((g) => g[0])).toEqual([0, 55, 200]);
  });

  it('distributes vertically by y, ties in list order', () => {
    const ids = frames({ y: 10, heightMm: 10 }, { y: 0, heightMm: 10 }, { y: 10, heightMm: 10 });
    store().select(ids, null);
    store().distributeItems('vertical', 2);
    expect(geometry().map((g) => g[1])).toEqual([12, 0, 24]);
  });

  it('matches the active frame size, only with two selected and an active frame', () => {
    const [a, b] = frames({ widthMm: 40, heightMm: 30 }, { widthMm: 10, heightMm: 20 });
    store().select([a, b], null);
    store().matchItemSizes('both');
    expect(geometry()[1]).toEqual([0, 0, 10, 20]);
    store().select([a, b], a);
    store().matchItemSizes('width');
    expect(geometry()[1]).toEqual([0, 0, 40, 20]);
    store().matchItemSizes('height');
    expect(geometry()[1]).toEqual([0, 0, 40, 30]);
  });

  it.each([
    { name: 'to the front', zs: [2, 5, 5], op: 'bringToFront' as const, at: 0, want: [6, 5, 5] },
    { name: 'to the front from equal zeros', zs: [0, 0], op: 'bringToFront' as const, at: 1, want: [0, 1] },
    { name: 'to the back renumbers the others', zs: [4, 9, 2], op: 'sendToBack' as const, at: 1, want: [2, 0, 1] },
    { name: 'to the back alone', zs: [3], op: 'sendToBack' as const, at: 0, want: [0] },
    {
      name: 'forward swaps with the nearest above',
      zs: [1, 7, 4],
      op: 'bringForward' as const,
      at: 0,
      want: [4, 7, 1],
    },
    {
      name: 'forward, ties: the first in list order',
      zs: [1, 4, 4],
      op: 'bringForward' as const,
      at: 0,
      want: [4, 1, 4],
    },
    { name: 'forward from the top does nothing', zs: [1, 7], op: 'bringForward' as const, at: 1, want: [1, 7] },
    {
      name: 'backward swaps with the nearest below',
      zs: [1, 7, 4],
      op: 'sendBackward' as const,
      at: 1,
      want: [1, 4, 7],
    },
    { name: 'backward from the bottom does nothing', zs: [1, 7], op: 'sendBackward' as const, at: 0, want: [1, 7] },
  ])('$name', ({ zs: start, op, at, want }) => {
    const ids = frames(...start.map((zIndex) => ({ zIndex })));
    store()[op](ids[at]);
    expect(zs()).toEqual(want);
  });
});

describe('face and background', () => {
  it('rescales positions and sizes with the face; not from a face without area', () => {
    frames({ x: 10, y: 20, widthMm: 100, heightMm: 50 });
    store().rescaleItems(300, 200, 600, 100);
    expect(geometry()[0]).toEqual([20, 10, 200, 25]);
    store().rescaleItems(0, 200, 600, 100);
    expect(geometry()[0]).toEqual([20, 10, 200, 25]);
  });

  it('clamps what it stores', () => {
    store().setBackgroundScale(0.5);
    store().setBackgroundPos(-1, 2);
    store().setGridSize(0);
    store().setCanvasPadding(-3);
    expect(store()).toMatchObject({
      backgroundScale: 1,
      backgroundPosX: 0,
      backgroundPosY: 1,
      gridSizeMm: 1,
      canvasPaddingMm: 0,
    });
    store().setBackgroundScale(7);
    expect(store().backgroundScale).toBe(3);
  });

  it('a new background image starts centred and unzoomed', () => {
    store().setBackgroundPos(0.1, 0.9);
    store().setBackgroundScale(2);
    store().setBackgroundImage('img');
    expect(store()).toMatchObject({
      backgroundImageId: 'img',
      backgroundPosX: 0.5,
      backgroundPosY: 0.5,
      backgroundScale: 1,
    });
  });
});
