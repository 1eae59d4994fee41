// The print-direction marker follows the calibration: whenever the active calibration becomes
// anisotropic (the material stretches differently along and across the roll) or stops being so,
// the marker is switched to match. A default the page fills in, not an edit: no undo step and no
// save of its own; a click on the box still decides until the calibration changes again.

import { isAnisotropic } from '../geometry/orientation';
import { activeCalibrationProfile } from '../geometry/printDirection';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { withoutSaving } from '../saving/settingsSave';
import { watch } from './watch';

export function calibrationIsAnisotropic(): boolean {
  return isAnisotropic(
    activeCalibrationProfile(
      useCatalogueStore.getState().calibrationProfiles,
      usePreferencesStore.getState().activeCalibrationProfileId,
    ),
  );
}

export function applyPrintDirectionDefault(shown: boolean): void {
  const job = useJobStore.getState();
  const markers = job.settings.markerConfig;
  if (markers.showPrintDirection === shown) return;
  withoutSaving(() => job.change({ markerConfig: { ...markers, showPrintDirection: shown } }));
}

export function watchPrintDirection(): () => void {
  return watch(
    [useCatalogueStore, usePreferencesStore],
    () => [calibrationIsAnisotropic()],
    () => applyPrintDirectionDefault(calibrationIsAnisotropic()),
  );
}
