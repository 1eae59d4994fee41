// Which way a print file lies on the roll. "lengthwise" keeps the file's top edge across the roll
// (its height runs along the feed); "crosswise" turns it a quarter (its width runs along the feed).
// A calibration profile stretches the material by factorLength along the feed and by factorWidth
// across it; when the two differ, the orientation decides the printed size.

import type { CalibrationProfile, CanvasConfig, PrintOrientation } from '../core/types';

export const ISOTROPY_TOLERANCE = 0.0005;

export type StretchFactors = Pick<CalibrationProfile, 'factorLength' | 'factorWidth'>;

export type RecommendReason =
  'isotropic' | 'noConstraint' | 'neitherFits' | 'onlyOneFits' | 'smallerFeed' | 'batchNested' | 'batchUserDefault';

export interface OrientationRecommendation {
  feedLengthLengthwiseMm: number;
  feedLengthCrosswiseMm: number;
  acrossRollLengthwiseMm: number;
  acrossRollCrosswiseMm: number;
  recommended: PrintOrientation | 'none';
  reason: RecommendReason;
  lengthwiseFits: boolean;
  crosswiseFits: boolean;
}

/** The whole print file: the canvas face with the wrapped edges and the back margin on each side. */
export interface PrintSize {
  printWidthMm: number;
  printHeightMm: number;
}

export interface Footprint {
  acrossMm: number;
  feedMm: number;
}

export function isIsotropic(profile: StretchFactors): boolean {
  return Math.abs(profile.factorLength - profile.factorWidth) <= ISOTROPY_TOLERANCE;
}

/** False without a profile; a difference of the factors above the tolerance counts. */
export function isAnisotropic(profile: StretchFactors | null | undefined): boolean {
  return !!profile && Math.abs(profile.factorLength - profile.factorWidth) > ISOTROPY_TOLERANCE;
}

/** A roll width counts only as a number above 0; anything else means no width constraint. */
export function effectiveRollWidth(rollWidthMm: unknown): number | null {
  return typeof rollWidthMm === 'number' && rollWidthMm > 0 ? rollWidthMm : null;
}

export function printFileSize(
  config: Pick<CanvasConfig, 'widthMm' | 'heightMm' | 'frameDepthMm' | 'backMarginMm'>,
): PrintSize {
  const edges = 2 * (config.frameDepthMm + config.backMarginMm);
  return { printWidthMm: config.widthMm + edges, printHeightMm: config.heightMm + edges };
}

export function stripFootprint(size: PrintSize, orientation: PrintOrientation, profile: StretchFactors): Footprint {
  const { printWidthMm: w, printHeightMm: h } = size;
  return orientation === 'crosswise'
    ? { acrossMm: h * profile.factorWidth, feedMm: w * profile.factorLength }
    : { acrossMm: w * profile.factorWidth, feedMm: h * profile.factorLength };
}

/** "none" becomes "lengthwise": the orientation an export actually takes. */
export function orientationOrLengthwise(recommended: PrintOrientation | 'none' | null | undefined): PrintOrientation {
  return recommended === 'crosswise' ? 'crosswise' : 'lengthwise';
}

export function recommendOrientation(
  size: PrintSize,
  profile: StretchFactors,
  rollWidthMm: number | null | undefined,
): OrientationRecommendation {
  const { printWidthMm: w, printHeightMm: h } = size;
  const lengths = {
    feedLengthLengthwiseMm: h * profile.factorLength,
    feedLengthCrosswiseMm: w * profile.factorLength,
    acrossRollLengthwiseMm: w * profile.factorWidth,
    acrossRollCrosswiseMm: h * profile.factorWidth,
  };
  const smallerFeed: PrintOrientation =
    lengths.feedLengthLengthwiseMm <= lengths.feedLengthCrosswiseMm ? 'lengthwise' : 'crosswise';
  const roll = effectiveRollWidth(rollWidthMm);

  if (roll === null) {
    const square = isIsotropic(profile) && Math.abs(w - h) <= ISOTROPY_TOLERANCE;
    return {
      ...lengths,
      recommended: square ? 'none' : smallerFeed,
      reason: square ? 'isotropic' : 'noConstraint',
      lengthwiseFits: true,
      crosswiseFits: true,
    };
  }

  const lengthwiseFits = lengths.acrossRollLengthwiseMm <= roll;
  const crosswiseFits = lengths.acrossRollCrosswiseMm <= roll;
  const fits = { lengthwiseFits, crosswiseFits };
  if (!lengthwiseFits && !crosswiseFits) return { ...lengths, ...fits, recommended: 'none', reason: 'neitherFits' };
  if (lengthwiseFits !== crosswiseFits) {
    return { ...lengths, ...fits, recommended: lengthwiseFits ? 'lengthwise' : 'crosswise', reason: 'onlyOneFits' };
  }
  return { ...lengths, ...fits, recommended: smallerFeed, reason: 'smallerFeed' };
}

/** Whether the other orientation than the given one fits the roll, by a recommendation. */
export function otherOrientationFits(rec: OrientationRecommendation, current: PrintOrientation): boolean {
  return current === 'lengthwise' ? rec.crosswiseFits : rec.lengthwiseFits;
}
