// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../testing/fakeCore';
import { resetStores } from '../testing/stores';
import { usePreferencesStore } from '../stores/preferencesStore';

const root = document.documentElement;

afterEach(() => {
  vi.unstubAllGlobals();
  root.removeAttribute('data-theme');
});

describe('the colour scheme', () => {
  it('is told to the host; for "system" the desktop scheme the host answers wins over a stale reading', async () => {
    // The web view still reports the dark scheme it was told before.
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === '(prefers-color-scheme: dark)' }));
    const fake = resetStores({ save_settings: null });
    fake.desktopScheme = 'light';
    await settle();
    usePreferencesStore.getState().setTheme('light');
    await settle();
    expect(root.getAttribute('data-theme')).toBe('light');
    usePreferencesStore.getState().setTheme('system');
    expect(root.hasAttribute('data-theme')).toBe(false);
    await settle();
    expect(root.getAttribute('data-theme')).toBe('light');
    expect(fake.themes).toEqual(['dark', 'light', null]);
  });

  it('a "system" answer that arrives after another choice changes nothing', async () => {
    const fake = resetStores({ save_settings: null });
    fake.desktopScheme = 'light';
    usePreferencesStore.getState().setTheme('system');
    usePreferencesStore.getState().setTheme('dark');
    await settle();
    expect(root.hasAttribute('data-theme')).toBe(false);
    expect(fake.themes).toEqual(['dark', null, 'dark']);
  });
});
