import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyFontSize, applyTheme } from './theme';

const root = document.documentElement;

afterEach(() => {
  vi.unstubAllGlobals();
  root.removeAttribute('data-theme');
  root.style.fontSize = '';
});

const systemPrefersDark = (dark: boolean) =>
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === '(prefers-color-scheme: dark)' && dark }));

describe('applyTheme', () => {
  it.each([
    ['light', false, 'light'],
    ['dark', false, null],
    ['system', false, 'light'],
    ['system', true, null],
    ['blue', false, null],
    [undefined, false, null],
  ])('%j with a dark system %s sets data-theme %j', (theme, dark, expected) => {
    systemPrefersDark(dark);
    applyTheme(theme);
    expect(root.getAttribute('data-theme')).toBe(expected);
  });

  it('switching from light to dark removes the attribute', () => {
    applyTheme('light');
    applyTheme('dark');
    expect(root.hasAttribute('data-theme')).toBe(false);
  });

  it('resolves "system" once, when applied', () => {
    systemPrefersDark(false);
    applyTheme('system');
    systemPrefersDark(true);
    expect(root.getAttribute('data-theme')).toBe('light');
  });
});

describe('applyFontSize', () => {
  it.each([
    ['small', '12px'],
    ['medium', '13px'],
    ['large', '15px'],
    ['huge', '13px'],
  ])('%s gives %s', (size, px) => {
    applyFontSize(size);
    expect(root.style.fontSize).toBe(px);
  });
});
