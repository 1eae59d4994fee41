import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalibrationProfile, CanvasExportResult } from '../core/types';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useExportStore } from '../stores/exportStore';
import { useFilmstripStore, type FilmstripImage } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { settle, type FakeCore } from '../testing/fakeCore';
import { calibrationProfile, imageInfo, resetStores, showImage } from '../testing/stores';
import { ExportHost } from './ExportHost';
import { ExportPanel } from './ExportPanel';
import { imageSettingsOf } from '../settings/jobSettings';
import type { AppMode } from '../core/types';

const RESULT = {
  main: { outputPath: '/out/a.jpg', widthPx: 7795, heightPx: 5433, fileSizeBytes: 2_621_440, format: 'JPEG' },
  backside: {
    outputPath: '/out/sub/a_backside.jpg',
    widthPx: 7087,
    heightPx: 4724,
    fileSizeBytes: 900,
    format: 'JPEG',
  },
};

function page(mode: AppMode = 'single', extra: Record<string, unknown> = {}): FakeCore {
  const fake = resetStores(
    { export_canvas: RESULT, cancel_export: null, save_settings: null, check_quality: {}, ...extra },
    mode,
  );
  render(
    <>
      <ExportHost />
      <ExportPanel />
    </>,
  );
  return fake;
}

function activate(patch: Partial<CalibrationProfile>) {
  act(() => {
    useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile(patch)]);
    usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
  });
}

function strip(n: number, selected: number[] = []) {
  const images: FilmstripImage[] = Array.from({ length: n }, (_, i) => ({
    id: `fs-${i}`,
    path: `/p/${i}.jpg`,
    fileName: `${i}.jpg`,
    thumbnailUrl: null,
    sourcePreviewUrl: null,
    info: imageInfo({ path: `/p/${i}.jpg` }),
    settings: imageSettingsOf(useJobStore.getState().settings),
  }));
  act(() => useFilmstripStore.setState({ images, selectedIds: new Set(selected.map((i) => `fs-${i}`)) }));
}

const mainButton = () => screen.getByTestId('export-main') as HTMLButtonElement;

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('format controls', () => {
  it('switches the format; the compression switch belongs to TIFF and the quality slider to JPEG', () => {
    page();
    expect(screen.getByText('TIFF').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByText('TIFF-Kompression (LZW)'));
    expect(usePreferencesStore.getState().tiffCompression).toBe(false);
    expect(screen.queryByText('Qualität')).toBeNull();
    fireEvent.click(screen.getByText('JPEG'));
    expect(usePreferencesStore.getState().exportFormat).toBe('jpeg');
    expect(screen.queryByText('TIFF-Kompression (LZW)')).toBeNull();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '85' } });
    expect(screen.getByTestId('jpeg-quality').textContent).toBe('85%');
  });

  it('a rebuilt panel starts at quality 98', () => {
    page();
    act(() => useExportStore.getState().set({ jpegQuality: 81 }));
    cleanup();
    render(<ExportPanel />);
    expect(useExportStore.getState().jpegQuality).toBe(98);
  });
});

describe('buttons by mode', () => {
  it('the single export needs an open image and shows the shortcut', () => {
    page();
    expect(mainButton().textContent).toBe('Exportieren (Ctrl+E)');
    expect(mainButton().disabled).toBe(true);
    act(() => showImage());
    expect(mainButton().disabled).toBe(false);
  });

  it('the panel export counts the panels and needs two of them', () => {
    page('multipanel');
    act(() => {
      showImage();
      useJobStore.getState().changeMultiPanel({
        enabled: true,
        arrangement: {
          rects: [{ index: 0, x: 0, y: 0, width: 10, height: 10 }],
          groupX: 0,
          groupY: 0,
          groupWidth: 10,
          groupHeight: 10,
        },
      });
    });
    expect(mainButton().textContent).toBe('Alle Panels exportieren (1)');
    expect(mainButton().disabled).toBe(true);
  });

  it('the batch button counts the selection, or every image, and is hidden for one image', () => {
    page();
    strip(1);
    expect(screen.queryByTestId('export-batch')).toBeNull();
    strip(3);
    expect(screen.getByTestId('export-batch').textContent).toBe('Batch-Export (3 Dateien)');
    strip(3, [0, 2]);
    expect(screen.getByTestId('export-batch').textContent).toBe('Batch-Export (2 Dateien)');
    act(() => useJobStore.getState().changeMultiPanel({ enabled: true }));
    expect(screen.queryByTestId('export-batch')).toBeNull();
  });

  it('in collage mode the main button exports the collage and needs a frame', () => {
    page('collage');
    strip(3);
    expect(mainButton().textContent).toBe('Collage exportieren (Ctrl+E)');
    expect(mainButton().disabled).toBe(true);
    expect(screen.queryByTestId('export-batch')).toBeNull();
  });
});

describe('a running export', () => {
  it('fills the button with the reported step, offers cancel, and Escape cancels', async () => {
    const fake = page();
    const held = fake.hold('export_canvas');
    act(() => showImage());
    fake.dialogAnswers.push('/out/a.jpg');
    await act(async () => {
      fireEvent.click(mainButton());
      await settle();
    });
    act(() => fake.emit('export-progress', { step: 2, totalSteps: 5, label: 'Skalieren & Wrap…' }));
    expect(mainButton().textContent).toContain('Skalieren & Wrap…');
    expect(screen.getByTestId('export-main-fill').style.width).toBe('40%');
    expect(mainButton().disabled).toBe(true);
    expect(screen.getByTestId('export-cancel').textContent).toBe('Abbrechen (Esc)');

    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(escape));
    expect(escape.defaultPrevented).toBe(true);
    expect(fake.callsOf('cancel_export')).toHaveLength(1);
    expect(screen.getByTestId('export-cancel').textContent).toBe('Wird abgebrochen…');

    await act(async () => {
      held[0].reject('__export_cancelled__');
      await settle();
    });
    expect(screen.queryByTestId('export-cancel')).toBeNull();
    expect(screen.getByTestId('export-message').textContent).toBe('Export abgebrochen');
    expect(mainButton().textContent).toBe('Exportieren (Ctrl+E)');
    // A cancelled set of panels names the files that stay.
    act(() => useExportStore.getState().set({ message: { kind: 'cancelled', kept: 'a_teil1von3.jpg' } }));
    expect(screen.getByTestId('export-message').textContent).toBe(
      'Export abgebrochen; die schon geschriebenen Teile bleiben: a_teil1von3.jpg',
    );
  });

  it('shows the batch progress from its event, only while processing', async () => {
    const fake = page();
    strip(3);
    act(() => useFilmstripStore.getState().setExportingAll(true));
    act(() =>
      fake.emit('batch-progress', {
        current: 2,
        total: 3,
        currentFile: '1.jpg',
        status: 'processing',
        errorMessage: null,
      }),
    );
    expect(screen.getByTestId('export-batch').textContent?.trim()).toBe('2/3');
    expect(screen.getByTestId('export-batch-fill').style.width).toBe(`${(2 / 3) * 100}%`);
    act(() =>
      fake.emit('batch-progress', {
        current: 3,
        total: 3,
        currentFile: '2.jpg',
        status: 'failed',
        errorMessage: 'Failed to open image: No such file or directory (os error 2)',
      }),
    );
    expect(screen.getByTestId('export-batch').textContent?.trim()).toBe('2/3');
    expect(screen.getByTestId('export-cancel')).toBeTruthy();
    act(() => useFilmstripStore.getState().setExportingAll(false));
    expect(screen.getByTestId('export-batch').textContent).toBe('Batch-Export (3 Dateien)');
  });
});

describe('what an export gave', () => {
  it('shows size, format and file size of the print file, and the backside', async () => {
    const fake = page();
    act(() => showImage());
    fake.dialogAnswers.push('/out/a.jpg');
    await act(async () => {
      fireEvent.click(mainButton());
      await settle();
    });
    const result = screen.getByTestId('export-result').textContent;
    expect(result).toContain('Export erfolgreich');
    expect(result).toContain('7795 x 5433 px');
    expect(result).toContain('JPEG -- 2.5 MB');
    expect(result).toContain('Rückseite: 7087 x 4724 px · a_backside.jpg');
  });

  it.each<[AppMode, string]>([
    ['collage', '4000 x 1600 px'],
    ['single', '7795 x 5433 px'],
    ['multipanel', '7795 x 5433 px'],
  ])('in %s mode shows the result of its own export only', (mode, shown) => {
    page(mode);
    const collage = {
      outputPath: '/out/collage.jpg',
      widthPx: 4000,
      heightPx: 1600,
      fileSizeBytes: 10,
      format: 'jpeg' as const,
    };
    act(() => useExportStore.getState().set({ result: RESULT as CanvasExportResult, collageResult: collage }));
    const results = screen.getAllByTestId('export-result');
    expect(results).toHaveLength(1);
    expect(results[0].textContent).toContain(shown);
  });

  it('shows a failure as an error line', async () => {
    const fake = page('single', {
      export_canvas: () => {
        throw 'Write failed: Permission denied';
      },
    });
    act(() => showImage());
    fake.dialogAnswers.push('/root/a.jpg');
    await act(async () => {
      fireEvent.click(mainButton());
      await settle();
    });
    expect(screen.getByRole('alert').textContent).toBe('Export fehlgeschlagen: Write failed: Permission denied');
    expect(screen.queryByTestId('export-result')).toBeNull();
  });
});

describe('calibration and the roll', () => {
  it('warns under an isotropic profile when the print file is wider than the roll', () => {
    page();
    // 600 × 400 face, 25 mm edges and 25 mm margin: a 700 × 500 mm print file.
    activate({ rollWidthMm: 450 });
    expect(screen.getByTestId('roll-width-warning').textContent).toContain(
      'Achtung: Druckdatei (70.0 × 50.0 cm inkl. Kanten und Rand) ist breiter als die Rollenbreite (45.0 cm).',
    );
    act(() => usePreferencesStore.getState().setUnits('imperial'));
    expect(screen.getByTestId('roll-width-warning').textContent).toContain('(27.6 × 19.7 in');
  });

  it('an anisotropic profile gets no warning but the pill of its stored orientation', () => {
    page();
    activate({ factorLength: 1.02, rollWidthMm: 450, defaultOrientation: 'crosswise' });
    expect(screen.queryByTestId('roll-width-warning')).toBeNull();
    expect(screen.getByTestId('orientation-pill').textContent).toBe('Druckorientierung: 90° gedreht · ändern');
  });

  it('opens the orientation dialog for the question and exports the committed answer', async () => {
    const fake = page();
    act(() => showImage());
    activate({ factorLength: 1.02, rollWidthMm: 1000 });
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      fireEvent.click(mainButton());
      await settle();
    });
    expect(screen.getByRole('dialog', { name: 'Druck-Ausrichtung wählen' })).toBeTruthy();
    fireEvent.click(screen.getByTestId('orientation-crosswise'));
    await act(async () => {
      fireEvent.click(screen.getByText('Export starten'));
      await settle();
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.callsOf('export_canvas')[0].orientation).toBe('crosswise');
  });
});
