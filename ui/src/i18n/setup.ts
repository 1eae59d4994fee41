// Chooses the interface language before the first render, keeps it across restarts and tells
// the core so that the native menu follows.

import i18next, { type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { setMenuLanguage } from '../core/commands';
import { de } from './de';
import { en } from './en';

export type Language = 'de' | 'en';

export const LANGUAGE_STORAGE_KEY = 'tvq-language';

export const resources = { de: { translation: de }, en: { translation: en } } as const;

function readStored(): string | null {
  try {
    return window.localStorage.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return null;
  }
}

/** A stored "de" or "en" wins; anything else stored is ignored and the browser decides. */
export function detectLanguage(stored: string | null, browserLanguage: string | undefined): Language {
  if (stored === 'de' || stored === 'en') return stored;
  const primary = (browserLanguage ?? '').split('-')[0].toLowerCase();
  return primary === 'de' ? 'de' : 'en';
}

function tellCore(lang: string): void {
  setMenuLanguage(lang).catch(() => {});
}

/** Stores the new language and relabels the native menu. */
export function onLanguageChanged(lang: string): void {
  try {
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, lang);
  } catch {
    // A full or disabled storage only costs the choice at the next start.
  }
  tellCore(lang);
}

/** Initialises the shared i18n instance (synchronously: the resources are in the bundle). */
export function setupLanguage(instance: i18n = i18next): i18n {
  const lng = detectLanguage(readStored(), navigator.language);
  instance.use(initReactI18next).init({
    resources,
    lng,
    fallbackLng: 'en',
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  tellCore(lng);
  instance.on('languageChanged', onLanguageChanged);
  return instance;
}

/** The page's current language for commands that take one ("de" when unset). */
export function currentLanguage(instance: i18n = i18next): Language {
  return instance.language === 'en' ? 'en' : 'de';
}
