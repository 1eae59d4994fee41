// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelArrangement } from '../../core/types';
import { historyEntries } from '../../history/undo';
import { resetStores, showImage } from '../../testing/stores';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore } from '../../stores/viewStore';
import { PanelRectEditor } from './PanelRectEditor';

// A 6000 x 4000 image shown 600 x 400 px: ten source pixels a screen pixel.
const bounds = { x: 0, y: 0, w: 600, h: 400 };
const multi = () => useJobStore.getState().settings.multiPanel;
const rects = () => multi().arrangement!.rects;
const labels = () => historyEntries().undo.map((e) => e.label);

function layout(count: number): PanelArrangement {
  return {
    rects: Array.from({ length: count }, (_, index) => ({
      index,
      x: 500 + index * 1200,
      y: 1000,
      width: 1000,
      height: 1000,
    })),
    groupX: 500,
    groupY: 1000,
    groupWidth: 1200 * count - 200,
    groupHeight: 1000,
  };
}

function drag(target: HTMLElement, from: [number, number], to: [number, number], keys = {}) {
  fireEvent.pointerDown(target, { button: 0, clientX: from[0], clientY: from[1], ...keys });
  fireEvent.pointerMove(window, { clientX: to[0], clientY: to[1] });
  fireEvent.pointerUp(window, { clientX: to[0], clientY: to[1] });
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('panel source-rectangle editor', () => {
  let now = 1e12;
  beforeEach(() => {
    resetStores({ calculate_panel_arrangement: () => new Promise(() => {}), check_quality: {} }, 'multipanel');
    showImage();
    vi.spyOn(Date, 'now').mockImplementation(() => (now += 1000));
  });

  function show(count = 3) {
    useJobStore.getState().changeMultiPanel({
      enabled: true,
      config: {
        panels: Array.from({ length: count }, (_, index) => ({ index, widthMm: 400, heightMm: 400 })),
        layout: { type: 'horizontal' },
        gapMm: 0,
      },
      arrangement: layout(count),
    });
    render(<PanelRectEditor bounds={bounds} />);
  }

  it('moves a panel, snapping onto its neighbour within 5 screen pixels, as one step', () => {
    show();
    // Panel 1 starts at 1700; 17 screen px left puts its left edge 30 source px (3 screen px)
    // from panel 0's right edge at 1500.
    drag(screen.getByTestId('panel-rect-1'), [200, 150], [183, 150]);
    expect(rects()[1]).toMatchObject({ x: 1500, y: 1000, width: 1000 });
    expect(useViewStore.getState().activePanelIndex).toBe(1);
    drag(screen.getByTestId('panel-rect-1'), [200, 150], [206, 150]);
    expect(rects()[1].x).toBe(1560);
    expect(labels()).toEqual(['setPanelSourceRect', 'setPanelSourceRect']);
  });

  it('a press and release without movement on a panel or a handle only selects, even where neighbours overlap', () => {
    show();
    // Each rectangle reaches 40 source px (4 screen px) into the next, as a layout with overlap
    // gives them; the panels' 1:1 aspect is not the rectangles' own.
    const overlapping = layout(3).rects.map((r) => ({ ...r, width: 1240 }));
    act(() => useJobStore.getState().changeMultiPanel({ arrangement: { ...layout(3), rects: overlapping } }));
    drag(screen.getByTestId('panel-rect-1'), [230, 150], [230, 150]);
    expect(useViewStore.getState().activePanelIndex).toBe(1);
    const handle = screen.getByTestId('panel-handle-se');
    drag(handle, [294, 200], [294, 200]);
    expect(rects()).toEqual(overlapping);
    expect(labels()).toEqual([]);
    // A real move down, beyond the snap distance of the neighbours' tops, keeps both overlaps.
    drag(screen.getByTestId('panel-rect-1'), [230, 150], [230, 158]);
    expect(rects()[1]).toEqual({ ...overlapping[1], y: 1080 });
  });

  it('moves all panels from the free area, held inside the image', () => {
    show();
    drag(screen.getByTestId('panel-editor-free'), [10, 10], [-500, 10]);
    expect(rects().map((r) => r.x)).toEqual([0, 1200, 2400]);
    expect(multi().arrangement!.groupX).toBe(0);
    expect(labels()).toEqual(['moveAllPanelRects']);
  });

  it('Ctrl selects without moving; a drag inside the selection moves the selected panels', () => {
    show();
    drag(screen.getByTestId('panel-rect-0'), [100, 150], [100, 150]);
    fireEvent.pointerDown(screen.getByTestId('panel-rect-2'), { button: 0, clientX: 300, clientY: 150, ctrlKey: true });
    fireEvent.pointerUp(window, { clientX: 350, clientY: 150 });
    expect([...useViewStore.getState().selectedPanelIndices].sort()).toEqual([0, 2]);
    drag(screen.getByTestId('panel-rect-2'), [300, 150], [300, 170]);
    expect(rects().map((r) => r.y)).toEqual([1200, 1000, 1200]);
    expect(labels()).toEqual(['setPanelSourceRect']);
  });

  it('Escape during a drag puts the panels back without a step', () => {
    show();
    fireEvent.pointerDown(screen.getByTestId('panel-rect-0'), { button: 0, clientX: 100, clientY: 150 });
    fireEvent.pointerMove(window, { clientX: 150, clientY: 190 });
    expect(screen.getByTestId('panel-rect-0').style.left).toBe('100px');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(rects()[0]).toEqual(layout(3).rects[0]);
    expect(screen.getByTestId('panel-rect-0').style.left).toBe('50px');
    expect(labels()).toEqual([]);
  });

  it('an edge of the active panel resizes it, never under 50 px nor past the image, and its print size follows', () => {
    show();
    act(() => useViewStore.getState().setActivePanelIndex(2));
    drag(screen.getByTestId('panel-handle-e'), [400, 150], [900, 150]);
    // 2900 + 1000 reaches past 6000: the edge stops at the image's side.
    expect(rects()[2]).toMatchObject({ x: 2900, width: 3100 });
    expect(multi().config.panels[2]).toMatchObject({ widthMm: 1240, heightMm: 400 });
    drag(screen.getByTestId('panel-handle-w'), [300, 150], [700, 150]);
    expect(rects()[2]).toMatchObject({ x: 5950, width: 50 });
    expect(labels()).toEqual(['setPanelSourceRect', 'setPanelSourceRect']);
  });

  it('the menu turns the selected panels and deletes them from the highest down, keeping two', () => {
    show(4);
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 2]));
    fireEvent.contextMenu(screen.getByTestId('panel-rect-0'), { clientX: 100, clientY: 150 });
    act(() =>
      useJobStore.getState().changeMultiPanel({
        config: { ...multi().config, panels: multi().config.panels.map((p) => ({ ...p, widthMm: 300 })) },
      }),
    );
    fireEvent.click(screen.getByRole('menuitem', { name: 'Drehen' }));
    expect(multi().config.panels.map((p) => [p.widthMm, p.heightMm])).toEqual([
      [400, 300],
      [300, 400],
      [400, 300],
      [300, 400],
    ]);
    expect(screen.queryByTestId('panel-menu')).toBeNull();
    fireEvent.contextMenu(screen.getByTestId('panel-rect-2'), { clientX: 300, clientY: 150 });
    useViewStore.getState().setSelectedPanelIndices(new Set([0, 2]));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Löschen' }));
    // Panel 3 (index 2) went first, then panel 1: the former second and fourth remain.
    expect(multi().config.panels.map((p) => [p.index, p.widthMm, p.heightMm])).toEqual([
      [0, 300, 400],
      [1, 300, 400],
    ]);
    expect(labels()).toEqual(['setPanelSize', 'removePanel']);
  });

  it('shows each panel number and, on large rectangles, the resolution of its panel', () => {
    show();
    expect(screen.getByTestId('panel-rect-1').textContent).toContain('2');
    // 1000 px over (400 + 2 x 3) mm: 63 dpi, the panel's 400 x 400 mm below it.
    expect(screen.getByTestId('panel-1-dpi').textContent).toBe('63 DPI');
    expect(screen.getByTestId('panel-1-size').textContent).toBe('400x400mm');
  });
});
