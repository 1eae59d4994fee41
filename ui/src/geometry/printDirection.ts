// The active calibration profile and the print-direction marker that follows from it.

import type { CalibrationProfile, MarkerConfig } from '../core/types';
import { isAnisotropic } from './orientation';

/** The active profile: the one of the list with the active id, or null. */
export function activeCalibrationProfile(
  profiles: readonly CalibrationProfile[],
  activeId: string | null,
): CalibrationProfile | null {
  return activeId === null ? null : (profiles.find((p) => p.id === activeId) ?? null);
}

/** The markers as rendered: an unset print-direction flag follows the calibration. */
export function markersForRender(markers: MarkerConfig, profile: CalibrationProfile | null): MarkerConfig {
  const explicit = markers.showPrintDirection;
  return {
    ...markers,
    showPrintDirection: explicit === undefined || explicit === null ? isAnisotropic(profile) : explicit,
  };
}
