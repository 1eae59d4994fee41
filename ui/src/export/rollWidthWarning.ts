// The warning under an isotropic profile with a roll width: which print files are wider than the
// roll in both orientations. (An anisotropic profile asks through the orientation dialog instead.)

import type { CalibrationProfile, CanvasConfig } from '../core/types';
import { isAnisotropic, printFileSize } from '../geometry/orientation';

export type RollWidthWarning =
  | { kind: 'single'; printWidthMm: number; printHeightMm: number; rollWidthMm: number }
  | { kind: 'batch'; count: number; rollWidthMm: number };

export function rollWidthWarning(
  profile: Pick<CalibrationProfile, 'factorLength' | 'factorWidth'> | null,
  rollWidthMm: number | null,
  stripConfigs: (CanvasConfig | null | undefined)[],
  current: CanvasConfig,
): RollWidthWarning | null {
  if (!profile || isAnisotropic(profile) || rollWidthMm === null || !(rollWidthMm > 0)) return null;
  const overflows = (config: CanvasConfig) => {
    const size = printFileSize(config);
    return Math.min(size.printWidthMm, size.printHeightMm) * profile.factorWidth > rollWidthMm;
  };
  if (stripConfigs.length > 1) {
    const count = stripConfigs.filter((config): config is CanvasConfig => !!config && overflows(config)).length;
    return count > 0 ? { kind: 'batch', count, rollWidthMm } : null;
  }
  return overflows(current) ? { kind: 'single', ...printFileSize(current), rollWidthMm } : null;
}
