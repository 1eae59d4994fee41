import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runMenuAction } from '../actions/registry';
import type { AppMode } from '../core/types';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useExportStore } from '../stores/exportStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { settle, type FakeCore } from '../testing/fakeCore';
import { calibrationProfile, resetStores, showImage } from '../testing/stores';
import { ExportHost } from './ExportHost';

const RESULT = {
  main: { outputPath: '/out/a.tiff', widthPx: 100, heightPx: 80, fileSizeBytes: 2048, format: 'TIFF' },
};

/** The page with the sidebar hidden: the host is there, the export panel is not. */
function withoutPanel(mode: AppMode = 'single', extra: Record<string, unknown> = {}): FakeCore {
  const fake = resetStores({ export_canvas: RESULT, cancel_export: null, check_quality: {}, ...extra }, mode);
  render(<ExportHost />);
  return fake;
}

const published = () => (globalThis as { __tvqExport?: () => unknown }).__tvqExport;

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the export of the current mode without the export panel', () => {
  it.each([
    ['single', 'export_canvas'],
    ['multipanel', 'export_canvas'],
    ['collage', 'export_collage'],
  ] as const)('the menu export in %s mode runs %s', async (mode, command) => {
    const fake = withoutPanel(mode, { export_collage: RESULT.main });
    act(() => {
      showImage();
      useCollageStore.setState({ items: [{ id: 'f1', imageId: null } as never] });
    });
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      runMenuAction('export');
      await settle();
    });
    expect(fake.callsOf(command)).toHaveLength(1);
    expect(fake.calls.filter((c) => c.command.startsWith('export_'))).toHaveLength(1);
  });

  it('the published handler is the same export, and goes with the host', async () => {
    const fake = withoutPanel();
    act(() => showImage());
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      published()?.();
      await settle();
    });
    expect(fake.callsOf('export_canvas')).toHaveLength(1);
    expect(useExportStore.getState().result).toEqual(RESULT);
    cleanup();
    expect(published()).toBeUndefined();
  });

  it('asks the orientation question and exports the answer', async () => {
    const fake = withoutPanel();
    act(() => {
      showImage();
      useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile({ factorLength: 1.02 })]);
      usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    });
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      runMenuAction('export');
      await settle();
    });
    expect(screen.getByRole('dialog', { name: 'Druck-Ausrichtung wählen' })).toBeTruthy();
    fireEvent.click(screen.getByTestId('orientation-crosswise'));
    await act(async () => {
      fireEvent.click(screen.getByText('Export starten'));
      await settle();
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.callsOf('export_canvas').map((c) => c.orientation)).toEqual(['crosswise']);
  });

  it('keeps the progress, cancels on Escape, and unsubscribes when it goes', async () => {
    const fake = withoutPanel();
    const held = fake.hold('export_canvas');
    act(() => showImage());
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      runMenuAction('export');
      await settle();
    });
    act(() => fake.emit('export-progress', { step: 3, totalSteps: 5, label: 'Marker & Beschriftung…' }));
    expect(useExportStore.getState().exportProgress).toEqual({
      step: 3,
      totalSteps: 5,
      label: 'Marker & Beschriftung…',
    });

    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(escape));
    expect(escape.defaultPrevented).toBe(true);
    expect(fake.callsOf('cancel_export')).toHaveLength(1);
    await act(async () => {
      held[0].reject('__export_cancelled__');
      await settle();
    });
    expect(useExportStore.getState()).toMatchObject({ exporting: false, message: { kind: 'cancelled' } });

    cleanup();
    await settle();
    expect(
      (['export-progress', 'batch-progress', 'multi-panel-export-progress'] as const).map(fake.listenerCount),
    ).toEqual([0, 0, 0]);
  });

  it('another active profile drops the session roll width', () => {
    withoutPanel();
    act(() => useExportStore.getState().set({ rollWidthOverride: 900 }));
    act(() => usePreferencesStore.getState().setActiveCalibrationProfileId('p2'));
    expect(useExportStore.getState().rollWidthOverride).toBeNull();
  });
});
