// Whether a calibration profile stretches the material differently along and across the roll.

import type { CalibrationProfile } from '../core/types';

export const ISOTROPY_TOLERANCE = 0.0005;

export function isIsotropic(profile: Pick<CalibrationProfile, 'factorLength' | 'factorWidth'>): boolean {
  return Math.abs(profile.factorLength - profile.factorWidth) <= ISOTROPY_TOLERANCE;
}

/** False without a profile; a difference of the factors above the tolerance counts. */
export function isAnisotropic(
  profile: Pick<CalibrationProfile, 'factorLength' | 'factorWidth'> | null | undefined,
): boolean {
  return !!profile && Math.abs(profile.factorLength - profile.factorWidth) > ISOTROPY_TOLERANCE;
}
