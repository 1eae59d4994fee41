// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { activeCalibrationProfile } from '../geometry/printDirection';
import { calibrationProfile, resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { deleteCalibrationProfile, loadCalibrationProfiles } from './calibrationProfiles';

const profile = calibrationProfile();

afterEach(() => vi.useRealTimers());

describe('calibration profiles', () => {
  it('deleting the active one clears the choice and saves', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ delete_calibration_profile: null, list_calibration_profiles: [], save_settings: null });
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    vi.advanceTimersByTime(1000);
    fake.calls.length = 0;
    await deleteCalibrationProfile('p1');
    vi.advanceTimersByTime(1000);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBeNull();
    const saved = fake.callsOf('save_settings')[0].settings as { activeCalibrationProfileId: unknown };
    expect(saved.activeCalibrationProfileId).toBeNull();
  });

  it('a failed delete reaches the caller', async () => {
    resetStores({
      delete_calibration_profile: () => {
        throw 'locked';
      },
    });
    await expect(deleteCalibrationProfile('p1')).rejects.toBe('locked');
  });

  it('a failed load answers no profiles and keeps the list', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      list_calibration_profiles: () => {
        throw 'gone';
      },
    });
    useCatalogueStore.getState().setCalibrationProfiles([profile]);
    expect(await loadCalibrationProfiles()).toEqual([]);
    expect(useCatalogueStore.getState().calibrationProfiles).toEqual([profile]);
  });

  it('the active profile is found only when it is in the list', () => {
    expect(activeCalibrationProfile([profile], 'gone')).toBeNull();
    expect(activeCalibrationProfile([profile], null)).toBeNull();
    expect(activeCalibrationProfile([profile], 'p1')?.name).toBe('Cotton');
  });
});
