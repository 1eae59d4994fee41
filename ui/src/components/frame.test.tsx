import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores, showImage } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useStatusStore } from '../stores/statusStore';
import { useUpdateStore } from '../stores/updateStore';
import { AboutDialog } from './AboutDialog';
import { ErrorBoundary } from './ErrorBoundary';
import { HeaderToolbar } from './HeaderToolbar';
import { Sidebar } from './Sidebar';
import { StatusBar } from './StatusBar';
import { UpdateBanner } from './UpdateBanner';

afterEach(async () => {
  cleanup();
  await i18next.changeLanguage('de');
});

describe('StatusBar', () => {
  beforeEach(() => resetStores());

  it('reads "Bereit" without an image', () => {
    render(<StatusBar />);
    expect(screen.getByTestId('status-bar').textContent).toContain('Bereit');
  });

  it('shows the key data of the image, without resolution as "DPI n/a"', () => {
    showImage(imageInfo({ dpiX: 0, fileSizeBytes: 1536 }));
    render(<StatusBar />);
    const text = screen.getByTestId('status-bar').textContent;
    expect(text).toContain('a.jpg');
    expect(text).toContain('6000 × 4000');
    expect(text).toContain('DPI n/a');
    expect(text).toContain('1.5 KB');
    expect(text).toContain('100%');
  });

  it('names a failure after the image data until it is dismissed', () => {
    showImage();
    useStatusStore.getState().showFailure({ kind: 'printPreview', detail: 'Failed to open image: gone' });
    render(<StatusBar />);
    const text = screen.getByTestId('status-bar').textContent;
    expect(text).toContain('a.jpg');
    expect(screen.getByRole('alert').textContent).toBe('Druckvorschau fehlgeschlagen: Failed to open image: gone');
    fireEvent.click(screen.getByLabelText('Meldung schliessen'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('rounds a known resolution', () => {
    showImage(imageInfo({ dpiX: 299.6 }));
    render(<StatusBar />);
    expect(screen.getByTestId('status-bar').textContent).toContain('300 DPI');
  });

  it('loading wins over the thumbnail wait, which wins over an error', () => {
    useImageStore.setState({ isLoading: true, isThumbnailLoading: true, error: 'x' });
    const { rerender } = render(<StatusBar />);
    expect(screen.getByText('Lade Metadaten...')).toBeTruthy();
    act(() => useImageStore.setState({ isLoading: false }));
    rerender(<StatusBar />);
    expect(screen.getByText('Erstelle Vorschau...')).toBeTruthy();
    act(() => useImageStore.setState({ isThumbnailLoading: false }));
    expect(screen.getByText('x').style.color).toBe('var(--tvq-red)');
  });
});

describe('UpdateBanner', () => {
  beforeEach(() => resetStores());

  it('shows the version with its build and opens an https download through the opener', async () => {
    const fake = resetStores();
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    useUpdateStore.setState({
      updateInfo: {
        updateAvailable: true,
        latestVersion: '27.0.0',
        latestBuild: 12,
        downloadUrl: 'https://tolvance.app/dl',
      },
    });
    render(<UpdateBanner />);
    expect(screen.getByRole('status').textContent).toContain('Version 27.0.0 ist verfügbar (b12)');
    fireEvent.click(screen.getByText('Herunterladen'));
    await settle();
    expect(fake.openedUrls).toEqual(['https://tolvance.app/dl']);
    fake.failOpenUrl = true;
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fireEvent.click(screen.getByText('Herunterladen'));
    await settle();
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    ['', 'an empty address'],
    ['http://tolvance.app/dl', 'a plain http address'],
    ['javascript:alert(1)', 'a script address'],
  ])('offers no download for %j (%s) and shows no build 0', (downloadUrl) => {
    useUpdateStore.setState({
      updateInfo: { updateAvailable: true, latestVersion: '27.0.0', latestBuild: 0, downloadUrl },
    });
    render(<UpdateBanner />);
    expect(screen.queryByText('Herunterladen')).toBeNull();
    expect(screen.getByRole('status').textContent).not.toContain('(b');
    expect(screen.queryAllByRole('button')).toHaveLength(1);
  });

  it('shows texts from the core as text, never as markup', () => {
    useUpdateStore.setState({ updateInfo: { updateAvailable: true, latestVersion: '<b id="x">27</b>' } });
    render(<UpdateBanner />);
    expect(screen.getByRole('status').textContent).toContain('Version <b id="x">27</b> ist verfügbar');
    expect(document.getElementById('x')).toBeNull();
  });

  it('is hidden without an update or once dismissed', () => {
    useUpdateStore.setState({ updateInfo: { updateAvailable: false, latestVersion: '26.0.7' } });
    const { rerender } = render(<UpdateBanner />);
    expect(screen.queryByRole('status')).toBeNull();
    act(() => useUpdateStore.setState({ updateInfo: { updateAvailable: true, latestVersion: '27.0.0' } }));
    rerender(<UpdateBanner />);
    fireEvent.click(screen.getByLabelText('Später'));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('HeaderToolbar', () => {
  const toolbar = (overrides: Partial<Parameters<typeof HeaderToolbar>[0]> = {}) => (
    <HeaderToolbar sidebarVisible onToggleSidebar={() => {}} appMode="single" onModeChange={() => {}} {...overrides} />
  );

  it('disables the recent files while there are none', () => {
    resetStores();
    render(toolbar());
    const button = screen.getByLabelText('Zuletzt geöffnet') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.style.opacity).toBe('0.3');
  });

  it('lists recent files by their last segment and opens the chosen one into the image strip', async () => {
    const fake = resetStores({
      load_image: imageInfo({ path: '/home/u/berg.png' }),
      generate_thumbnail: {},
      generate_filmstrip_thumbnail: {},
      generate_source_preview: {},
      add_recent_file: [],
      check_quality: {},
    });
    useCatalogueStore.setState({ recentFiles: ['C:\\Bilder\\urlaub.jpg', '/home/u/berg.png'] });
    render(toolbar());
    fireEvent.click(screen.getByLabelText('Zuletzt geöffnet'));
    expect(screen.getAllByRole('menuitem').map((m) => m.firstElementChild?.textContent)).toEqual([
      'urlaub.jpg',
      'berg.png',
    ]);
    fireEvent.click(screen.getByText('berg.png'));
    await settle();
    expect(screen.queryByRole('menu')).toBeNull();
    expect(new Set(fake.callsOf('load_image').map((a) => a.path))).toEqual(new Set(['/home/u/berg.png']));
    expect(useFilmstripStore.getState().images.map((i) => i.path)).toEqual(['/home/u/berg.png']);
    expect(useImageStore.getState().filePath).toBe('/home/u/berg.png');
  });

  it('closes the recent files on a press outside', () => {
    resetStores();
    useCatalogueStore.setState({ recentFiles: ['/a.jpg'] });
    render(toolbar());
    fireEvent.click(screen.getByLabelText('Zuletzt geöffnet'));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('marks the active mode, names the shortcut of each, and switches on a click', () => {
    resetStores();
    const onModeChange = vi.fn();
    render(toolbar({ appMode: 'multipanel', onModeChange }));
    const modes = screen.getAllByRole('button', { pressed: true }).map((b) => b.title);
    expect(modes).toContain('Mehrteilig (⌘2)');
    fireEvent.click(screen.getByTitle('Collage (⌘3)'));
    expect(onModeChange).toHaveBeenCalledWith('collage');
  });

  it('names the sidebar button by what it does and by its shortcut', async () => {
    resetStores();
    const { rerender } = render(toolbar());
    expect(screen.getByTitle('Seitenleiste ausblenden (Ctrl+B)')).toBeTruthy();
    rerender(toolbar({ sidebarVisible: false }));
    expect(screen.getByTitle('Seitenleiste einblenden (Ctrl+B)')).toBeTruthy();
    await act(() => i18next.changeLanguage('en'));
    expect(screen.getByTitle('Show sidebar (Ctrl+B)')).toBeTruthy();
  });

  it('the Info button opens an About dialog of its own', async () => {
    resetStores({ get_app_info: { version: '26.0.7', buildNumber: 3, buildDate: '2026-12-30' } });
    render(toolbar());
    fireEvent.click(screen.getByLabelText('Info'));
    expect(await screen.findByText('Version 26.0.7 (Build 3)')).toBeTruthy();
  });
});

describe('AboutDialog', () => {
  it('shows "…" until the core answers, asks once, and closes by Escape, backdrop and button', async () => {
    const fake = resetStores();
    const answers = fake.hold('get_app_info');
    const onClose = vi.fn();
    const { rerender } = render(<AboutDialog open onClose={onClose} />);
    expect(screen.getByTestId('about-version').textContent).toBe('Version … (Build …)');
    await act(async () => answers[0].resolve({ version: '26.0.7', buildNumber: '41', buildDate: '2026-12-30' }));
    expect(screen.getByTestId('about-version').textContent).toBe('Version 26.0.7 (Build 41)');
    expect(screen.getByText('2026-12-30')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(screen.getByTestId('about-backdrop'));
    fireEvent.click(screen.getByLabelText('Close'));
    expect(onClose).toHaveBeenCalledTimes(3);
    rerender(<AboutDialog open={false} onClose={onClose} />);
    rerender(<AboutDialog open onClose={onClose} />);
    expect(fake.callsOf('get_app_info')).toHaveLength(1);
  });

  it('a failed answer leaves "…"', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      get_app_info: () => {
        throw 'no info';
      },
    });
    render(<AboutDialog open onClose={() => {}} />);
    await settle();
    expect(screen.getByTestId('about-version').textContent).toBe('Version … (Build …)');
  });
});

describe('Sidebar', () => {
  const titles = () =>
    screen
      .getAllByRole('button', { expanded: undefined })
      .filter((b) => b.hasAttribute('aria-expanded'))
      .map((b) => b.textContent);

  it('stacks its sections in order, by mode and image', () => {
    resetStores();
    const { rerender } = render(<Sidebar visible appMode="single" />);
    expect(titles()).toEqual([
      'Voreinstellungen',
      'Leinwandgrösse',
      'Qualität',
      'Kantengestaltung',
      'Markierungen',
      'Randbeschriftung',
      'Logo & Rückseite',
    ]);
    act(() => showImage());
    rerender(<Sidebar visible appMode="multipanel" />);
    expect(titles().slice(0, 4)).toEqual(['Bildinformation', 'Voreinstellungen', 'Mehrteilig', 'Leinwandgrösse']);
    rerender(<Sidebar visible appMode="collage" />);
    expect(titles().slice(2, 4)).toEqual(['Leinwandgrösse', 'Collage']);
  });

  it('opens the image information on a click and renders nothing when hidden', () => {
    resetStores();
    showImage(imageInfo({ dpiX: 0 }));
    const { rerender } = render(<Sidebar visible appMode="single" />);
    const info = screen.getByText('Bildinformation').closest('button')!;
    expect(info.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(info);
    expect(screen.getByText('n/a')).toBeTruthy();
    expect(screen.getByText('8-bit')).toBeTruthy();
    rerender(<Sidebar visible={false} appMode="single" />);
    expect(screen.queryByTestId('sidebar')).toBeNull();
  });
});

describe('ErrorBoundary', () => {
  it('keeps a failing region to itself and renders it again on "Erneut versuchen"', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let broken = true;
    function Fragile() {
      if (broken) throw new Error('sidebar broke');
      return <div>sidebar ok</div>;
    }
    render(
      <>
        <ErrorBoundary>
          <Fragile />
        </ErrorBoundary>
        <ErrorBoundary>
          <div>canvas ok</div>
        </ErrorBoundary>
      </>,
    );
    expect(screen.getByText('Ein Fehler ist aufgetreten')).toBeTruthy();
    expect(screen.getByText('sidebar broke')).toBeTruthy();
    expect(screen.getByText('canvas ok')).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('ErrorBoundary caught:', expect.any(Error), expect.anything());
    broken = false;
    fireEvent.click(screen.getByText('Erneut versuchen'));
    expect(screen.getByText('sidebar ok')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
