// Theme and root font size, applied to the document element. Components colour themselves only
// through the style variables, so switching needs no re-render.

import type { FontSize, Theme } from '../core/types';

export function normalizeTheme(value: unknown): Theme {
  return value === 'light' || value === 'system' ? value : 'dark';
}

export function normalizeFontSize(value: unknown): FontSize {
  return value === 'small' || value === 'large' ? value : 'medium';
}

function prefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
}

/** "system" is resolved once, now; a later change of the system scheme is not followed. */
export function applyTheme(theme: unknown, root: HTMLElement = document.documentElement): void {
  const normalized = normalizeTheme(theme);
  applyScheme(normalized === 'system' ? (prefersDark() ? 'dark' : 'light') : normalized, root);
}

export function applyScheme(scheme: 'dark' | 'light', root: HTMLElement = document.documentElement): void {
  if (scheme === 'light') root.setAttribute('data-theme', 'light');
  else root.removeAttribute('data-theme');
}

export const FONT_SIZE_PX: Record<FontSize, number> = { small: 12, medium: 13, large: 15 };

export function applyFontSize(size: unknown, root: HTMLElement = document.documentElement): void {
  root.style.fontSize = `${FONT_SIZE_PX[normalizeFontSize(size)]}px`;
}
