import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import i18next from 'i18next';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { onLanguageChanged } from '../i18n/setup';
import { settle } from '../testing/fakeCore';
import { calibrationProfile, imageInfo, resetStores } from '../testing/stores';
import { currentAppMode } from '../shell/globals';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useImageStore } from '../stores/imageStore';
import { AppShell, resetShellStartup } from './AppShell';

afterEach(() => {
  cleanup();
  resetShellStartup();
});

function startCore() {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  return resetStores({
    load_settings: {
      canvasConfig: { ...useJobStore.getState().settings.config, widthMm: 500 },
      markerConfig: useJobStore.getState().settings.markerConfig,
      feather: 3,
      theme: 'light',
    },
    list_presets: [],
    get_recent_files: ['/photos/old.jpg'],
    check_for_updates: { updateAvailable: true, latestVersion: '27.0.0', latestBuild: 0, downloadUrl: '' },
    list_collage_templates: [],
    list_calibration_profiles: [],
    take_pending_open_files: ['/photos/launch.jpg'],
    load_image: ({ path }: Record<string, unknown>) => imageInfo({ path: path as string, fileName: 'launch.jpg' }),
    generate_thumbnail: { thumbnailDataUrl: 'data:t', sourcePreviewDataUrl: 'data:s' },
    generate_filmstrip_thumbnail: { thumbnailDataUrl: 'data:ft' },
    generate_source_preview: { sourcePreviewDataUrl: 'data:s' },
    add_recent_file: ['/photos/launch.jpg', '/photos/old.jpg'],
    check_quality: { actualExportDpi: 300 },
    sync_menu_check: null,
    get_app_info: { version: '26.0.7', buildNumber: 1, buildDate: '2026-12-30' },
  });
}

describe('AppShell', () => {
  it('starts up: loads the persisted state, takes the file named at launch and applies its canvas', async () => {
    const fake = startCore();
    render(<AppShell />);
    await act(() => settle(30));
    const commands = fake.calls.map((c) => c.command);
    expect(commands.slice(0, 5)).toEqual([
      'load_settings',
      'list_presets',
      'get_recent_files',
      'check_for_updates',
      'list_collage_templates',
    ]);
    expect(commands).toContain('take_pending_open_files');
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(useImageStore.getState().filePath).toBe('/photos/launch.jpg');
    expect(screen.getByTestId('status-bar').textContent).toContain('launch.jpg');
    expect(useJobStore.getState().settings.config).toMatchObject({ widthMm: 300, heightMm: 200 });
    expect(screen.getByText('Version 27.0.0 ist verfügbar')).toBeTruthy();
    expect(within(screen.getByTestId('canvas-area')).getByRole('img', { name: 'launch.jpg' })).toBeTruthy();
    expect(screen.getAllByTestId('strip-image').map((i) => i.textContent)).toEqual(['launch.jpg']);
    expect(currentAppMode()).toBe('single');
    document.documentElement.removeAttribute('data-theme');
  });

  it('answers menu actions and shortcuts', async () => {
    const fake = startCore();
    render(<AppShell />);
    await act(() => settle(30));
    act(() => fake.emit('menu-action', 'about'));
    expect(await screen.findByText('Version 26.0.7 (Build 1)')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    act(() => fake.emit('menu-action', 'settings'));
    expect(screen.getByRole('dialog', { name: 'Einstellungen' })).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Schliessen'));
    expect(screen.queryByRole('dialog')).toBeNull();

    expect(screen.getByTestId('sidebar')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    expect(screen.queryByTestId('sidebar')).toBeNull();
    act(() => fake.emit('menu-action', 'mode_collage'));
    expect(screen.getByTitle('Collage (⌘3)').getAttribute('aria-pressed')).toBe('true');
    expect(currentAppMode()).toBe('collage');
  });

  it('with the sidebar hidden, Ctrl+E still asks the orientation question and exports', async () => {
    const fake = startCore();
    fake.on('export_canvas', {
      main: { outputPath: '/out/a.tiff', widthPx: 4000, heightPx: 3000, fileSizeBytes: 4096, format: 'TIFF' },
    });
    render(<AppShell />);
    await act(() => settle(30));
    act(() => {
      useCatalogueStore.getState().setCalibrationProfiles([calibrationProfile({ factorLength: 1.02 })]);
      usePreferencesStore.getState().setActiveCalibrationProfileId('p1');
    });
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    expect(screen.queryByTestId('export-panel')).toBeNull();
    fake.dialogAnswers.push('/out/a.tiff');
    await act(async () => {
      fireEvent.keyDown(window, { key: 'e', ctrlKey: true });
      await settle();
    });
    fireEvent.click(screen.getByTestId('orientation-crosswise'));
    await act(async () => {
      fireEvent.click(screen.getByText('Export starten'));
      await settle();
    });
    expect(fake.callsOf('export_canvas').map((c) => [c.outputPath, c.orientation])).toEqual([
      ['/out/a.tiff', 'crosswise'],
    ]);
    fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    expect(screen.getByTestId('export-result').textContent).toContain('4000 x 3000 px');
  });

  it('switching to English in the settings changes the page, stores the choice and relabels the menu', async () => {
    const fake = startCore();
    fake.on('set_menu_language', null);
    i18next.on('languageChanged', onLanguageChanged);
    render(<AppShell />);
    await act(() => settle(30));
    act(() => fake.emit('menu-action', 'settings'));
    await act(async () => fireEvent.click(screen.getByText('English')));
    expect(screen.getByText('Open')).toBeTruthy();
    expect(screen.getByTitle('Single Image (⌘1)')).toBeTruthy();
    expect(localStorage.getItem('tvq-language')).toBe('en');
    expect(fake.callsOf('set_menu_language')).toEqual([{ lang: 'en' }]);
    await act(async () => fireEvent.click(screen.getByText('Deutsch')));
    expect(screen.getByText('Öffnen')).toBeTruthy();
    i18next.off('languageChanged', onLanguageChanged);
    localStorage.clear();
  });
});
