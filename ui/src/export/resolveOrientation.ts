// Which orientation each export passes to the core: none to choose without an anisotropic profile,
// the profile's stored default when it has one (unless only the other way fits the roll), else the
// user's answer in the print-orientation dialog.

import type { CalibrationProfile, CanvasConfig, PrintOrientation } from '../core/types';
import {
  effectiveRollWidth,
  isIsotropic,
  orientationOrLengthwise,
  printFileSize,
  recommendOrientation,
  type OrientationRecommendation,
  type PrintSize,
} from '../geometry/orientation';
import { planBatchOrientations } from '../geometry/rollNesting';

export interface BatchCounter {
  index: number;
  total: number;
  fileName: string;
  thumbnailUrl: string | null;
}

/** What the print-orientation dialog is opened with. */
export interface OrientationRequest extends PrintSize {
  persistDefault: boolean;
  recommendation: OrientationRecommendation;
  initialOrientations: PrintOrientation[];
  initialFocusedIndex: number;
  batch: BatchCounter | null;
  batchImages: PrintSize[];
  batchFileNames: string[];
  batchThumbnails: (string | null)[];
}

export type OrientationAnswer =
  { type: 'commit'; orientations: PrintOrientation[]; persist: boolean } | { type: 'cancelled' };

export interface OrientationContext {
  /** The active calibration profile, or null. */
  profile: CalibrationProfile | null;
  /** The session's override, else the profile's roll width, else null. */
  rollWidthMm: number | null;
  config: CanvasConfig;
  ask(request: OrientationRequest): Promise<OrientationAnswer>;
}

export interface BatchItem extends PrintSize {
  fileName: string;
  thumbnailUrl: string | null;
}

export function rollWidthLimit(
  override: number | null,
  profile: Pick<CalibrationProfile, 'rollWidthMm'> | null,
): number | null {
  return effectiveRollWidth(override) ?? effectiveRollWidth(profile?.rollWidthMm);
}

function storedDefault(profile: CalibrationProfile): PrintOrientation | null {
  const stored = profile.defaultOrientation;
  return stored === 'lengthwise' || stored === 'crosswise' ? stored : null;
}

/** The stored default, unless the recommendation says only the other orientation fits. */
function defaultOrForced(stored: PrintOrientation, rec: OrientationRecommendation): PrintOrientation {
  return rec.reason === 'onlyOneFits' && rec.recommended !== 'none' ? rec.recommended : stored;
}

export async function resolveOrientation(
  context: OrientationContext,
  flags: { forceDialog?: boolean; persistDefault?: boolean } = {},
): Promise<PrintOrientation | 'cancelled'> {
  const { profile } = context;
  if (!profile || isIsotropic(profile)) return 'lengthwise';
  const size = printFileSize(context.config);
  const recommendation = recommendOrientation(size, profile, context.rollWidthMm);
  const stored = storedDefault(profile);
  if (!flags.forceDialog && stored) return defaultOrForced(stored, recommendation);

  const answer = await context.ask({
    ...size,
    persistDefault: flags.persistDefault ?? false,
    recommendation,
    initialOrientations: [orientationOrLengthwise(recommendation.recommended)],
    initialFocusedIndex: 0,
    batch: null,
    batchImages: [],
    batchFileNames: [],
    batchThumbnails: [],
  });
  if (answer.type === 'cancelled') return 'cancelled';
  return answer.orientations[0] ?? 'lengthwise';
}

export async function resolveBatchOrientations(
  context: Omit<OrientationContext, 'config'>,
  items: BatchItem[],
): Promise<PrintOrientation[] | 'cancelled'> {
  const { profile, rollWidthMm } = context;
  if (items.length === 0) return [];
  if (!profile || isIsotropic(profile)) return items.map(() => 'lengthwise');
  const stored = storedDefault(profile);
  if (stored) {
    if (rollWidthMm === null) return items.map(() => stored);
    return items.map((item) => defaultOrForced(stored, recommendOrientation(item, profile, rollWidthMm)));
  }

  const sizes = items.map(({ printWidthMm, printHeightMm }) => ({ printWidthMm, printHeightMm }));
  const plan = planBatchOrientations(sizes, profile, rollWidthMm);
  const first = items[0];
  const answer = await context.ask({
    ...sizes[0],
    persistDefault: false,
    recommendation: plan.perImage[0],
    initialOrientations: plan.orientations,
    initialFocusedIndex: 0,
    batch: { index: 1, total: items.length, fileName: first.fileName, thumbnailUrl: first.thumbnailUrl },
    batchImages: sizes,
    batchFileNames: items.map((item) => item.fileName),
    batchThumbnails: items.map((item) => item.thumbnailUrl),
  });
  if (answer.type === 'cancelled') return 'cancelled';
  return items.map((_, index) => answer.orientations[index] ?? 'lengthwise');
}
