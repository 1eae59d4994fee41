// What the page derives from the stores about the active calibration, read alike by actions,
// reactions and the renders.

import { activeCalibrationProfile, markersForRender } from '../geometry/printDirection';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';

/** The active calibration profile, or null. */
export function currentCalibrationProfile() {
  return activeCalibrationProfile(
    useCatalogueStore.getState().calibrationProfiles,
    usePreferencesStore.getState().activeCalibrationProfileId,
  );
}

/** The job's markers as every render sends them. */
export function renderMarkers() {
  return markersForRender(useJobStore.getState().settings.markerConfig, currentCalibrationProfile());
}
