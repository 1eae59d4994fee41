// Laying a batch of print files side by side across a roll of limited width, and choosing each
// file's orientation so that the batch needs the least roll material.

import type { PrintOrientation } from '../core/types';
import {
  effectiveRollWidth,
  isIsotropic,
  orientationOrLengthwise,
  recommendOrientation,
  stripFootprint,
  type OrientationRecommendation,
  type PrintSize,
  type StretchFactors,
} from './orientation';

/** Batches up to this size are searched over every combination of orientations. */
export const EXHAUSTIVE_LIMIT = 12;

const EPSILON = 0.000001;

/** One row across the roll: images side by side, as long along the feed as its longest image. */
export interface RollStrip {
  imageIndices: number[];
  acrossUsedMm: number;
  feedLengthMm: number;
}

export interface EvaluatedPlan {
  orientations: PrintOrientation[];
  totalFeedMm: number;
  strips: RollStrip[];
}

export interface BatchOrientationPlan extends EvaluatedPlan {
  perImage: OrientationRecommendation[];
  nestingBenefit: boolean;
  overflowingIndices: number[];
}

export interface NestingProfile extends StretchFactors {
  defaultOrientation?: PrintOrientation | null;
}

/** Evaluates one choice; the searches reuse the array they pass, so it must not be kept. */
export type Evaluate = (orientations: PrintOrientation[]) => EvaluatedPlan;

/** First-fit decreasing: widest pieces first, each into the first strip with room left. */
export function nestStrips(
  images: PrintSize[],
  orientations: PrintOrientation[],
  profile: StretchFactors,
  rollWidthMm: number | null | undefined,
): RollStrip[] {
  const limit = effectiveRollWidth(rollWidthMm) ?? Infinity;
  const pieces = images
    .map((size, index) => ({ index, ...stripFootprint(size, orientations[index] ?? 'lengthwise', profile) }))
    .filter((piece) => piece.acrossMm <= limit);
  // Array.prototype.sort is stable: equal widths keep batch order.
  pieces.sort((a, b) => b.acrossMm - a.acrossMm);

  const strips: RollStrip[] = [];
  for (const piece of pieces) {
    const strip = strips.find((s) => s.acrossUsedMm + piece.acrossMm <= limit + EPSILON);
    if (strip) {
      strip.imageIndices.push(piece.index);
      strip.acrossUsedMm += piece.acrossMm;
      strip.feedLengthMm = Math.max(strip.feedLengthMm, piece.feedMm);
    } else {
      strips.push({ imageIndices: [piece.index], acrossUsedMm: piece.acrossMm, feedLengthMm: piece.feedMm });
    }
  }
  return strips;
}

export function evaluatePlan(
  images: PrintSize[],
  orientations: PrintOrientation[],
  profile: StretchFactors,
  rollWidthMm: number | null | undefined,
): EvaluatedPlan {
  const strips = nestStrips(images, orientations, profile, rollWidthMm);
  const totalFeedMm = strips.reduce((sum, strip) => sum + strip.feedLengthMm, 0);
  return { orientations: [...orientations], totalFeedMm, strips };
}

/** Less material by more than the tolerance, or as much material in fewer strips. */
export function isBetterPlan(candidate: EvaluatedPlan, best: EvaluatedPlan): boolean {
  const diff = candidate.totalFeedMm - best.totalFeedMm;
  if (diff < -EPSILON) return true;
  return Math.abs(diff) < EPSILON && candidate.strips.length < best.strips.length;
}

/**
 * Every combination of the free images' orientations (null entries of `fixed`), in increasing
 * mask order: bit x set turns free image x crosswise. The first best found wins ties, so the
 * all-lengthwise choice is preferred among equals.
 */
export function searchAllOrientations(fixed: (PrintOrientation | null)[], evaluate: Evaluate): EvaluatedPlan {
  const free = fixed.flatMap((orientation, index) => (orientation === null ? [index] : []));
  const choice = fixed.map((orientation) => orientation ?? 'lengthwise');
  let best: EvaluatedPlan | null = null;
  for (let mask = 0; mask < 2 ** free.length; mask++) {
    free.forEach((index, bit) => {
      choice[index] = mask & (1 << bit) ? 'crosswise' : 'lengthwise';
    });
    const plan = evaluate(choice);
    if (best === null || isBetterPlan(plan, best)) best = plan;
  }
  return best!;
}

/** Single flips of the free images, pass after pass while a pass still improves (at most 2n passes). */
export function improveOrientationsLocally(
  start: PrintOrientation[],
  isFree: boolean[],
  evaluate: Evaluate,
): EvaluatedPlan {
  const choice = [...start];
  let best = evaluate(choice);
  for (let pass = 0, improved = true; improved && pass < 2 * choice.length; pass++) {
    improved = false;
    for (let index = 0; index < choice.length; index++) {
      if (!isFree[index]) continue;
      const kept = choice[index];
      choice[index] = kept === 'lengthwise' ? 'crosswise' : 'lengthwise';
      const plan = evaluate(choice);
      if (isBetterPlan(plan, best)) {
        best = plan;
        improved = true;
      } else {
        choice[index] = kept;
      }
    }
  }
  return best;
}

function overflowingIndicesOf(perImage: OrientationRecommendation[]): number[] {
  return perImage.flatMap((rec, index) => (rec.reason === 'neitherFits' ? [index] : []));
}

export interface PlanOptions {
  /** Called once per evaluated choice (for measuring the search). */
  onEvaluate?: () => void;
}

export function planBatchOrientations(
  images: PrintSize[],
  profile: NestingProfile,
  rollWidthMm: number | null | undefined,
  options: PlanOptions = {},
): BatchOrientationPlan {
  const recs = images.map((size) => recommendOrientation(size, profile, rollWidthMm));
  const overflowingIndices = overflowingIndicesOf(recs);
  const evaluate: Evaluate = (orientations) => {
    options.onEvaluate?.();
    return evaluatePlan(images, orientations, profile, rollWidthMm);
  };
  const baseline = recs.map((rec) => orientationOrLengthwise(rec.recommended));

  if (images.length === 0) {
    return { orientations: [], totalFeedMm: 0, strips: [], perImage: [], nestingBenefit: false, overflowingIndices };
  }
  const stored = profile.defaultOrientation;
  if (stored === 'lengthwise' || stored === 'crosswise') {
    const perImage = recs.map((rec) => ({ ...rec, recommended: stored, reason: 'batchUserDefault' as const }));
    return { ...evaluate(images.map(() => stored)), perImage, nestingBenefit: false, overflowingIndices };
  }
  if (isIsotropic(profile) || images.length === 1) {
    return { ...evaluate(baseline), perImage: recs, nestingBenefit: false, overflowingIndices };
  }

  const isFree = recs.map((rec) => rec.reason !== 'onlyOneFits');
  const best =
    images.length <= EXHAUSTIVE_LIMIT
      ? searchAllOrientations(
          baseline.map((orientation, index) => (isFree[index] ? null : orientation)),
          evaluate,
        )
      : improveOrientationsLocally(baseline, isFree, evaluate);
  const perImage = recs.map((rec, index) => {
    const chosen = best.orientations[index];
    return { ...rec, recommended: chosen, reason: chosen === baseline[index] ? rec.reason : ('batchNested' as const) };
  });
  return {
    ...best,
    perImage,
    nestingBenefit: best.orientations.some((orientation, index) => orientation !== baseline[index]),
    overflowingIndices,
  };
}

/** The plan of exactly the given choice, as the orientation dialog shows it while the user edits. */
export function evaluateBatchPlan(
  images: PrintSize[],
  orientations: (PrintOrientation | null | undefined)[],
  profile: StretchFactors,
  rollWidthMm: number | null | undefined,
): BatchOrientationPlan {
  const recs = images.map((size) => recommendOrientation(size, profile, rollWidthMm));
  const choice = recs.map((rec, index) => orientations[index] ?? orientationOrLengthwise(rec.recommended));
  const perImage = recs.map((rec, index) => ({
    ...rec,
    recommended: orientations[index] ?? rec.recommended,
    reason: rec.reason === 'neitherFits' ? rec.reason : ('batchNested' as const),
  }));
  return {
    ...evaluatePlan(images, choice, profile, rollWidthMm),
    perImage,
    nestingBenefit: false,
    overflowingIndices: overflowingIndicesOf(recs),
  };
}
