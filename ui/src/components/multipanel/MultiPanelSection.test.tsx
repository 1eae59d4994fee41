// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelArrangement } from '../../core/types';
import { settle } from '../../testing/fakeCore';
import { resetStores, showImage } from '../../testing/stores';
import { useJobStore } from '../../stores/jobStore';
import { useViewStore } from '../../stores/viewStore';
import { MultiPanelSection } from './MultiPanelSection';

const multi = () => useJobStore.getState().settings.multiPanel;
const arrangement: PanelArrangement = {
  rects: [0, 1, 2].map((index) => ({ index, x: index * 1000, y: 0, width: 1000, height: 1000 })),
  groupX: 0,
  groupY: 0,
  groupWidth: 3000,
  groupHeight: 1000,
};

function type(field: HTMLElement, text: string, key?: string) {
  fireEvent.focus(field);
  field.focus();
  fireEvent.change(field, { target: { value: text } });
  if (key) fireEvent.keyDown(field, { key });
  fireEvent.blur(field);
  field.blur();
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('multi-panel section', () => {
  let fake: ReturnType<typeof resetStores>;
  beforeEach(() => {
    fake = resetStores(
      { calculate_panel_arrangement: arrangement, check_quality: {}, save_settings: null },
      'multipanel',
    );
    showImage();
    useJobStore.getState().changeMultiPanel({ enabled: true });
  });

  it.each([
    ['50 and Enter stores 100', 'panel-width-0', '50', 'Enter', [100, 400]],
    ['a height', 'panel-height-1', '550', undefined, [400, 550]],
    ['text that is no number stores nothing', 'panel-width-0', 'abc', undefined, [400, 400]],
  ])('a size field: %s', (_, testId, typed, key, [w, h]) => {
    render(<MultiPanelSection />);
    const field = screen.getByTestId(testId) as HTMLInputElement;
    type(field, typed, key);
    const index = Number(testId.at(-1));
    expect(multi().config.panels[index]).toMatchObject({ widthMm: w, heightMm: h });
    expect(field.value).toBe(String(testId.startsWith('panel-width') ? w : h));
  });

  it('shows remove buttons only above two panels', () => {
    render(<MultiPanelSection />);
    expect(screen.getAllByLabelText('Panel entfernen')).toHaveLength(3);
    fireEvent.click(screen.getByTestId('panel-remove-0'));
    expect(multi().config.panels).toHaveLength(2);
    expect(screen.queryAllByLabelText('Panel entfernen')).toHaveLength(0);
    // The remove click did not select the row.
    expect(useViewStore.getState().activePanelIndex).toBeNull();
  });

  it('selects rows with Ctrl and Shift and shows the tools from two selected panels', () => {
    render(<MultiPanelSection />);
    fireEvent.click(screen.getByTestId('template-4-grid'));
    expect(screen.queryByTestId('panel-tools')).toBeNull();
    fireEvent.click(screen.getByTestId('panel-row-1'));
    fireEvent.click(screen.getByTestId('panel-row-3'), { shiftKey: true });
    expect([...useViewStore.getState().selectedPanelIndices].sort()).toEqual([1, 2, 3]);
    expect(useViewStore.getState().activePanelIndex).toBe(1);
    fireEvent.click(screen.getByTestId('panel-row-0'), { ctrlKey: true });
    expect(useViewStore.getState().activePanelIndex).toBe(0);
    expect(screen.getByTestId('panel-tools')).toBeTruthy();
    expect(screen.getByLabelText('Rechts ausrichten').textContent).toBe('R');
  });

  it('a template sets its panels and layout and resets the gap; the wall view follows', async () => {
    render(<MultiPanelSection />);
    fireEvent.change(screen.getByTestId('panel-gap'), { target: { value: '20' } });
    expect(multi().config.gapMm).toBe(20);
    expect(screen.getByText('3 Teile, 20 mm Abstand')).toBeTruthy();
    const template = screen.getByTestId('template-3-vert');
    expect(template.getAttribute('title')).toBe('3 Panels, vertical');
    fireEvent.click(template);
    await settle();
    expect(multi().config).toMatchObject({ layout: { type: 'vertical' }, gapMm: 0 });
    expect(multi().config.panels.map((p) => [p.widthMm, p.heightMm])).toEqual([
      [300, 600],
      [300, 600],
      [300, 600],
    ]);
    expect(screen.getByText('3 Teile')).toBeTruthy();
    expect(fake.callsOf('calculate_panel_arrangement').at(-1)!.multiPanelConfig).toEqual(multi().config);
  });

  it('the grid keeps its columns and an empty gap counts as 0', () => {
    render(<MultiPanelSection />);
    fireEvent.click(screen.getByRole('button', { name: 'Raster' }));
    expect(multi().config.layout).toEqual({ type: 'grid', columns: 2 });
    fireEvent.click(screen.getByRole('button', { name: '3' }));
    expect(multi().config.layout).toEqual({ type: 'grid', columns: 3 });
    fireEvent.change(screen.getByTestId('panel-gap'), { target: { value: '' } });
    expect(multi().config.gapMm).toBe(0);
  });

  it('adds a panel with the last one’s size and rotates all panels', () => {
    render(<MultiPanelSection />);
    type(screen.getByTestId('panel-width-2'), '500');
    // The text brings its own plus: one, not an icon beside it as well.
    expect(screen.getByTestId('panel-add').textContent).toBe('+ Panel hinzufügen');
    expect(screen.getByTestId('panel-add').querySelector('svg')).toBeNull();
    fireEvent.click(screen.getByTestId('panel-add'));
    expect(multi().config.panels.at(-1)).toEqual({ index: 3, widthMm: 500, heightMm: 400 });
    fireEvent.click(screen.getByRole('button', { name: 'Drehen' }));
    expect(multi().config.panels.at(-1)).toEqual({ index: 3, widthMm: 400, heightMm: 500 });
  });
});
