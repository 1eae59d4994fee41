// @vitest-environment jsdom
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setPlatform } from '../core/platform';
import { createFakeCore, settle } from '../testing/fakeCore';
import { detectLanguage, LANGUAGE_STORAGE_KEY, setupLanguage } from './setup';

describe('detectLanguage', () => {
  it.each([
    [null, 'de-CH', 'de'],
    [null, 'de', 'de'],
    [null, 'fr-FR', 'en'],
    [null, 'en-US', 'en'],
    [null, undefined, 'en'],
    ['en', 'de-DE', 'en'],
    ['de', 'en-US', 'de'],
    ['fr', 'de-AT', 'de'],
    ['xx', 'en-GB', 'en'],
    ['', 'de', 'de'],
  ])('stored %j with browser %j gives %s', (stored, browser, expected) => {
    expect(detectLanguage(stored, browser)).toBe(expected);
  });
});

describe('setupLanguage', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => localStorage.clear());

  it('starts in the stored language, tells the core, and follows every change', async () => {
    const fake = createFakeCore({ set_menu_language: null });
    setPlatform(fake.platform);
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    const instance = setupLanguage(i18next.createInstance());
    expect(instance.language).toBe('en');
    expect(instance.t('app.ready')).toBe('Ready');
    expect(fake.callsOf('set_menu_language')).toEqual([{ lang: 'en' }]);

    await instance.changeLanguage('de');
    await settle();
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('de');
    expect(fake.callsOf('set_menu_language')).toEqual([{ lang: 'en' }, { lang: 'de' }]);
    expect(instance.t('app.ready')).toBe('Bereit');
  });

  it('goes on when the core refuses the menu language', async () => {
    const fake = createFakeCore({
      set_menu_language: () => {
        throw 'no menu';
      },
    });
    setPlatform(fake.platform);
    const instance = setupLanguage(i18next.createInstance());
    await settle();
    expect(instance.isInitialized).toBe(true);
  });
});
