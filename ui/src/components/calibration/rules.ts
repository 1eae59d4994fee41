// The calibration wizard's numbers: test sizes, measured values, factors, the roll width and
// the conversion between millimetres and the unit shown.

import type { Units } from '../../core/types';

export const MM_PER_INCH = 25.4;
export const ROLL_WIDTH_MIN_MM = 200;
export const ROLL_WIDTH_MAX_MM = 2500;

/**
 * A measured length is taken only within half and twice its nominal length: canvas changes by
 * a few per cent, so anything beyond is a slip (a missing or extra digit, the wrong unit) that
 * would make every later print half or ten times its size.
 */
export const MEASURED_MIN_RATIO = 0.5;
export const MEASURED_MAX_RATIO = 2;

export interface TestSize {
  lengthMm: number;
  widthMm: number;
  labelKey: string;
}

const size = (lengthMm: number, widthMm: number, labelKey: string): TestSize => ({ lengthMm, widthMm, labelKey });

/** Length x width; the imperial sizes are whole millimetres of the inch sizes. */
export const TEST_SIZES: Record<Units, readonly TestSize[]> = {
  metric: [
    size(300, 300, 'calibration.size30x30cm'),
    size(500, 500, 'calibration.size50x50cm'),
    size(800, 800, 'calibration.size80x80cm'),
    size(800, 400, 'calibration.size80x40cm'),
  ],
  imperial: [
    size(305, 305, 'calibration.size12x12in'),
    size(508, 508, 'calibration.size20x20in'),
    size(762, 762, 'calibration.size30x30in'),
    size(762, 381, 'calibration.size30x15in'),
  ],
};

export const DEFAULT_SIZE_INDEX = 1;

/** The test size of the unit; an index outside the table gives the default entry. */
export function testSize(units: Units, sizeIdx: number): TestSize {
  const sizes = TEST_SIZES[units];
  return Number.isInteger(sizeIdx) && sizeIdx >= 0 && sizeIdx < sizes.length
    ? sizes[sizeIdx]
    : sizes[DEFAULT_SIZE_INDEX];
}

export const unitLabel = (units: Units): 'mm' | 'in' => (units === 'imperial' ? 'in' : 'mm');

/** Rounds half up at a number of decimals, exactly for decimal texts such as 1.005. */
export function roundHalfUp(value: number, decimals: number): number {
  const shifted = Number(`${value}e${decimals}`);
  return Number(`${Math.round(shifted)}e-${decimals}`);
}

/** A length in millimetres in the unit shown: mm unchanged, inches to 2 decimals. */
export function toDisplay(mm: number, units: Units): number {
  return units === 'imperial' ? roundHalfUp(mm / MM_PER_INCH, 2) : mm;
}

/** The leading decimal number of a typed text in millimetres; NaN when there is none. */
export function typedToMm(text: string, units: Units): number {
  const value = Number.parseFloat(text);
  return units === 'imperial' ? value * MM_PER_INCH : value;
}

/** nominal / measured at full precision; 1 while the measured text gives no length above 0. */
export function calibrationFactor(nominalMm: number, measuredText: string, units: Units): number {
  const measured = typedToMm(measuredText, units);
  return Number.isFinite(measured) && measured > 0 ? nominalMm / measured : 1;
}

/** A measured text that may be saved: a finite length within the plausible range of the nominal. */
export function measuredIsValid(nominalMm: number, measuredText: string, units: Units): boolean {
  const measured = typedToMm(measuredText, units);
  return nominalMm > 0 && measured >= nominalMm * MEASURED_MIN_RATIO && measured <= nominalMm * MEASURED_MAX_RATIO;
}

/** The plausible measured range of a nominal length, in the unit shown. */
export function measuredRange(nominalMm: number, units: Units): { min: number; max: number } {
  return {
    min: toDisplay(nominalMm * MEASURED_MIN_RATIO, units),
    max: toDisplay(nominalMm * MEASURED_MAX_RATIO, units),
  };
}

export interface RollWidth {
  /** What is saved: whole millimetres within the limits, or none. */
  mm: number | undefined;
  /** Whether the field shows its error: judged on the unrounded millimetres. */
  invalid: boolean;
}

export const rollWidthInRange = (mm: number): boolean => mm >= ROLL_WIDTH_MIN_MM && mm <= ROLL_WIDTH_MAX_MM;

export function parseRollWidth(text: string, units: Units): RollWidth {
  const trimmed = text.trim();
  if (trimmed === '') return { mm: undefined, invalid: false };
  const value = Number.parseFloat(trimmed);
  if (!Number.isFinite(value) || value <= 0) return { mm: undefined, invalid: true };
  const mm = units === 'imperial' ? value * MM_PER_INCH : value;
  const rounded = Math.round(mm);
  return { mm: rollWidthInRange(rounded) ? rounded : undefined, invalid: !rollWidthInRange(mm) };
}

/** A stored roll width as the edit view shows it: whole mm, or inches to 1 decimal. */
export function rollWidthText(mm: number | null | undefined, units: Units): string {
  if (!mm) return '';
  return units === 'imperial' ? String(roundHalfUp(mm / MM_PER_INCH, 1)) : String(Math.round(mm));
}

/** The measured length that gives a stored factor, in the unit shown with 2 decimals. */
export function measuredFromFactor(nominalMm: number, factor: number, units: Units): string {
  const mm = factor > 0 ? nominalMm / factor : nominalMm;
  return (units === 'imperial' ? mm / MM_PER_INCH : mm).toFixed(2);
}

export const defaultProfileName = (test: TestSize): string => `${test.lengthMm} × ${test.widthMm} mm`;

export const patternFileName = (test: TestSize, variant: string): string =>
  `calibration-${test.lengthMm}x${test.widthMm}-${variant}.jpg`;
