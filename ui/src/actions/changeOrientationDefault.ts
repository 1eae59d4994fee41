// The orientation pill: asks again which orientation the active profile keeps as its default.

import { resolveOrientation } from '../export/resolveOrientation';
import { loadCalibrationProfiles } from './calibrationProfiles';
import { currentCalibrationProfile } from '../selectors/calibration';
import { currentJob, orientationContext, prepareExport } from './exportJob';

export function changeOrientationDefault(): Promise<void> {
  return prepareExport(async () => {
    const hadDefault = !!currentCalibrationProfile()?.defaultOrientation;
    const answer = await resolveOrientation(orientationContext(currentJob().config), {
      forceDialog: true,
      persistDefault: true,
    });
    if (answer === 'cancelled' || (answer === 'lengthwise' && !hadDefault)) return;
    await loadCalibrationProfiles();
  });
}
