// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setMarkerConfig } from '../actions/jobSettings';
import { historyEntries } from '../history/undo';
import { calibrationProfile, resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';

const shown = () => useJobStore.getState().settings.markerConfig.showPrintDirection;

afterEach(() => vi.useRealTimers());

describe('the print-direction marker follows the calibration', () => {
  const markers = (showPrintDirection: boolean) => ({
    ...useJobStore.getState().settings.markerConfig,
    showPrintDirection,
  });

  it('an anisotropic profile switches it on, without an undo step or a save of its own', () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    useJobStore.getState().change({ markerConfig: markers(false) });
    useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile({ factorLength: 1.001 })]);
    vi.advanceTimersByTime(2000);
    const before = fake.callsOf('save_settings').length;
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    expect(shown()).toBe(true);
    vi.advanceTimersByTime(2000);
    expect(historyEntries().undo).toEqual([]);
    // Choosing the profile is saved once; the marker rides along.
    const saves = fake.callsOf('save_settings').slice(before);
    expect(saves).toHaveLength(1);
    expect(
      (saves[0].settings as { markerConfig: { showPrintDirection: boolean } }).markerConfig.showPrintDirection,
    ).toBe(true);
  });

  it('factors within 0.0005 of each other leave the marker as it is', () => {
    resetStores({ save_settings: null });
    useJobStore.getState().change({ markerConfig: markers(true) });
    useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile({ factorLength: 1.0004 })]);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    expect(shown()).toBe(true);
  });

  it('a click decides until the calibration changes again', () => {
    resetStores({ save_settings: null });
    useCatalogueStore
      .getState()
      .setCalibrationProfiles([
        calibrationProfile({ factorLength: 1.01 }),
        calibrationProfile({ id: 'p2', factorLength: 1.02 }),
        calibrationProfile({ id: 'flat' }),
      ]);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    expect(shown()).toBe(true);
    setMarkerConfig({ ...useJobStore.getState().settings.markerConfig, showPrintDirection: false });
    usePreferencesStore.getState().setActiveCalibrationProfileId('p2');
    expect(shown()).toBe(false);
    usePreferencesStore.getState().setActiveCalibrationProfileId('flat');
    expect(shown()).toBe(false);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    expect(shown()).toBe(true);
  });
});
