// The material calibration profiles the core keeps, and which one is active.

import * as core from '../core/commands';
import { request } from '../core/request';
import type { CalibrationProfile } from '../core/types';
import { useCatalogueStore } from '../stores/catalogueStore';
import { usePreferencesStore } from '../stores/preferencesStore';

/** Reloads the list; answers it, or an empty list when the core fails (the list stays). */
export async function loadCalibrationProfiles(): Promise<CalibrationProfile[]> {
  const answer = await request('calibrationProfiles', core.listCalibrationProfiles, {
    log: 'Failed to load calibration profiles:',
  });
  if (answer.status !== 'done') return [];
  useCatalogueStore.getState().setCalibrationProfiles(answer.value);
  return answer.value;
}

/** Stores a profile (a new one gets its id from the core); a failure reaches the caller. */
export async function saveCalibrationProfile(profile: CalibrationProfile): Promise<CalibrationProfile> {
  const saved = await core.saveCalibrationProfile(profile);
  await loadCalibrationProfiles();
  return saved;
}

/** Deleting the active profile leaves no profile active; a failure reaches the caller. */
export async function deleteCalibrationProfile(id: string): Promise<void> {
  await core.deleteCalibrationProfile(id);
  const prefs = usePreferencesStore.getState();
  if (prefs.activeCalibrationProfileId === id) prefs.setActiveCalibrationProfileId(null);
  await loadCalibrationProfiles();
}
