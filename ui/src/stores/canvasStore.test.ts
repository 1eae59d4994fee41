// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalibrationProfile, PreviewResult, QualityReport } from '../core/types';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores, showImage } from '../testing/stores';
import { publishAppMode } from '../shell/globals';
import { useCanvasStore, type CanvasState } from './canvasStore';
import { useCollageStore } from './collageStore';
import { useHistoryStore } from './historyStore';

const canvas = () => useCanvasStore.getState();

function spyTails() {
  const pushUndo = vi.fn();
  useHistoryStore.setState({ pushUndo });
  const spies = { refreshQuality: vi.fn(async () => {}), schedulePreviewRefresh: vi.fn(), saveSettingsToDisk: vi.fn() };
  useCanvasStore.setState(spies as Partial<CanvasState>);
  return { pushUndo, ...spies };
}

const profile = (factorLength: number, factorWidth: number): CalibrationProfile => ({
  id: 'p1',
  name: 'Cotton',
  factorLength,
  factorWidth,
  testWidthMm: 500,
  testLengthMm: 500,
  defaultOrientation: null,
  notes: '',
  createdAt: '',
});

const preview = (url: string): PreviewResult => ({
  previewDataUrl: url,
  outputWidthPx: 7677,
  outputHeightPx: 5315,
  frameDepthPx: 295,
  backMarginPx: 295,
});

afterEach(() => {
  vi.useRealTimers();
});

describe('setters', () => {
  beforeEach(() => {
    resetStores();
    showImage();
  });

  // action, its call, undo label, quality check, preview, save
  it.each<[string, (s: CanvasState) => void, string | null, boolean, boolean, boolean]>([
    ['setSize', (s) => s.setSize(300, 200), 'setSize', true, true, true],
    ['setFrameDepth', (s) => s.setFrameDepth(38), 'setFrameDepth', true, true, true],
    ['setOverlap', (s) => s.setOverlap(5), 'setOverlap', true, true, true],
    ['setBackMargin', (s) => s.setBackMargin(30), 'setBackMargin', false, true, true],
    ['setWrapMethod', (s) => s.setWrapMethod({ type: 'stretch' }), 'setWrapMethod', false, true, true],
    ['setFeather', (s) => s.setFeather(5), 'setFeather', false, true, true],
    ['setCrop', (s) => s.setCrop({ x: 0, y: 0, width: 10, height: 10 }), 'setCrop', true, false, false],
    ['resetCrop', (s) => s.resetCrop(), 'resetCrop', true, true, false],
    ['swapOrientation', (s) => s.swapOrientation(), 'swapOrientation', true, true, true],
    [
      'setMarkerConfig',
      (s) => s.setMarkerConfig({ ...s.markerConfig, showCutLines: false }),
      'setMarkerConfig',
      false,
      true,
      true,
    ],
    [
      'setEdgeLabelConfig',
      (s) => s.setEdgeLabelConfig({ ...s.edgeLabelConfig, enabled: true }),
      'setEdgeLabelConfig',
      false,
      true,
      true,
    ],
    [
      'setBacksideConfig',
      (s) => s.setBacksideConfig({ ...s.backsideConfig, enabled: true }),
      'setBacksideConfig',
      false,
      false,
      false,
    ],
    ['setSelectedLogoProfile', (s) => s.setSelectedLogoProfile(null), 'setSelectedLogoProfile', false, true, true],
    ['setActiveCalibrationProfileId', (s) => s.setActiveCalibrationProfileId('p1'), null, false, false, true],
    ['setHighlightVisible', (s) => s.setHighlightVisible(true), null, false, false, false],
    ['setMagnifierEnabled', (s) => s.setMagnifierEnabled(true), null, false, false, false],
    ['setTheme', (s) => s.setTheme('light'), null, false, false, true],
    ['setFontSize', (s) => s.setFontSize('large'), null, false, false, true],
    ['setTiffCompression', (s) => s.setTiffCompression(false), null, false, false, true],
    ['setExportFormat', (s) => s.setExportFormat('pdf'), null, false, false, true],
    ['setUnits', (s) => s.setUnits('imperial'), null, false, false, true],
    ['restoreImageSettings', (s) => s.restoreImageSettings({ feather: 1 }), 'restoreImageSettings', true, true, false],
  ])('%s', (_name, act, undo, q, p, s) => {
    const spies = spyTails();
    act(canvas());
    expect(spies.pushUndo.mock.calls).toEqual(undo ? [[undo]] : []);
    expect(spies.refreshQuality).toHaveBeenCalledTimes(q ? 1 : 0);
    expect(spies.schedulePreviewRefresh).toHaveBeenCalledTimes(p ? 1 : 0);
    expect(spies.saveSettingsToDisk).toHaveBeenCalledTimes(s ? 1 : 0);
  });

  it('record the undo step before the change', () => {
    let widthAtUndo = 0;
    useHistoryStore.setState({ pushUndo: () => void (widthAtUndo = canvas().config.widthMm) });
    canvas().setSize(300, 200);
    expect(widthAtUndo).toBe(600);
    expect(canvas().config.widthMm).toBe(300);
  });

  it('replace records instead of changing them', () => {
    spyTails();
    const before = canvas().config;
    canvas().setOverlap(7);
    expect(before.overlapMm).toBe(3);
    expect(canvas().config).not.toBe(before);
  });

  it('setSize recentres the crop on the active image at the new aspect', () => {
    spyTails();
    canvas().setSize(400, 400);
    expect(canvas().crop).toEqual({ x: 1000, y: 0, width: 4000, height: 4000 });
  });

  it('swapOrientation exchanges the sides and crops at the new aspect', () => {
    spyTails();
    canvas().swapOrientation();
    expect(canvas().config).toMatchObject({ widthMm: 400, heightMm: 600 });
    expect(canvas().crop).toEqual({ x: 1667, y: 0, width: 2667, height: 4000 });
  });

  it.each([
    [{ type: 'imageWrap' } as const, true],
    [{ type: 'mirror' } as const, false],
    [{ type: 'solidColor', color: '#ffffff' } as const, false],
  ])('setWrapMethod %j turns the highlight %s', (method, expected) => {
    spyTails();
    canvas().setHighlightVisible(!expected);
    canvas().setWrapMethod(method);
    expect(canvas().highlightVisible).toBe(expected);
  });

  it('restoreImageSettings changes only what it is given; a null crop clears it', () => {
    spyTails();
    canvas().setCrop({ x: 1, y: 2, width: 3, height: 4 });
    const before = canvas();
    canvas().restoreImageSettings({ feather: 9, config: null, markerConfig: null });
    expect(canvas().crop).toEqual({ x: 1, y: 2, width: 3, height: 4 });
    expect(canvas().config).toBe(before.config);
    expect(canvas().feather).toBe(9);
    canvas().restoreImageSettings({ crop: null });
    expect(canvas().crop).toBeNull();
  });

  it('switching the magnifier off drops its render', () => {
    useCanvasStore.setState({ magnifierEnabled: true, magnifierSourceUrl: 'data:m', magnifierLoading: true });
    canvas().setMagnifierEnabled(false);
    expect(canvas()).toMatchObject({ magnifierEnabled: false, magnifierSourceUrl: null, magnifierLoading: false });
  });
});

describe('without an image', () => {
  it('setSize leaves the crop null and the quality report is cleared', async () => {
    const fake = resetStores({ check_quality: {} });
    useCanvasStore.setState({ qualityReport: { effectiveDpi: 1 } as QualityReport });
    canvas().setSize(300, 200);
    await settle();
    expect(canvas().crop).toBeNull();
    expect(canvas().qualityReport).toBeNull();
    expect(fake.callsOf('check_quality')).toEqual([]);
  });
});

describe('saving the settings', () => {
  it('writes once, a second after the last of a burst, with the values as they stand then', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    for (let i = 1; i <= 10; i++) {
      canvas().setFeather(i);
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(899);
    expect(fake.callsOf('save_settings')).toHaveLength(0);
    useCollageStore.setState({ gridSizeMm: 10 });
    vi.advanceTimersByTime(1);
    const calls = fake.callsOf('save_settings');
    expect(calls).toHaveLength(1);
    const settings = calls[0].settings as Record<string, unknown>;
    expect(settings.feather).toBe(10);
    expect(settings.gridSizeMm).toBe(10);
    expect(Object.keys(settings)).toEqual([
      'canvasConfig',
      'markerConfig',
      'feather',
      'recentFiles',
      'edgeLabelConfig',
      'selectedLogoId',
      'activeCalibrationProfileId',
      'theme',
      'fontSize',
      'exportFormat',
      'tiffCompression',
      'units',
      'modeWrapMethods',
      'gridEnabled',
      'gridSizeMm',
      'snapToGrid',
      'snapToEdges',
      'canvasPaddingMm',
    ]);
  });

  it('saves a wrap-method change and an orientation swap on their own', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    canvas().setWrapMethod({ type: 'stretch' });
    vi.advanceTimersByTime(1000);
    canvas().swapOrientation();
    vi.advanceTimersByTime(1000);
    const saved = fake.callsOf('save_settings').map((c) => (c.settings as { canvasConfig: unknown }).canvasConfig);
    expect(saved).toEqual([
      expect.objectContaining({ wrapMethod: { type: 'stretch' }, widthMm: 600 }),
      expect.objectContaining({ wrapMethod: { type: 'stretch' }, widthMm: 400, heightMm: 600 }),
    ]);
  });

  it('logs a failed save and goes on', async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      save_settings: () => {
        throw 'disk full';
      },
    });
    canvas().setUnits('imperial');
    vi.advanceTimersByTime(1000);
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Failed to save settings:', 'disk full'));
    error.mockRestore();
  });
});

describe('preview scheduling', () => {
  it('renders 400 ms after the last change in the print view only', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ prepare_canvas: preview('data:p'), check_quality: {} });
    showImage();
    useCanvasStore.setState({ viewMode: 'print' });
    canvas().setFeather(4);
    vi.advanceTimersByTime(300);
    canvas().setFeather(5);
    vi.advanceTimersByTime(399);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(1);
    expect(fake.callsOf('prepare_canvas')[0].feather).toBe(5);
  });

  it('in the source view schedules nothing and drops a pending render', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useCanvasStore.setState({ viewMode: 'print' });
    canvas().setFeather(4);
    useCanvasStore.setState({ viewMode: 'source' });
    canvas().setFeather(5);
    vi.advanceTimersByTime(2000);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
  });

  it('in collage mode refreshes the collage preview instead', async () => {
    vi.useFakeTimers();
    const fake = resetStores(
      { prepare_collage_preview: preview('data:c'), prepare_canvas: preview('data:p') },
      'collage',
    );
    canvas().setFeather(4);
    vi.advanceTimersByTime(400);
    expect(fake.callsOf('prepare_collage_preview')).toHaveLength(1);
    expect(fake.callsOf('prepare_canvas')).toHaveLength(0);
  });
});

describe('print preview', () => {
  beforeEach(() => resetStores());

  it('sends the job with a whole-pixel crop and stores the result', async () => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useCanvasStore.setState({ crop: { x: 12.6, y: 0.4, width: 3000.5, height: 2000 } });
    await canvas().refreshPrintPreview();
    const args = fake.callsOf('prepare_canvas')[0];
    expect(Object.keys(args)).toEqual([
      'imagePath',
      'config',
      'crop',
      'feather',
      'markerConfig',
      'edgeLabelConfig',
      'fileName',
      'logoProfile',
      'sourcePreview',
      'origWidth',
      'origHeight',
    ]);
    expect(args.crop).toEqual({ x: 13, y: 0, width: 3001, height: 2000 });
    expect(args).toMatchObject({
      imagePath: '/photos/a.jpg',
      fileName: 'a.jpg',
      sourcePreview: 'data:src',
      origWidth: 6000,
    });
    expect(canvas()).toMatchObject({
      printPreviewUrl: 'data:p',
      isPrintPreviewLoading: false,
      outputInfo: { widthPx: 7677, heightPx: 5315, frameDepthPx: 295, backMarginPx: 295 },
    });
  });

  it('drops a result for an image that is no longer active', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    const pending = canvas().refreshPrintPreview();
    showImage(imageInfo({ path: '/photos/b.jpg' }));
    answers[0].resolve(preview('data:late'));
    await pending;
    expect(canvas().printPreviewUrl).toBeNull();
  });

  it('keeps the newest of two overlapping renders', async () => {
    const fake = resetStores();
    const answers = fake.hold<PreviewResult>('prepare_canvas');
    showImage();
    const first = canvas().refreshPrintPreview();
    const second = canvas().refreshPrintPreview();
    answers[1].resolve(preview('data:new'));
    await second;
    answers[0].resolve(preview('data:old'));
    await first;
    expect(canvas().printPreviewUrl).toBe('data:new');
    expect(canvas().isPrintPreviewLoading).toBe(false);
  });

  it('on failure keeps the old preview and ends the wait', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      prepare_canvas: () => {
        throw 'boom';
      },
    });
    showImage();
    useCanvasStore.setState({ printPreviewUrl: 'data:old' });
    await canvas().refreshPrintPreview();
    expect(canvas()).toMatchObject({ printPreviewUrl: 'data:old', isPrintPreviewLoading: false });
    expect(error).toHaveBeenCalledWith('Print preview failed:', 'boom');
    error.mockRestore();
  });

  it.each([
    [1.001, 1.0, undefined, true],
    [1.0004, 1.0, undefined, false],
    [1.001, 1.0, false, false],
    [1.0, 1.0, true, true],
  ])('factors %f / %f with explicit flag %j render the print direction: %s', async (fl, fw, explicit, shown) => {
    const fake = resetStores({ prepare_canvas: preview('data:p') });
    showImage();
    useCanvasStore.setState({
      calibrationProfiles: [profile(fl, fw)],
      activeCalibrationProfileId: 'p1',
      markerConfig: { ...canvas().markerConfig, showPrintDirection: explicit },
    });
    await canvas().refreshPrintPreview();
    expect((fake.callsOf('prepare_canvas')[0].markerConfig as { showPrintDirection: boolean }).showPrintDirection).toBe(
      shown,
    );
  });
});

describe('quality check', () => {
  const report = (dpi: number) => ({ effectiveDpi: dpi }) as QualityReport;

  it('sends the crop in whole pixels, or the whole image without a crop', async () => {
    const fake = resetStores({ check_quality: report(1) });
    showImage();
    await canvas().refreshQuality();
    useCanvasStore.setState({ crop: { x: 0, y: 0, width: 1000.4, height: 666.6 } });
    await canvas().refreshQuality();
    expect(fake.callsOf('check_quality').map((a) => [a.imageWidth, a.imageHeight])).toEqual([
      [6000, 4000],
      [1000, 667],
    ]);
  });

  it('keeps the newest answer when an older one arrives later', async () => {
    const fake = resetStores();
    const answers = fake.hold<QualityReport>('check_quality');
    showImage();
    const first = canvas().refreshQuality();
    const second = canvas().refreshQuality();
    answers[1].resolve(report(200));
    await second;
    answers[0].resolve(report(50));
    await first;
    expect(canvas().qualityReport?.effectiveDpi).toBe(200);
  });

  it('checks the active panel with its own size in multi-panel mode', async () => {
    const fake = resetStores({ check_quality: report(1) });
    showImage();
    useCanvasStore.setState({
      multiPanelEnabled: true,
      activePanelIndex: 1,
      multiPanelConfig: {
        panels: [
          { index: 0, widthMm: 400, heightMm: 400 },
          { index: 1, widthMm: 300, heightMm: 500 },
        ],
        layout: { type: 'horizontal' },
        gapMm: 0,
      },
      panelArrangement: {
        rects: [
          { index: 0, x: 0, y: 0, width: 1000, height: 1000 },
          { index: 1, x: 1000, y: 0, width: 600.5, height: 1000.4 },
        ],
        groupX: 0,
        groupY: 0,
        groupWidth: 1600,
        groupHeight: 1000,
      },
    });
    await canvas().refreshQuality();
    expect(fake.callsOf('check_quality')[0]).toMatchObject({
      imageWidth: 601,
      imageHeight: 1000,
      config: { widthMm: 300, heightMm: 500, frameDepthMm: 25 },
    });
  });
});

describe('loading the settings', () => {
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
    markerConfig: { ...canvas().markerConfig, lineWidth: 0.2 },
    feather: 4,
    theme: 'blue',
    fontSize: 'huge',
    exportFormat: 'png',
    units: 'imperial',
    ...overrides,
  });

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
    await canvas().loadSettingsFromDisk();
    expect(canvas().config.outputDpi).toBe(expected);
  });

  it('normalises the preferences and fills the collage grid defaults', async () => {
    resetStores({ load_settings: stored(), list_calibration_profiles: [] });
    await canvas().loadSettingsFromDisk();
    expect(canvas()).toMatchObject({
      theme: 'dark',
      fontSize: 'medium',
      exportFormat: 'tiff',
      units: 'imperial',
      tiffCompression: true,
      recentFiles: [],
      modeWrapMethods: {},
      feather: 4,
      activeCalibrationProfileId: null,
    });
    expect(canvas().config.wrapMethod).toEqual({ type: 'stretch' });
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
    await canvas().loadSettingsFromDisk();
    expect(canvas().theme).toBe('system');
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(document.documentElement.style.fontSize).toBe('15px');
    vi.unstubAllGlobals();
    document.documentElement.removeAttribute('data-theme');
  });

  it('takes the selected logo from the stored logos and the profiles without waiting', async () => {
    const logo = { id: 'logo-1', name: 'Studio' };
    const fake = resetStores({
      load_settings: stored({ selectedLogoId: 'logo-1', activeCalibrationProfileId: 'p1' }),
      list_logos: [logo],
      list_calibration_profiles: [profile(1, 1)],
    });
    await canvas().loadSettingsFromDisk();
    await settle();
    expect(canvas().selectedLogoProfile).toEqual(logo);
    expect(canvas().activeCalibrationProfileId).toBe('p1');
    expect(canvas().calibrationProfiles).toHaveLength(1);
    expect(fake.callsOf('save_settings')).toEqual([]);
  });

  it('leaves the defaults when the core fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    resetStores({
      load_settings: () => {
        throw 'unreadable';
      },
    });
    const before = canvas().config;
    await canvas().loadSettingsFromDisk();
    expect(canvas().config).toBe(before);
    expect(error).toHaveBeenCalledWith('Failed to load settings:', 'unreadable');
    error.mockRestore();
  });

  it('a backside set-up is not part of the saved settings', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ save_settings: null });
    canvas().setBacksideConfig({ enabled: true, logoProfileId: null, infoText: ['x'], mirrored: false });
    vi.advanceTimersByTime(2000);
    expect(fake.callsOf('save_settings')).toEqual([]);
  });
});

describe('presets', () => {
  const preset = {
    id: 'builtin-galerie-gross',
    name: 'Galerie 100×70',
    description: null,
    widthMm: 1000,
    heightMm: 700,
    frameDepthMm: 38,
    overlapMm: 3,
    backMarginMm: 20,
    wrapMethod: { type: 'mirror' } as const,
    outputDpi: 300,
    feather: 3,
    isBuiltIn: true,
  };

  it('applying one sets the canvas, crops to its aspect and switches to single mode', () => {
    resetStores({ check_quality: {}, save_settings: null });
    const switchMode = vi.fn();
    publishAppMode('multipanel', switchMode);
    showImage();
    canvas().applyPreset(preset);
    expect(canvas().config).toMatchObject({ widthMm: 1000, heightMm: 700, frameDepthMm: 38 });
    expect(canvas().activePresetId).toBe(preset.id);
    expect(canvas().crop).toEqual({ x: 143, y: 0, width: 5714, height: 4000 });
    expect(canvas().multiPanelEnabled).toBe(false);
    expect(switchMode).toHaveBeenCalledWith('single');
  });

  it('a preset of the collage mode switches to it', () => {
    resetStores({ check_quality: {}, save_settings: null });
    const switchMode = vi.fn();
    publishAppMode('single', switchMode);
    canvas().applyPreset({ ...preset, id: 'user-1', isBuiltIn: false, appMode: 'collage' });
    expect(switchMode).toHaveBeenCalledWith('collage');
  });

  it('saving the current set-up stores a user preset and makes it active', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    const fake = resetStores({ save_preset: null, list_presets: [] });
    await canvas().saveCurrentAsPreset('Mine', '');
    expect(fake.callsOf('save_preset')[0].preset).toMatchObject({
      id: 'user-1700000000000',
      name: 'Mine',
      description: null,
      widthMm: 600,
      isBuiltIn: false,
      multiPanel: null,
      panelArrangement: null,
      appMode: 'single',
    });
    expect(fake.callsOf('list_presets')).toHaveLength(1);
    expect(canvas().activePresetId).toBe('user-1700000000000');
    vi.restoreAllMocks();
  });

  it('deleting the active preset clears it', async () => {
    const fake = resetStores({ delete_preset: null, list_presets: [] });
    useCanvasStore.setState({ activePresetId: 'user-1' });
    await canvas().deletePreset('user-1');
    expect(fake.callsOf('delete_preset')).toEqual([{ presetId: 'user-1' }]);
    expect(canvas().activePresetId).toBeNull();
  });
});

describe('calibration profiles', () => {
  it('deleting the active one clears the choice and saves', async () => {
    vi.useFakeTimers();
    const fake = resetStores({ delete_calibration_profile: null, list_calibration_profiles: [], save_settings: null });
    useCanvasStore.setState({ activeCalibrationProfileId: 'p1', calibrationProfiles: [profile(1, 1)] });
    await canvas().deleteCalibrationProfile('p1');
    vi.advanceTimersByTime(1000);
    expect(canvas().activeCalibrationProfileId).toBeNull();
    expect(
      (fake.callsOf('save_settings')[0].settings as { activeCalibrationProfileId: unknown }).activeCalibrationProfileId,
    ).toBeNull();
  });

  it('a failed delete reaches the caller', async () => {
    resetStores({
      delete_calibration_profile: () => {
        throw 'locked';
      },
    });
    await expect(canvas().deleteCalibrationProfile('p1')).rejects.toBe('locked');
  });

  it('finds the active profile only when it is in the list', () => {
    resetStores();
    useCanvasStore.setState({ activeCalibrationProfileId: 'gone', calibrationProfiles: [profile(1, 1)] });
    expect(canvas().getActiveCalibrationProfile()).toBeNull();
    useCanvasStore.setState({ activeCalibrationProfileId: 'p1' });
    expect(canvas().getActiveCalibrationProfile()?.name).toBe('Cotton');
  });
});

describe('automatic size', () => {
  it.each([
    ['metric', { widthMm: 300, heightMm: 200 }],
    ['imperial', { widthMm: 203, heightMm: 254 }],
  ] as const)('picks from the %s list and crops in one step', async (units, size) => {
    const fake = resetStores({ check_quality: {} });
    useCanvasStore.setState({ units });
    const info = units === 'metric' ? imageInfo() : imageInfo({ width: 4000, height: 5000 });
    showImage(info);
    const pushUndo = vi.fn();
    useHistoryStore.setState({ pushUndo });
    canvas().autoSelectSize(info.width, info.height, 0, 0);
    await settle();
    expect(canvas().config).toMatchObject(size);
    expect(canvas().crop).not.toBeNull();
    expect(pushUndo).not.toHaveBeenCalled();
    expect(fake.callsOf('check_quality')).toHaveLength(1);
  });

  it('leaves the canvas for an image without a usable size', () => {
    resetStores();
    canvas().autoSelectSize(0, 0, 0, 0);
    expect(canvas().config.widthMm).toBe(600);
  });
});

describe('recent files', () => {
  it('the list comes from the core after adding', async () => {
    resetStores({ add_recent_file: ['/b.jpg', '/a.jpg'] });
    await canvas().addRecentFile('/b.jpg');
    expect(canvas().recentFiles).toEqual(['/b.jpg', '/a.jpg']);
  });
});
