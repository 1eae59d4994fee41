// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { LogoProfile } from '../core/types';
import { historyEntries } from '../history/undo';
import { settle } from '../testing/fakeCore';
import { calibrationProfile, resetStores } from '../testing/stores';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { setSelectedLogoProfile } from './jobSettings';
import { loadSettingsFromDisk } from './settingsFile';

const settings = () => useJobStore.getState().settings;
const profile = calibrationProfile();
const stored = (overrides: Record<string, unknown> = {}) => ({
  canvasConfig: {
    widthMm: 500,
    heightMm: 400,
    frameDepthMm: 38,
    overlapMm: 3,
    backMarginMm: 20,
    wrapMethod: { type: 'stretch' },
    outputDpi: 150,
  },
  markerConfig: { ...settings().markerConfig, lineWidth: 0.2 },
  feather: 4,
  theme: 'blue',
  fontSize: 'huge',
  exportFormat: 'png',
  units: 'imperial',
  ...overrides,
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.documentElement.removeAttribute('data-theme');
});

describe('loading the settings', () => {
  it.each([
    [150, 300],
    [299, 300],
    [300, 300],
    [600, 600],
  ])('raises an output resolution of %i to %i', async (dpi, expected) => {
    resetStores({
      load_settings: stored({ canvasConfig: { ...stored().canvasConfig, outputDpi: dpi } }),
      list_calibration_profiles: [],
    });
    await loadSettingsFromDisk();
    expect(settings().config.outputDpi).toBe(expected);
  });

  it('normalises the preferences, fills the collage grid defaults and applies the appearance', async () => {
    resetStores({ load_settings: stored(), list_calibration_profiles: [] });
    await loadSettingsFromDisk();
    expect(usePreferencesStore.getState()).toMatchObject({
      theme: 'dark',
      fontSize: 'medium',
      exportFormat: 'tiff',
      units: 'imperial',
      tiffCompression: true,
      modeWrapMethods: {},
      activeCalibrationProfileId: null,
    });
    expect(useCatalogueStore.getState().recentFiles).toEqual([]);
    expect(settings()).toMatchObject({
      feather: 4,
      config: expect.objectContaining({ wrapMethod: { type: 'stretch' } }),
    });
    expect(useCollageStore.getState()).toMatchObject({
      gridEnabled: false,
      gridSizeMm: 5,
      snapToGrid: true,
      snapToEdges: true,
      canvasPaddingMm: 0,
    });
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
    expect(document.documentElement.style.fontSize).toBe('13px');
  });

  it('keeps "system" and resolves it from the platform when applying', async () => {
    vi.stubGlobal('matchMedia', () => ({ matches: false }));
    resetStores({ load_settings: stored({ theme: 'system', fontSize: 'large' }), list_calibration_profiles: [] });
    await loadSettingsFromDisk();
    expect(usePreferencesStore.getState().theme).toBe('system');
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(document.documentElement.style.fontSize).toBe('15px');
    vi.unstubAllGlobals();
  });

  it('takes the selected logo and the profiles, writes nothing back and records no undo step', async () => {
    vi.useFakeTimers();
    const logo = { id: 'logo-1', name: 'Studio' };
    const fake = resetStores({
      load_settings: stored({ selectedLogoId: 'logo-1', activeCalibrationProfileId: 'p1' }),
      list_logos: [logo],
      list_calibration_profiles: [profile],
    });
    await loadSettingsFromDisk();
    await settle();
    vi.advanceTimersByTime(2000);
    expect(settings().selectedLogoProfile).toEqual(logo);
    expect(usePreferencesStore.getState().activeCalibrationProfileId).toBe('p1');
    expect(useCatalogueStore.getState().calibrationProfiles).toHaveLength(1);
    expect(fake.callsOf('save_settings')).toEqual([]);
    expect(historyEntries().undo).toEqual([]);
  });

  it('keeps a logo the user chose while the stored one was still being looked up', async () => {
    const stale: LogoProfile = {
      id: 'logo-1',
      name: 'Studio',
      filePath: '/logos/logo-1.png',
      thumbnailDataUrl: 'data:l',
      position: 'bottomCenter',
      sizePercent: 20,
      opacity: 80,
      marginMm: 5,
    };
    const chosen: LogoProfile = { ...stale, id: 'logo-2', name: 'Atelier', filePath: '/logos/logo-2.png' };
    const fake = resetStores({ load_settings: stored({ selectedLogoId: 'logo-1' }), list_calibration_profiles: [] });
    const held = fake.hold('list_logos');
    const loading = loadSettingsFromDisk();
    await settle();
    setSelectedLogoProfile(chosen);
    held[0].resolve([stale, chosen]);
    await loading;
    expect(settings().selectedLogoProfile).toEqual(chosen);
  });

  it('leaves the defaults when the core fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      load_settings: () => {
        throw 'unreadable';
      },
    });
    const before = settings();
    await loadSettingsFromDisk();
    expect(settings()).toBe(before);
    expect(console.error).toHaveBeenCalledWith('Failed to load settings:', 'unreadable');
  });
});
