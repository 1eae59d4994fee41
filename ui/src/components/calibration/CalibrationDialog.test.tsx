import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalibrationProfile } from '../../core/types';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { type FakeCore, settle } from '../../testing/fakeCore';
import { resetStores } from '../../testing/stores';
import { SettingsDialog } from '../SettingsDialog';
import { CalibrationDialog } from './CalibrationDialog';
import { WIZARD_STORAGE_KEY } from './wizardState';

const stored = (overrides: Partial<CalibrationProfile> = {}): CalibrationProfile => ({
  id: 'cal-1',
  name: 'Baumwolle',
  factorLength: 500 / 495,
  factorWidth: 1,
  testWidthMm: 500,
  testLengthMm: 500,
  defaultOrientation: null,
  rollWidthMm: 1118,
  notes: 'matt',
  createdAt: '2026-01-02',
  ...overrides,
});

let fake: FakeCore;
let profiles: CalibrationProfile[];
const onClose = vi.fn();

beforeEach(() => {
  localStorage.clear();
  profiles = [];
  fake = resetStores({
    list_calibration_profiles: () => profiles,
    save_calibration_profile: ({ profile }: Record<string, unknown>) => {
      const p = { ...(profile as CalibrationProfile) };
      if (p.id === '') p.id = 'cal-new';
      profiles = [...profiles.filter((q) => q.id !== p.id), p];
      return p;
    },
    delete_calibration_profile: ({ id }: Record<string, unknown>) => {
      profiles = profiles.filter((p) => p.id !== id);
      return null;
    },
    export_calibration_pattern: null,
    save_settings: null,
  });
  onClose.mockReset();
});
// Each test walks the dialog click by click; on a loaded machine that takes seconds.
const JOURNEY = { timeout: 20_000 };

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function open() {
  render(<CalibrationDialog onClose={onClose} />);
  await act(() => settle());
}
const click = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await act(() => settle());
};
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
/** Answers the page's confirmation dialog, which names its question and its two buttons. */
async function answer(question: string, choice: string) {
  const dialog = screen.getByText(question).closest('[role=dialog]') as HTMLElement;
  fireEvent.click(within(dialog).getByRole('button', { name: choice }));
  await act(() => settle());
}

describe('the wizard', JOURNEY, () => {
  it('exports the pattern through the save dialog and saves the measured factors as the active profile', async () => {
    await open();
    await click('+ Neues Profil');
    await click('80 × 40 cm (Länge × Breite)');
    await click('Sparmodus');
    await click('Weiter');

    fake.dialogAnswers.push('/prints/cal.jpg');
    await click('Testbild speichern…');
    expect(fake.dialogCalls).toEqual([
      {
        title: 'Testbild speichern',
        defaultPath: 'calibration-800x400-sparse.jpg',
        filters: [{ name: 'JPEG', extensions: ['jpg', 'jpeg'] }],
      },
    ]);
    expect(fake.callsOf('export_calibration_pattern')).toEqual([
      { widthMm: 400, heightMm: 800, variant: 'sparse', lang: 'de', unit: 'metric', outputPath: '/prints/cal.jpg' },
    ]);
    await click('Weiter');
    await click('Weiter');

    expect(button('Profil speichern').disabled).toBe(true);
    type('calibration-measured-length', '792');
    expect(button('Profil speichern').disabled).toBe(true);
    type('calibration-measured-width', '396');
    expect(screen.getByTestId('calibration-computed-factors').textContent).toBe(
      'Berechnete Korrekturfaktoren: Kalibrierung aktiv: Länge +1.01 % · Breite +1.01 % (Datei wird entsprechend grösser exportiert)',
    );
    type('calibration-roll-width', '199.6');
    expect(screen.getByText('Wert zwischen 200 und 2500 mm erwartet.')).toBeTruthy();
    await click('Profil speichern');

    expect(fake.callsOf('save_calibration_profile')).toEqual([
      {
        profile: {
          id: '',
          name: '800 × 400 mm',
          factorLength: 800 / 792,
          factorWidth: 400 / 396,
          testWidthMm: 400,
          testLengthMm: 800,
          defaultOrientation: null,
          rollWidthMm: 200,
          notes: '',
          createdAt: '',
        },
      },
    ]);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBe('cal-new');
    expect(localStorage.getItem(WIZARD_STORAGE_KEY)).toBeNull();
    // Back in the list, the new profile is the active one.
    expect(screen.getByRole('button', { name: /800 × 400 mm ✓/ })).toBeTruthy();
  });

  it.each([
    ['zero', '0'],
    ['negative', '-500'],
    ['a missing digit', '49.5'],
  ])('refuses a measured value that is %s', async (_name, typed) => {
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 4, measuredWidth: '500' }));
    await open();
    await click('Fortsetzen');
    type('calibration-measured-length', typed);
    expect(button('Profil speichern').disabled).toBe(true);
    expect(screen.getByRole('alert').textContent).toBe('Wert zwischen 250 und 1000 mm erwartet.');
    type('calibration-measured-length', '495');
    expect(button('Profil speichern').disabled).toBe(false);
  });

  it('works in inches: nominal sizes, measured values and the pattern unit', async () => {
    usePreferencesStore.setState({ units: 'imperial' });
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 4 }));
    await open();
    await click('Fortsetzen');
    expect(
      screen.getByText('Soll-Mass: 20 × 20 in (Länge × Breite). Tragen Sie hier die tatsächlich gemessenen Werte ein.'),
    );
    type('calibration-measured-length', '19.8');
    type('calibration-measured-width', '20');
    type('calibration-roll-width', '44');
    await click('Profil speichern');
    const [{ profile }] = fake.callsOf('save_calibration_profile') as { profile: CalibrationProfile }[];
    expect(profile.factorLength).toBe(508 / (19.8 * 25.4));
    expect(profile.factorWidth).toBe(508 / 508);
    expect(profile.rollWidthMm).toBe(1118);
    expect(profile.name).toBe('508 × 508 mm');
  });

  it('shows a failed export under its button and does nothing when the dialog is cancelled', async () => {
    fake.on('export_calibration_pattern', () => {
      throw 'Failed to save pattern: Permission denied (os error 13)';
    });
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 2 }));
    await open();
    await click('Fortsetzen');
    await click('Testbild speichern…');
    expect(fake.callsOf('export_calibration_pattern')).toEqual([]);
    fake.dialogAnswers.push('/ro/cal.jpg');
    await click('Testbild speichern…');
    expect(screen.getByRole('alert').textContent).toBe('Failed to save pattern: Permission denied (os error 13)');
  });

  it('continues later from where it was, and a discarded wizard starts afresh', async () => {
    await open();
    await click('+ Neues Profil');
    await click('80 × 80 cm');
    await click('Weiter');
    await click('Weiter');
    await click('Später fortsetzen');
    expect(JSON.parse(localStorage.getItem(WIZARD_STORAGE_KEY) ?? '')).toMatchObject({ step: 3, sizeIdx: 2 });
    expect(screen.getByTestId('calibration-resume-banner').textContent).toContain(
      'Kalibrierung in Arbeit (Schritt 3/4) – fortsetzen?',
    );

    await click('Fortsetzen');
    expect(screen.getByText('Schritt 3 – Drucken & Trocknen')).toBeTruthy();
    await click('Zurück');
    await click('Zurück');
    expect(button('80 × 80 cm').getAttribute('aria-pressed')).toBe('true');
    // Cancelling a resumed wizard asks first: kept when the question is cancelled, then forgotten.
    await click('Abbrechen');
    await answer('Aktuellen Kalibrierungsfortschritt verwerfen?', 'Abbrechen');
    expect(screen.getByText('Schritt 1 – Profil & Testgrösse')).toBeTruthy();
    expect(localStorage.getItem(WIZARD_STORAGE_KEY)).not.toBeNull();
    await click('Abbrechen');
    await answer('Aktuellen Kalibrierungsfortschritt verwerfen?', 'Verwerfen');
    expect(localStorage.getItem(WIZARD_STORAGE_KEY)).toBeNull();
    expect(screen.queryByTestId('calibration-resume-banner')).toBeNull();
    expect(screen.getByText('+ Neues Profil')).toBeTruthy();

    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 2, sizeIdx: 0 }));
    cleanup();
    await open();
    await click('Verwerfen');
    await answer('Aktuellen Kalibrierungsfortschritt verwerfen?', 'Verwerfen');
    expect(localStorage.getItem(WIZARD_STORAGE_KEY)).toBeNull();
    await click('+ Neues Profil');
    expect(button('50 × 50 cm').getAttribute('aria-pressed')).toBe('true');
  });

  it('asks without the web view: Escape or the backdrop answer the question and keep the manager open', async () => {
    const confirm = vi.spyOn(window, 'confirm');
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 3 }));
    await open();
    await click('Verwerfen');
    const question = () => screen.queryByText('Aktuellen Kalibrierungsfortschritt verwerfen?');
    expect(question()).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    await act(() => settle());
    expect(question()).toBeNull();
    await click('Verwerfen');
    fireEvent.mouseDown(question()!.closest('[role=dialog]')!.parentElement!);
    await act(() => settle());
    expect(question()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByTestId('calibration-resume-banner')).toBeTruthy();
    expect(localStorage.getItem(WIZARD_STORAGE_KEY)).not.toBeNull();
    expect(confirm).not.toHaveBeenCalled();
  });

  it('closes from the backdrop only in the list, and on Escape keeps the stored wizard as it was', async () => {
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 2 }));
    await open();
    await click('Fortsetzen');
    await click('Weiter');
    fireEvent.mouseDown(screen.getByTestId('calibration-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(JSON.parse(localStorage.getItem(WIZARD_STORAGE_KEY) ?? '').step).toBe(2);
  });
});

describe('the list', JOURNEY, () => {
  it('shows each profile with its factors and notes, and chooses the active one', async () => {
    profiles = [stored(), stored({ id: 'cal-2', name: 'Leinen', factorLength: 1.0125, notes: '' })];
    usePreferencesStore.setState({ activeCalibrationProfileId: 'cal-2' });
    await open();
    expect(button(/Leinen ✓/).textContent).toContain('Länge +1.25 % · Breite +0.00 %');
    expect(button(/Baumwolle/).textContent).toContain(
      'Länge +1.01 % · Breite +0.00 % (Datei wird entsprechend grösser exportiert) · matt',
    );
    await click(/Baumwolle/);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBe('cal-1');
    await click(/Keine Kompensation/);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBeNull();
    expect(button(/Keine Kompensation ✓/)).toBeTruthy();
  });

  it('deletes after the confirmation, clearing the active choice when it was active', async () => {
    profiles = [stored()];
    usePreferencesStore.setState({ activeCalibrationProfileId: 'cal-1' });
    await open();
    await click('Löschen');
    await answer('Profil «Baumwolle» löschen?', 'Abbrechen');
    expect(fake.callsOf('delete_calibration_profile')).toEqual([]);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBe('cal-1');
    await click('Löschen');
    await answer('Profil «Baumwolle» löschen?', 'Löschen');
    expect(fake.callsOf('delete_calibration_profile')).toEqual([{ id: 'cal-1' }]);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBeNull();
    expect(screen.queryByRole('button', { name: /Baumwolle/ })).toBeNull();
  });
});

describe('the edit view', JOURNEY, () => {
  it('shows the measured sizes of the stored factors and keeps them exactly when only the name changes', async () => {
    const factor = 500 / 497.3;
    profiles = [stored({ factorLength: factor })];
    await open();
    await click('Bearbeiten');
    expect((screen.getByTestId('calibration-edit-measured-length') as HTMLInputElement).value).toBe('497.30');
    expect((screen.getByTestId('calibration-edit-factor-length') as HTMLInputElement).value).toBe(factor.toFixed(4));
    expect((screen.getByTestId('calibration-roll-width') as HTMLInputElement).value).toBe('1118');
    type('calibration-edit-name', '  Baumwolle matt  ');
    await click('90° gedreht');
    await click('Speichern');
    expect(fake.callsOf('save_calibration_profile')).toEqual([
      {
        profile: stored({ factorLength: factor, name: 'Baumwolle matt', defaultOrientation: 'crosswise' }),
      },
    ]);
  });

  it('takes a typed factor back into the measured size, and drops an emptied roll width', async () => {
    profiles = [stored({ name: 'Alt' })];
    await open();
    await click('Bearbeiten');
    type('calibration-edit-factor-width', '1.02');
    expect((screen.getByTestId('calibration-edit-measured-width') as HTMLInputElement).value).toBe('490.20');
    type('calibration-edit-name', '   ');
    type('calibration-roll-width', '');
    type('calibration-edit-measured-length', '0');
    expect(button('Speichern').disabled).toBe(true);
    type('calibration-edit-measured-length', '500');
    await click('Speichern');
    const [{ profile }] = fake.callsOf('save_calibration_profile') as { profile: CalibrationProfile }[];
    expect(profile.name).toBe('Alt');
    expect(profile.factorLength).toBe(1);
    expect(profile.factorWidth).toBe(500 / 490.2);
    expect('rollWidthMm' in profile).toBe(false);
    expect([profile.id, profile.createdAt, profile.testLengthMm]).toEqual(['cal-1', '2026-01-02', 500]);
  });
});

describe('factor texts', JOURNEY, () => {
  // name, stored factor, the measured size of a 500 mm side that gives it, its percentage
  const FACTORS: [string, number, string, string][] = [
    ['growing', 500 / 495, '495', '+1.01'],
    ['shrinking', 500 / 505, '505', '-0.99'],
    ['unchanged', 1, '500', '+0.00'],
  ];
  const hint = (length: string, width: string) =>
    `Kalibrierung aktiv: Länge ${length} % · Breite ${width} % (Datei wird entsprechend grösser exportiert)`;

  it.each(FACTORS)(
    'a %s factor carries its own sign in the list and the edit view',
    async (_, factor, _typed, shown) => {
      profiles = [stored({ factorLength: factor, notes: '' })];
      await open();
      expect(button(/Baumwolle/).textContent).toBe(`Baumwolle${hint(shown, '+0.00')}`);
      await click('Bearbeiten');
      expect(screen.getByTestId('calibration-edit-factors').textContent).toBe(hint(shown, '+0.00'));
    },
  );

  it.each(FACTORS)('a %s factor carries its own sign in the wizard', async (_, _factor, typed, shown) => {
    localStorage.setItem(WIZARD_STORAGE_KEY, JSON.stringify({ step: 4, measuredLength: '500', measuredWidth: typed }));
    await open();
    await click('Fortsetzen');
    expect(screen.getByTestId('calibration-computed-factors').textContent).toBe(
      `Berechnete Korrekturfaktoren: ${hint('+0.00', shown)}`,
    );
  });
});

describe('the edit view in inches', JOURNEY, () => {
  it('keeps an untouched roll width to the millimetre and takes a typed one', async () => {
    usePreferencesStore.setState({ units: 'imperial' });
    // 1000 mm shows as 39.4 in, which reads back as 1000.76 mm.
    profiles = [stored({ rollWidthMm: 1000 })];
    await open();
    await click('Bearbeiten');
    expect((screen.getByTestId('calibration-roll-width') as HTMLInputElement).value).toBe('39.4');
    type('calibration-edit-name', 'Baumwolle neu');
    await click('Speichern');
    await click('Bearbeiten');
    type('calibration-roll-width', '39.5');
    await click('Speichern');
    const saved = (fake.callsOf('save_calibration_profile') as { profile: CalibrationProfile }[]).map(({ profile }) => [
      profile.name,
      profile.rollWidthMm,
    ]);
    expect(saved).toEqual([
      ['Baumwolle neu', 1000],
      ['Baumwolle neu', 1003],
    ]);
  });
});

describe('from the settings dialog', JOURNEY, () => {
  it('opens with "Verwalten…"; Escape closes the manager first, then the settings', async () => {
    const closeSettings = vi.fn();
    render(<SettingsDialog open onClose={closeSettings} />);
    await act(() => settle());
    await click('Verwalten…');
    expect(screen.getByRole('dialog', { name: 'Materialkalibrierung' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Materialkalibrierung' })).toBeNull();
    expect(closeSettings).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(closeSettings).toHaveBeenCalledTimes(1);
  });
});
