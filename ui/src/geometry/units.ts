// Lengths are millimetres throughout; the units setting only changes how they are shown and
// typed. An inch length is shown to two decimals and stored as whole millimetres.

import type { Units } from '../core/types';

export const MM_PER_INCH = 25.4;

export function unitLabel(units: Units): 'mm' | 'in' {
  return units === 'imperial' ? 'in' : 'mm';
}

/** A stored length as shown: millimetres as they are, inches rounded to two decimals. */
export function shownLength(mm: number, units: Units): number {
  return units === 'imperial' ? Math.round((mm / MM_PER_INCH) * 100) / 100 : mm;
}

/** A typed length as stored: inches become whole millimetres. */
export function storedLength(value: number, units: Units): number {
  return units === 'imperial' ? Math.round(value * MM_PER_INCH) : value;
}

/** The number a user typed, with a decimal point or comma; null when it is none. */
export function parseTypedNumber(text: string): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '' || !/^[-+]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** A number for display without float noise ("0.98", "25", "1.5"). */
export function numberText(value: number): string {
  return String(Math.round(value * 100) / 100);
}
