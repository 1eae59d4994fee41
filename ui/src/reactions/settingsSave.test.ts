// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setBacksideConfig, setFeather, setWrapMethod, swapOrientation } from '../actions/jobSettings';
import { settle } from '../testing/fakeCore';
import { resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useStatusStore } from '../stores/statusStore';

afterEach(() => vi.useRealTimers());

describe('saving the settings', () => {
  it('writes once, a second after the last of a burst, with the values as they stand then', () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    for (let i = 1; i <= 10; i++) {
      setFeather(i);
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(899);
    expect(fake.callsOf('save_settings')).toHaveLength(0);
    // Read when the save fires, though not a reason to save by itself.
    useCatalogueStore.getState().setRecentFiles(['/new.jpg']);
    vi.advanceTimersByTime(1);
    const calls = fake.callsOf('save_settings');
    expect(calls).toHaveLength(1);
    const settings = calls[0].settings as Record<string, unknown>;
    expect(settings.feather).toBe(10);
    expect(settings.recentFiles).toEqual(['/new.jpg']);
    expect(Object.keys(settings)).toEqual([
      'canvasConfig',
      'markerConfig',
      'feather',
      'recentFiles',
      'edgeLabelConfig',
      'selectedLogoId',
      'activeCalibrationProfileId',
      'theme',
      'fontSize',
      'exportFormat',
      'tiffCompression',
      'units',
      'modeWrapMethods',
      'gridEnabled',
      'gridSizeMm',
      'snapToGrid',
      'snapToEdges',
      'canvasPaddingMm',
    ]);
  });

  it('saves a wrap-method change and an orientation swap on their own', () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    setWrapMethod({ type: 'stretch' });
    vi.advanceTimersByTime(1000);
    swapOrientation();
    vi.advanceTimersByTime(1000);
    const saved = fake.callsOf('save_settings').map((c) => (c.settings as { canvasConfig: unknown }).canvasConfig);
    expect(saved).toEqual([
      expect.objectContaining({ wrapMethod: { type: 'stretch' }, widthMm: 600 }),
      expect.objectContaining({ wrapMethod: { type: 'stretch' }, widthMm: 400, heightMm: 600 }),
    ]);
  });

  it('the collage grid is saved with the rest', () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    useCollageStore.getState().setGridSize(10);
    vi.advanceTimersByTime(1000);
    expect(fake.callsOf('save_settings').map((c) => (c.settings as { gridSizeMm: number }).gridSizeMm)).toEqual([10]);
  });

  it('a backside set-up is not part of the saved settings', () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    setBacksideConfig({ enabled: true, logoProfileId: null, infoText: ['x'], mirrored: false });
    vi.advanceTimersByTime(2000);
    expect(fake.callsOf('save_settings')).toEqual([]);
  });

  it('a save still waiting when the page goes is written at once, with the values as they stand', () => {
    vi.useFakeTimers();
    for (const event of ['beforeunload', 'pagehide']) {
      const fake = resetStores({ save_settings: null });
      window.dispatchEvent(new Event(event));
      expect(fake.callsOf('save_settings')).toEqual([]);
      usePreferencesStore.getState().setUnits('imperial');
      vi.advanceTimersByTime(300);
      window.dispatchEvent(new Event(event));
      const calls = fake.callsOf('save_settings');
      expect(calls.map((c) => (c.settings as { units: string }).units)).toEqual(['imperial']);
      // The waiting save is the one just written: nothing more follows.
      vi.advanceTimersByTime(2000);
      expect(fake.callsOf('save_settings')).toHaveLength(1);
    }
  });

  it('a failed save is logged and shown in the status bar, and the next change saves again', async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = resetStores({
      save_settings: () => {
        throw 'disk full';
      },
    });
    usePreferencesStore.getState().setUnits('imperial');
    vi.advanceTimersByTime(1000);
    await settle();
    expect(error).toHaveBeenCalledWith('Failed to save settings:', 'disk full');
    expect(useStatusStore.getState().failure).toEqual({ kind: 'settingsSave', detail: 'disk full' });
    usePreferencesStore.getState().setUnits('metric');
    vi.advanceTimersByTime(1000);
    expect(fake.callsOf('save_settings')).toHaveLength(2);
  });
});
