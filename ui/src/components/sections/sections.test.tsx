// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LogoProfile, Preset, QualityReport } from '../../core/types';
import { historyEntries, undo } from '../../history/undo';
import { DEFAULT_CONFIG, imageSettingsOf } from '../../settings/jobSettings';
import { useFilmstripStore } from '../../stores/filmstripStore';
import { settle } from '../../testing/fakeCore';
import { calibrationProfile, resetStores } from '../../testing/stores';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useJobStore } from '../../stores/jobStore';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { usePreviewStore } from '../../stores/previewStore';
import { loadPresets } from '../../actions/presets';
import { EdgeLabelSection, toggleField } from './EdgeLabelSection';
import { LogoSection } from './LogoSection';
import { MarkersSection } from './MarkersSection';
import { PresetsSection } from './PresetsSection';
import { QualitySection } from './QualitySection';
import { SizeSection } from './SizeSection';
import { WrapSection } from './WrapSection';

const settings = () => useJobStore.getState().settings;
const config = () => settings().config;

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Types into a field as a user does: focus, text, then leave it. */
function type(field: HTMLElement, text: string) {
  fireEvent.focus(field);
  field.focus();
  fireEvent.change(field, { target: { value: text } });
  fireEvent.blur(field);
  field.blur();
}

describe('size section', () => {
  beforeEach(() => {
    resetStores({ check_quality: {}, save_settings: null });
  });

  // unit, field, typed, stored field, stored mm, shown afterwards
  it.each([
    ['imperial', 'size-frame-depth', '1', 'frameDepthMm', 25, '0.98'],
    ['metric', 'size-width', '20', 'widthMm', 50, '50'],
    ['metric', 'size-width', '5000', 'widthMm', 3000, '3000'],
    ['imperial', 'size-width', '3000', 'widthMm', 3000, '118.11'],
    ['metric', 'size-overlap', '2,5', 'overlapMm', 2.5, '2.5'],
    ['imperial', 'size-back-margin', '1', 'backMarginMm', 25, '0.98'],
    ['imperial', 'size-frame-depth', '4', 'frameDepthMm', 102, '4.02'],
    ['imperial', 'size-back-margin', '9', 'backMarginMm', 51, '2.01'],
  ] as const)('%s: %s typed %j stores %s = %f and shows %s', (units, testId, typed, key, mm, shown) => {
    usePreferencesStore.getState().setUnits(units);
    render(<SizeSection multiPanel={false} />);
    const field = screen.getByTestId(testId) as HTMLInputElement;
    type(field, typed);
    expect(config()[key]).toBe(mm);
    expect(field.value).toBe(shown);
  });

  it('text that is no number changes nothing; Enter commits', () => {
    render(<SizeSection multiPanel={false} />);
    const field = screen.getByTestId('size-height') as HTMLInputElement;
    type(field, 'abc');
    expect(config().heightMm).toBe(400);
    expect(historyEntries().undo).toEqual([]);
    fireEvent.focus(field);
    field.focus();
    fireEvent.change(field, { target: { value: '500' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(config().heightMm).toBe(500);
  });

  it('a field that holds the focus but was not typed in takes an undo and gives nothing back on leaving', () => {
    render(<SizeSection multiPanel={false} />);
    const field = screen.getByTestId('size-width') as HTMLInputElement;
    type(field, '700');
    fireEvent.focus(field);
    field.focus();
    act(() => undo());
    expect(field.value).toBe('600');
    fireEvent.blur(field);
    field.blur();
    expect(config().widthMm).toBe(600);
    expect(historyEntries().redo).toHaveLength(1);
  });

  it('a change without focus (the spinner) commits at once', () => {
    render(<SizeSection multiPanel={false} />);
    fireEvent.change(screen.getByTestId('size-frame-depth'), { target: { value: '38' } });
    expect(config().frameDepthMm).toBe(38);
  });

  it('a standard size keeps the orientation of the canvas', () => {
    useJobStore.getState().changeCanvas({ widthMm: 300, heightMm: 500 });
    render(<SizeSection multiPanel={false} />);
    const list = screen.getByLabelText('Vorlage') as HTMLSelectElement;
    expect(list.options[0].textContent).toBe('— Benutzerdefiniert —');
    fireEvent.change(list, { target: { value: '400x300' } });
    expect(config()).toMatchObject({ widthMm: 300, heightMm: 400 });
    expect(list.options[0].textContent).toBe('— Standardgrössen —');
  });

  it('the orientation switch turns the canvas; a square one disables it', () => {
    const { rerender } = render(<SizeSection multiPanel={false} />);
    fireEvent.click(screen.getByText('Hochformat'));
    expect(config()).toMatchObject({ widthMm: 400, heightMm: 600 });
    act(() => useJobStore.getState().changeCanvas({ widthMm: 500, heightMm: 500 }));
    rerender(<SizeSection multiPanel={false} />);
    const buttons = within(screen.getByRole('group')).getAllByRole('button') as HTMLButtonElement[];
    expect(buttons.map((b) => b.disabled)).toEqual([true, true]);
  });

  it('shows the image with overlap, the printed and the total size in the unit', () => {
    usePreferencesStore.getState().setUnits('metric');
    render(<SizeSection multiPanel={false} />);
    const text = screen.getByTestId('size-dimensions').textContent;
    expect(text).toContain('606 × 406 mm');
    expect(text).toContain('650 × 450 mm');
    expect(text).toContain('700 × 500 mm');
  });

  it('in multi-panel mode shows only the frame, overlap and back margin', () => {
    render(<SizeSection multiPanel />);
    expect(screen.queryByTestId('size-width')).toBeNull();
    expect(screen.getByTestId('size-frame-depth')).toBeTruthy();
  });
});

describe('quality section', () => {
  it.each([
    [1, '100%'],
    [0.5, '50% (Verkleinerung)'],
    [1.26, '126% (Vergrößerung)'],
  ])('a scale factor of %f reads %s', (scaleFactor, text) => {
    resetStores();
    usePreviewStore.getState().change({
      qualityReport: {
        effectiveDpi: 180,
        actualExportDpi: 150,
        rating: 'green',
        targetWidthPx: 7087,
        targetHeightPx: 4724,
        scaleFactor,
        maxWidthAt150dpiMm: 1016,
        maxHeightAt150dpiMm: 677,
        warnings: ['Low resolution'],
      },
    });
    render(<QualitySection collage={false} />);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByTestId('quality-dpi').textContent).toBe('150 DPIOptimale Qualität');
    expect(screen.getByText('102 × 68 cm')).toBeTruthy();
    expect(screen.getByText('! Low resolution')).toBeTruthy();
  });

  // Where the press lands, and whether the notes wait for its release.
  it.each([
    ['a wrap button below the notes', 'Stretch', true],
    ['the width field above them', 'width', false],
    ['the export panel beside the scrolling settings', 'Export', false],
  ])('a report arriving during a press on %s waits for the release: %s', async (_where, name, held) => {
    resetStores();
    const report = (warnings: string[]): QualityReport => ({
      effectiveDpi: 99,
      actualExportDpi: 99,
      rating: 'red',
      targetWidthPx: 1205,
      targetHeightPx: 803,
      scaleFactor: 1,
      maxWidthAt150dpiMm: 197,
      maxHeightAt150dpiMm: 129,
      warnings,
    });
    usePreviewStore.getState().change({ qualityReport: report(['Too low']) });
    render(
      <>
        <div style={{ overflowY: 'auto' }}>
          <input aria-label="width" />
          <QualitySection collage={false} />
          <button>Stretch</button>
        </div>
        <button>Export</button>
      </>,
    );
    const target = screen.queryByRole('button', { name }) ?? screen.getByLabelText(name);
    const shown = () => screen.queryAllByTestId('quality-warning').map((w) => w.textContent);

    fireEvent.pointerDown(target);
    act(() => usePreviewStore.getState().change({ qualityReport: report(['Enlarged', 'Too low']) }));
    expect(shown()).toEqual(held ? ['! Too low'] : ['! Enlarged', '! Too low']);
    fireEvent.pointerUp(target);
    await act(() => new Promise((resolve) => setTimeout(resolve)));
    expect(shown()).toEqual(['! Enlarged', '! Too low']);
  });

  it('without a report asks for an image', () => {
    resetStores();
    render(<QualitySection collage={false} />);
    expect(screen.getByText('Bild laden, um Qualität zu prüfen.')).toBeTruthy();
  });
});

describe('wrap section', () => {
  beforeEach(() => resetStores({ check_quality: {}, save_settings: null }));

  it('a solid border starts white, takes a swatch, and the feather belongs to the mirror', () => {
    const { rerender } = render(<WrapSection collage={false} />);
    expect(screen.getByText('Übergang (Feather)')).toBeTruthy();
    fireEvent.click(screen.getByText('Farbrand'));
    expect(config().wrapMethod).toEqual({ type: 'solidColor', color: '#ffffff' });
    rerender(<WrapSection collage={false} />);
    expect(screen.queryByText('Übergang (Feather)')).toBeNull();
    fireEvent.click(screen.getByLabelText('#1a1a1a'));
    expect(config().wrapMethod).toEqual({ type: 'solidColor', color: '#1a1a1a' });
    fireEvent.click(screen.getByText('Bild-Wrap'));
    expect(screen.getByText(/Das Bild wird grösser skaliert/)).toBeTruthy();
  });

  it('a drag of the feather slider is one undo step', () => {
    render(<WrapSection collage={false} />);
    const slider = screen.getByLabelText('Übergang (Feather)');
    vi.spyOn(Date, 'now').mockImplementation(() => 1_000_000 + Math.random() * 10_000_000);
    fireEvent.pointerDown(slider);
    for (const v of ['4', '5', '6', '7']) fireEvent.change(slider, { target: { value: v } });
    fireEvent.pointerUp(window);
    expect(settings().feather).toBe(7);
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['setFeather']);
  });
});

describe('markers section', () => {
  it('names why the print-direction marker is on for an anisotropic calibration', () => {
    resetStores({ save_settings: null });
    useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile({ factorLength: 1.01 })]);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    render(<MarkersSection />);
    expect((screen.getByLabelText('Druckrichtungs-Marker') as HTMLInputElement).checked).toBe(true);
    expect(screen.getByText(/Die aktive Kalibrierung ist richtungsabhängig/)).toBeTruthy();
  });

  it('hanging points show checked when unset; the staple spacing only with staple marks', () => {
    resetStores({ save_settings: null });
    const { rerender } = render(<MarkersSection />);
    expect((screen.getByLabelText('Aufhängepunkte') as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText('Bildlinie') as HTMLInputElement).checked).toBe(false);
    expect(screen.getByText('Nur nötig bei richtungsabhängiger Kalibrierung.')).toBeTruthy();
    expect(screen.getByLabelText('Tackerabstand')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Tackermarkierungen'));
    rerender(<MarkersSection />);
    expect(screen.queryByLabelText('Tackerabstand')).toBeNull();
    expect(historyEntries().undo.map((e) => e.label)).toEqual(['setMarkerConfig']);
  });
});

describe('edge label section', () => {
  const label = () => settings().edgeLabelConfig;

  it.each([
    ['ticking a field appends it and switches the label on', [], 'date', true, ['date'], true],
    ['unticking the last field switches it off', ['date'], 'date', false, [], false],
    [
      'ticking keeps the order of ticking',
      ['format', 'fileName'],
      'dpiInfo',
      true,
      ['format', 'fileName', 'dpiInfo'],
      true,
    ],
  ] as const)('%s', (_name, fields, field, on, expected, enabled) => {
    resetStores();
    const next = toggleField({ ...label(), fields: [...fields], enabled: fields.length > 0 }, field, on);
    expect(next).toMatchObject({ fields: expected, enabled });
  });

  it('shows the text fields of the ticked fields and the alignment in the label’s direction', () => {
    resetStores({ save_settings: null });
    const { rerender } = render(<EdgeLabelSection multiPanel={false} />);
    expect(screen.queryByText('Wandskizze')).toBeNull();
    fireEvent.click(screen.getByLabelText('Eigener Text'));
    rerender(<EdgeLabelSection multiPanel={false} />);
    fireEvent.change(screen.getByPlaceholderText('z.B. Auftragsnummer'), { target: { value: 'A-17' } });
    expect(label()).toMatchObject({ enabled: true, customText: 'A-17' });
    fireEvent.change(screen.getByLabelText('Position'), { target: { value: 'left' } });
    rerender(<EdgeLabelSection multiPanel />);
    const alignment = screen.getByLabelText('Ausrichtung') as HTMLSelectElement;
    expect([...alignment.options].map((o) => o.textContent)).toEqual(['Oben', 'Mitte', 'Unten']);
    expect(screen.getByText('Wandskizze')).toBeTruthy();
  });
});

describe('presets section', () => {
  const builtIn: Preset = {
    id: 'builtin-a',
    name: 'Galerie',
    description: null,
    ...DEFAULT_CONFIG,
    feather: 3,
    isBuiltIn: true,
  };
  const mine: Preset = { ...builtIn, id: 'user-1', name: 'Mine', description: 'Client A', isBuiltIn: false };

  it('groups the presets; without user presets there is no user group', async () => {
    resetStores({ list_presets: [builtIn] });
    await loadPresets();
    render(<PresetsSection />);
    const list = screen.getByLabelText('Voreinstellung');
    expect([...list.querySelectorAll('optgroup')].map((g) => g.label)).toEqual(['Mitgeliefert']);
  });

  it('a built-in preset offers neither update nor delete', async () => {
    resetStores({ list_presets: [builtIn, mine], check_quality: {}, save_settings: null });
    await loadPresets();
    render(<PresetsSection />);
    fireEvent.change(screen.getByLabelText('Voreinstellung'), { target: { value: 'builtin-a' } });
    expect(screen.queryByText('Aktualisieren')).toBeNull();
    expect(screen.queryByText('Löschen')).toBeNull();
  });

  it('update is offered once the settings differ, and stores them after a confirmation', async () => {
    const fake = resetStores({
      list_presets: [builtIn, mine],
      check_quality: {},
      save_settings: null,
      save_preset: null,
      delete_preset: null,
    });
    await loadPresets();
    render(<PresetsSection />);
    fireEvent.change(screen.getByLabelText('Voreinstellung'), { target: { value: 'user-1' } });
    expect(screen.getByText('Client A')).toBeTruthy();
    const update = screen.getByText('Aktualisieren') as HTMLButtonElement;
    expect(update.disabled).toBe(true);
    expect(update.title).toBe('Keine Änderungen');
    act(() => useJobStore.getState().changeCanvas({ overlapMm: 5 }));
    expect(update.disabled).toBe(false);
    fireEvent.click(update);
    const dialog = screen.getByRole('dialog', { name: 'Voreinstellung aktualisieren?' });
    expect(dialog.textContent).toContain('"Mine" – Mit den aktuellen Einstellungen überschreiben?');
    await act(async () => fireEvent.click(within(dialog).getByText('Aktualisieren')));
    await act(() => settle());
    expect(fake.callsOf('save_preset')[0].preset).toMatchObject({ name: 'Mine', overlapMm: 5 });
    expect(fake.callsOf('delete_preset')).toEqual([{ presetId: 'user-1' }]);
  });

  it('delete asks first; cancelling keeps the preset', async () => {
    const fake = resetStores({ list_presets: [mine], check_quality: {}, save_settings: null, delete_preset: null });
    await loadPresets();
    render(<PresetsSection />);
    fireEvent.change(screen.getByLabelText('Voreinstellung'), { target: { value: 'user-1' } });
    fireEvent.click(screen.getByText('Löschen'));
    fireEvent.click(screen.getByText('Abbrechen'));
    expect(fake.callsOf('delete_preset')).toEqual([]);
    fireEvent.click(screen.getByText('Löschen'));
    const dialog = screen.getByRole('dialog', { name: 'Voreinstellung löschen?' });
    await act(async () => fireEvent.click(within(dialog).getByText('Löschen')));
    expect(fake.callsOf('delete_preset')).toEqual([{ presetId: 'user-1' }]);
  });

  it('a name of only spaces cannot be saved; a name is saved trimmed and the form closes', async () => {
    const fake = resetStores({ list_presets: [], save_preset: null });
    render(<PresetsSection />);
    fireEvent.click(screen.getByText('Speichern'));
    const name = screen.getByPlaceholderText('Meine Voreinstellung');
    expect(document.activeElement).toBe(name);
    fireEvent.change(name, { target: { value: '   ' } });
    expect((screen.getByText('Voreinstellung speichern') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(name, { target: { value: '  Gallery ' } });
    fireEvent.change(screen.getByPlaceholderText('z.B. Für Kunde A'), { target: { value: ' A ' } });
    await act(async () => fireEvent.submit(name.closest('form')!));
    await act(() => settle());
    expect(fake.callsOf('save_preset')[0].preset).toMatchObject({ name: 'Gallery', description: 'A' });
    expect(screen.queryByPlaceholderText('Meine Voreinstellung')).toBeNull();
  });

  it('a second submit while saving stores nothing more; a failed save keeps the form and the name', async () => {
    const fake = resetStores({ list_presets: [] });
    const saves = fake.hold('save_preset');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<PresetsSection />);
    fireEvent.click(screen.getByText('Speichern'));
    const name = screen.getByPlaceholderText('Meine Voreinstellung') as HTMLInputElement;
    fireEvent.change(name, { target: { value: 'Gallery' } });
    await act(async () => fireEvent.submit(name.closest('form')!));
    await act(async () => fireEvent.submit(name.closest('form')!));
    expect(saves).toHaveLength(1);
    await act(async () => {
      saves[0].reject('disk full');
      await settle();
    });
    expect(name.value).toBe('Gallery');
    expect(screen.getByPlaceholderText('Meine Voreinstellung')).toBe(name);
  });
});

describe('logo section', () => {
  const logo: LogoProfile = {
    id: 'l1',
    name: 'Studio',
    filePath: '/logos/l1.png',
    thumbnailDataUrl: 'data:l',
    position: 'bottomCenter',
    sizePercent: 20,
    opacity: 80,
    marginMm: 5,
  };

  it('a slider stores the logo once, when it is let go', async () => {
    const stored = [logo];
    const fake = resetStores({
      list_logos: () => stored,
      update_logo: ({ profile }: Record<string, unknown>) => void (stored[0] = profile as LogoProfile),
      save_settings: null,
      check_quality: {},
    });
    useJobStore.getState().change({ selectedLogoProfile: logo });
    render(<LogoSection />);
    await act(() => settle());
    const size = screen.getByLabelText('Grösse');
    for (const v of ['30', '40', '55']) fireEvent.change(size, { target: { value: v } });
    expect(screen.getByText('55%')).toBeTruthy();
    expect(fake.callsOf('update_logo')).toEqual([]);
    await act(async () => fireEvent.pointerUp(size));
    expect(fake.callsOf('update_logo')).toEqual([{ profile: { ...logo, sizePercent: 55 } }]);
    expect(settings().selectedLogoProfile?.sizePercent).toBe(55);
  });

  it('a logo changed or deleted is changed or let go for every image of the strip', async () => {
    const other: LogoProfile = { ...logo, id: 'l2', name: 'Other' };
    const stored = [logo, other];
    resetStores({
      list_logos: () => stored,
      update_logo: ({ profile }: Record<string, unknown>) => void (stored[0] = profile as LogoProfile),
      delete_logo: () => void stored.pop(),
      save_settings: null,
      check_quality: {},
    });
    const entry = (id: string, selectedLogoProfile: LogoProfile | null) => ({
      id,
      path: `/p/${id}.jpg`,
      fileName: `${id}.jpg`,
      thumbnailUrl: null,
      sourcePreviewUrl: null,
      info: null,
      settings: { ...imageSettingsOf(settings()), selectedLogoProfile },
    });
    useFilmstripStore.setState({ images: [entry('a', logo), entry('b', logo), entry('c', other)], activeImageId: 'a' });
    useJobStore.getState().change({ selectedLogoProfile: logo });
    render(<LogoSection />);
    await act(() => settle());
    fireEvent.change(screen.getByLabelText('Grösse'), { target: { value: '55' } });
    await act(async () => fireEvent.pointerUp(screen.getByLabelText('Grösse')));
    await act(async () => fireEvent.click(screen.getByLabelText('Other ×')));
    await act(() => settle());
    const logos = useFilmstripStore.getState().images.map((i) => i.settings.selectedLogoProfile);
    expect(logos).toEqual([expect.anything(), { ...logo, sizePercent: 55 }, null]);
    expect(settings().selectedLogoProfile).toEqual({ ...logo, sizePercent: 55 });
  });

  it('a chosen logo no longer stored is dropped; without logos it says how to add one', async () => {
    resetStores({ list_logos: [], save_settings: null });
    useJobStore.getState().change({ selectedLogoProfile: logo });
    render(<LogoSection />);
    await act(() => settle());
    expect(settings().selectedLogoProfile).toBeNull();
    expect(screen.getByText(/Kein Logo ausgewählt/)).toBeTruthy();
  });

  it('adds a logo from a file under its name without extension and chooses it', async () => {
    const stored: LogoProfile[] = [];
    const fake = resetStores({
      list_logos: () => stored,
      upload_logo: () => (stored.push(logo), logo),
      save_settings: null,
    });
    fake.dialogAnswers.push('/home/u/Studio Logo.final.png');
    render(<LogoSection />);
    await act(async () => fireEvent.click(screen.getByText('+ Logo hinzufügen')));
    await act(() => settle());
    expect(fake.callsOf('upload_logo')).toEqual([
      { sourcePath: '/home/u/Studio Logo.final.png', name: 'Studio Logo.final' },
    ]);
    expect(settings().selectedLogoProfile?.id).toBe('l1');
  });

  it('a click chooses a logo and a second click lets it go; x deletes it', async () => {
    const fake = resetStores({ list_logos: [logo], delete_logo: null, save_settings: null });
    render(<LogoSection />);
    await act(() => settle());
    const row = () => screen.getByRole('button', { name: 'Studio' });
    fireEvent.click(row());
    expect(settings().selectedLogoProfile?.id).toBe('l1');
    expect(row().getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(row());
    expect(settings().selectedLogoProfile).toBeNull();
    await act(async () => fireEvent.click(screen.getByLabelText('Studio ×')));
    expect(fake.callsOf('delete_logo')).toEqual([{ logoId: 'l1' }]);
  });
});

describe('length field steps', () => {
  it.each([
    ['metric', 'size-overlap', 'ArrowUp', 'overlapMm', 3.5],
    ['metric', 'size-frame-depth', 'ArrowDown', 'frameDepthMm', 24],
    ['imperial', 'size-frame-depth', 'ArrowUp', 'frameDepthMm', 32],
  ] as const)('%s: %s %s stores %s = %f at once', (units, testId, key, field, mm) => {
    resetStores({ check_quality: {}, save_settings: null });
    usePreferencesStore.getState().setUnits(units);
    render(<SizeSection multiPanel={false} />);
    const input = screen.getByTestId(testId);
    fireEvent.focus(input);
    input.focus();
    fireEvent.keyDown(input, { key });
    expect(config()[field]).toBe(mm);
  });
});
