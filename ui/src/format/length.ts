// Lengths as the page shows them: centimetres, or inches with the imperial units setting.

import type { Units } from '../core/types';

export function displayUnit(units: Units): 'cm' | 'in' {
  return units === 'imperial' ? 'in' : 'cm';
}

/** Millimetres in the display unit; inches are rounded to hundredths. */
export function toDisplayLength(mm: number, units: Units): number {
  return units === 'imperial' ? Math.round((mm / 25.4) * 100) / 100 : mm / 10;
}

/** A length in the display unit with one decimal, without the unit. */
export function formatLength(mm: number, units: Units): string {
  return toDisplayLength(mm, units).toFixed(1);
}
