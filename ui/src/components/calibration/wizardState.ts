// The unfinished calibration wizard, kept in the web view's local storage across restarts.

import { DEFAULT_SIZE_INDEX, TEST_SIZES } from './rules';

export const WIZARD_STORAGE_KEY = 'tvq.calibrationWizard.v2';

export type WizardStep = 1 | 2 | 3 | 4;
export type PatternVariant = 'realistic' | 'sparse';

export interface CalibrationWizardState {
  step: WizardStep;
  sizeIdx: number;
  variant: PatternVariant;
  /** The fields as typed, in the unit shown. */
  measuredLength: string;
  measuredWidth: string;
  rollWidth: string;
  name: string;
  notes: string;
}

export const DEFAULT_WIZARD_STATE: CalibrationWizardState = {
  step: 1,
  sizeIdx: DEFAULT_SIZE_INDEX,
  variant: 'realistic',
  measuredLength: '',
  measuredWidth: '',
  rollWidth: '',
  name: '',
  notes: '',
};

const isStep = (v: unknown): v is WizardStep => v === 1 || v === 2 || v === 3 || v === 4;
const isSizeIdx = (v: unknown): v is number =>
  typeof v === 'number' && Number.isInteger(v) && v >= 0 && v < TEST_SIZES.metric.length;
const isVariant = (v: unknown): v is PatternVariant => v === 'realistic' || v === 'sparse';
const text = (v: unknown, fallback: string): string => (typeof v === 'string' ? v : fallback);

/**
 * The stored wizard, each field checked: a missing entry, text that is not a JSON object, or a
 * step that is not 1 to 4 is no stored wizard; any other field that is missing or of the wrong
 * kind takes its default.
 */
export function parseWizardState(stored: string | null): CalibrationWizardState | null {
  if (stored === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (!isStep(v.step)) return null;
  const d = DEFAULT_WIZARD_STATE;
  return {
    step: v.step,
    sizeIdx: isSizeIdx(v.sizeIdx) ? v.sizeIdx : d.sizeIdx,
    variant: isVariant(v.variant) ? v.variant : d.variant,
    measuredLength: text(v.measuredLength, d.measuredLength),
    measuredWidth: text(v.measuredWidth, d.measuredWidth),
    rollWidth: text(v.rollWidth, d.rollWidth),
    name: text(v.name, d.name),
    notes: text(v.notes, d.notes),
  };
}

// Storage errors (no storage, quota, a private mode) are ignored: the wizard then simply
// starts afresh next time.

export function loadWizardState(): CalibrationWizardState | null {
  try {
    return parseWizardState(window.localStorage.getItem(WIZARD_STORAGE_KEY));
  } catch {
    return null;
  }
}

export function storeWizardState(state: CalibrationWizardState): void {
  try {
    window.localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify(state));
  } catch {
    // see above
  }
}

export function clearWizardState(): void {
  try {
    window.localStorage.removeItem(WIZARD_STORAGE_KEY);
  } catch {
    // see above
  }
}
