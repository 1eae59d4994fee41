// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalibrationProfile } from '../core/types';
import { LANGUAGE_STORAGE_KEY, onLanguageChanged } from '../i18n/setup';
import { usePreferencesStore } from '../stores/preferencesStore';
import { settle, type FakeCore } from '../testing/fakeCore';
import { calibrationProfile, resetStores } from '../testing/stores';
import { SettingsDialog } from './SettingsDialog';

let fake: FakeCore;
let profiles: CalibrationProfile[];
const onClose = vi.fn();

beforeEach(() => {
  profiles = [calibrationProfile({ id: 'p1', name: 'Baumwolle', factorLength: 1.0125, factorWidth: 1.004 })];
  fake = resetStores({ list_calibration_profiles: () => profiles, save_settings: null, set_menu_language: null });
  onClose.mockReset();
});

afterEach(() => {
  cleanup();
  i18next.off('languageChanged', onLanguageChanged);
  if (i18next.language !== 'de') void i18next.changeLanguage('de');
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.style.fontSize = '';
});

async function open() {
  const view = render(<SettingsDialog open onClose={onClose} />);
  await act(() => settle());
  return view;
}
const select = () => screen.getByRole('combobox') as HTMLSelectElement;

describe('settings dialog', () => {
  it.each([
    [
      'an active profile',
      'p1',
      'Kalibrierung aktiv: Länge +1.25 % · Breite +0.40 % (Datei wird entsprechend grösser exportiert)',
    ],
    ['an active id no longer in the list', 'gone', null],
    ['no active profile', null, null],
  ])('with %s shows the hint %j', async (_, active, hint) => {
    usePreferencesStore.getState().setActiveCalibrationProfileId(active);
    await open();
    expect(screen.queryByText(/Kalibrierung aktiv/)?.textContent ?? null).toBe(hint);
  });

  it.each([
    ['growing', 1.0125, 1.004, 'Länge +1.25 % · Breite +0.40 %'],
    ['shrinking', 500 / 505, 0.996, 'Länge -0.99 % · Breite -0.40 %'],
    ['unchanged', 1, 1, 'Länge +0.00 % · Breite +0.00 %'],
    ['mixed', 0.98, 1.01, 'Länge -2.00 % · Breite +1.00 %'],
  ])('a %s active profile shows each percentage with its own sign', async (_, factorLength, factorWidth, shown) => {
    profiles = [calibrationProfile({ id: 'p1', name: 'Baumwolle', factorLength, factorWidth })];
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    await open();
    expect(screen.getByText(/Kalibrierung aktiv/).textContent).toBe(
      `Kalibrierung aktiv: ${shown} (Datei wird entsprechend grösser exportiert)`,
    );
  });

  it('lists "no compensation" and each profile, and chooses the active one', async () => {
    await open();
    expect([...select().options].map((o) => [o.value, o.textContent])).toEqual([
      ['', 'Keine Kompensation'],
      ['p1', 'Baumwolle'],
    ]);
    fireEvent.change(select(), { target: { value: 'p1' } });
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBe('p1');
    fireEvent.change(select(), { target: { value: '' } });
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBeNull();
  });

  it('reloads the profiles each time it opens, and ignores a failed load', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const view = await open();
    view.rerender(<SettingsDialog open={false} onClose={onClose} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    profiles = [...profiles, calibrationProfile({ id: 'p2', name: 'Leinen' })];
    view.rerender(<SettingsDialog open onClose={onClose} />);
    await act(() => settle());
    expect(fake.callsOf('list_calibration_profiles')).toHaveLength(2);
    expect(select().options).toHaveLength(3);

    fake.on('list_calibration_profiles', () => {
      throw 'unreadable';
    });
    view.rerender(<SettingsDialog open={false} onClose={onClose} />);
    view.rerender(<SettingsDialog open onClose={onClose} />);
    await act(() => settle());
    expect(select().options).toHaveLength(3);
  });

  it('applies appearance and font size at once and keeps the language across restarts', async () => {
    i18next.on('languageChanged', onLanguageChanged);
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Hell' }));
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    fireEvent.click(screen.getByRole('button', { name: 'Gross' }));
    expect(document.documentElement.style.fontSize).toBe('15px');
    fireEvent.click(screen.getByRole('button', { name: 'inch' }));
    expect(usePreferencesStore.getState().units).toBe('imperial');
    fireEvent.click(screen.getByRole('button', { name: 'English' }));
    await act(() => settle());
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('en');
    expect(fake.callsOf('set_menu_language').at(-1)).toEqual({ lang: 'en' });
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeTruthy();
  });

  it('closes by Escape, the backdrop and the close button', async () => {
    await open();
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    fireEvent.click(screen.getByRole('button', { name: 'Schliessen' }));
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
