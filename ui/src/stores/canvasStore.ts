// The current job's settings: canvas, crop, print aids, label, logo, calibration and display
// preferences, with the page's two debounce timers (preview refresh and settings save).

import { create } from 'zustand';
import * as core from '../core/commands';
import type {
  AppMode,
  AppSettings,
  BacksideConfig,
  CalibrationProfile,
  CanvasConfig,
  CropRect,
  EdgeLabelConfig,
  ExportFormat,
  FontSize,
  LogoProfile,
  MarkerConfig,
  Preset,
  QualityReport,
  StoredSettings,
  Theme,
  Units,
  WrapMethod,
} from '../core/types';
import { aspectOf, centeredCrop, wholeCrop } from '../geometry/crop';
import { isAnisotropic } from '../geometry/orientation';
import { chooseStandardSize, STANDARD_SIZES, type StandardSizes } from '../geometry/sizes';
import { appModeSwitch, currentAppMode } from '../shell/globals';
import { applyFontSize, applyTheme, normalizeFontSize, normalizeTheme } from '../theme/theme';
import { useCollageStore } from './collageStore';
import { useHistoryStore } from './historyStore';
import { useImageStore } from './imageStore';
import { createMultiPanelSlice, type MultiPanelSlice } from './multiPanelSlice';

export type ViewMode = 'source' | 'print' | 'assembly';

export interface OutputInfo {
  widthPx: number;
  heightPx: number;
  frameDepthPx: number;
  backMarginPx: number;
}

/** What `restoreImageSettings` takes: an absent member leaves the store's value. */
export interface RestorableSettings {
  config?: CanvasConfig | null;
  crop?: CropRect | null;
  feather?: number;
  markerConfig?: MarkerConfig | null;
  edgeLabelConfig?: EdgeLabelConfig | null;
  selectedLogoProfile?: LogoProfile | null;
}

export interface JobSlice {
  config: CanvasConfig;
  crop: CropRect | null;
  feather: number;
  qualityReport: QualityReport | null;
  sizes: StandardSizes;
  viewMode: ViewMode;
  printPreviewUrl: string | null;
  magnifierSourceUrl: string | null;
  magnifierLoading: boolean;
  isPrintPreviewLoading: boolean;
  outputInfo: OutputInfo | null;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  presets: Preset[];
  activePresetId: string | null;
  recentFiles: string[];
  highlightVisible: boolean;
  magnifierEnabled: boolean;
  theme: Theme;
  fontSize: FontSize;
  exportFormat: ExportFormat;
  tiffCompression: boolean;
  units: Units;
  modeWrapMethods: Record<string, WrapMethod>;
  backsideConfig: BacksideConfig;
  selectedLogoProfile: LogoProfile | null;
  activeCalibrationProfileId: string | null;
  calibrationProfiles: CalibrationProfile[];

  setSize(widthMm: number, heightMm: number): void;
  setFrameDepth(mm: number): void;
  setOverlap(mm: number): void;
  setBackMargin(mm: number): void;
  setWrapMethod(method: WrapMethod): void;
  setFeather(n: number): void;
  setCrop(rect: CropRect | null): void;
  resetCrop(): void;
  swapOrientation(): void;
  setMarkerConfig(m: MarkerConfig): void;
  setEdgeLabelConfig(e: EdgeLabelConfig): void;
  setBacksideConfig(b: BacksideConfig): void;
  setSelectedLogoProfile(p: LogoProfile | null): void;
  setActiveCalibrationProfileId(id: string | null): void;
  setHighlightVisible(b: boolean): void;
  setMagnifierEnabled(b: boolean): void;
  setTheme(t: Theme): void;
  setFontSize(s: FontSize): void;
  setTiffCompression(b: boolean): void;
  setExportFormat(f: ExportFormat): void;
  setUnits(u: Units): void;
  setModeWrapMethods(map: Record<string, WrapMethod>): void;
  setViewMode(mode: ViewMode): void;
  restoreImageSettings(s: RestorableSettings): void;
  getActiveLogoProfile(): LogoProfile | null;
  getActiveCalibrationProfile(): CalibrationProfile | null;
  schedulePreviewRefresh(): void;
  refreshQuality(): Promise<void>;
  refreshPrintPreview(): Promise<void>;
  refreshMagnifierSource(): Promise<void>;
  loadSettingsFromDisk(): Promise<void>;
  saveSettingsToDisk(): void;
  loadPresets(): Promise<void>;
  applyPreset(preset: Preset): void;
  saveCurrentAsPreset(name: string, description: string): Promise<void>;
  deletePreset(id: string): Promise<void>;
  addRecentFile(path: string): Promise<void>;
  loadRecentFiles(): Promise<void>;
  loadCalibrationProfiles(): Promise<CalibrationProfile[]>;
  saveCalibrationProfile(profile: CalibrationProfile): Promise<CalibrationProfile>;
  deleteCalibrationProfile(id: string): Promise<void>;
  autoSelectSize(width: number, height: number, dpiX?: number | null, dpiY?: number | null): void;
}

export type CanvasState = JobSlice & MultiPanelSlice;

export const PREVIEW_DELAY_MS = 400;
export const SAVE_DELAY_MS = 1000;

export const DEFAULT_CONFIG: CanvasConfig = {
  widthMm: 600,
  heightMm: 400,
  frameDepthMm: 25,
  overlapMm: 3,
  backMarginMm: 25,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
};

export const DEFAULT_MARKERS: MarkerConfig = {
  showCutLines: true,
  showFoldLines: true,
  showStapleMarks: true,
  stapleSpacingMm: 50,
  lineColor: [91, 156, 245],
  lineWidth: 2,
};

export const DEFAULT_EDGE_LABEL: EdgeLabelConfig = {
  enabled: false,
  fields: ['fileName', 'format', 'date'],
  position: 'bottom',
  alignment: 'left',
  fontColor: { type: 'custom', color: [0, 0, 0] },
  customText: '',
  photographerName: '',
};

let previewTimer: ReturnType<typeof setTimeout> | undefined;
let saveTimer: ReturnType<typeof setTimeout> | undefined;
let magnifierGeneration = 0;
// Answers may come back in any order; only the newest request of each kind is applied.
let qualityToken = 0;
let printPreviewToken = 0;

const pushUndo = (label: string) => useHistoryStore.getState().pushUndo(label);

/** Centred crop of the active image at the aspect of the given face, null without image. */
export function centeredCropForActiveImage(widthMm: number, heightMm: number): CropRect | null {
  const info = useImageStore.getState().info;
  return info ? centeredCrop(info.width, info.height, aspectOf(widthMm, heightMm)) : null;
}

const positiveFinite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v > 0;

export const useCanvasStore = create<CanvasState>()((set, get, store) => {
  /** The setters' common tail: quality check, preview scheduling, save. */
  const after = (q: boolean, p: boolean, s: boolean) => {
    if (q) void get().refreshQuality();
    if (p) get().schedulePreviewRefresh();
    if (s) get().saveSettingsToDisk();
  };

  /** Marker settings for a render: an unset print-direction flag follows the calibration. */
  const renderMarkers = (): MarkerConfig => {
    const { markerConfig } = get();
    const explicit = markerConfig.showPrintDirection;
    return {
      ...markerConfig,
      showPrintDirection:
        explicit === undefined || explicit === null ? isAnisotropic(get().getActiveCalibrationProfile()) : explicit,
    };
  };

  const printPreviewArgs = () => {
    const image = useImageStore.getState();
    const info = image.info!;
    const state = get();
    return {
      imagePath: info.path,
      config: state.config,
      crop: wholeCrop(state.crop),
      feather: state.feather,
      markerConfig: renderMarkers(),
      edgeLabelConfig: state.edgeLabelConfig,
      fileName: info.fileName,
      logoProfile: state.getActiveLogoProfile(),
      sourcePreview: image.sourcePreviewUrl ?? null,
      origWidth: info.width,
      origHeight: info.height,
    };
  };

  return {
    config: DEFAULT_CONFIG,
    crop: null,
    feather: 3,
    qualityReport: null,
    sizes: STANDARD_SIZES,
    viewMode: 'source',
    printPreviewUrl: null,
    magnifierSourceUrl: null,
    magnifierLoading: false,
    isPrintPreviewLoading: false,
    outputInfo: null,
    markerConfig: DEFAULT_MARKERS,
    edgeLabelConfig: DEFAULT_EDGE_LABEL,
    presets: [],
    activePresetId: null,
    recentFiles: [],
    highlightVisible: false,
    magnifierEnabled: false,
    theme: 'dark',
    fontSize: 'medium',
    exportFormat: 'tiff',
    tiffCompression: true,
    units: 'metric',
    modeWrapMethods: {},
    backsideConfig: { enabled: false, logoProfileId: null, infoText: [], mirrored: false },
    selectedLogoProfile: null,
    activeCalibrationProfileId: null,
    calibrationProfiles: [],

    ...createMultiPanelSlice(set, get, store),

    setSize(widthMm, heightMm) {
      pushUndo('setSize');
      set({ config: { ...get().config, widthMm, heightMm }, crop: centeredCropForActiveImage(widthMm, heightMm) });
      after(true, true, true);
    },

    setFrameDepth(mm) {
      pushUndo('setFrameDepth');
      set({ config: { ...get().config, frameDepthMm: mm } });
      after(true, true, true);
      if (get().multiPanelEnabled) void get().autoArrangePanels();
    },

    setOverlap(mm) {
      pushUndo('setOverlap');
      set({ config: { ...get().config, overlapMm: mm } });
      after(true, true, true);
    },

    setBackMargin(mm) {
      pushUndo('setBackMargin');
      set({ config: { ...get().config, backMarginMm: mm } });
      after(false, true, true);
    },

    setWrapMethod(method) {
      pushUndo('setWrapMethod');
      set({ config: { ...get().config, wrapMethod: method }, highlightVisible: method?.type === 'imageWrap' });
      // Saved like every other setting, so a wrap change alone is not lost on quit.
      after(false, true, true);
      if (get().multiPanelEnabled) void get().autoArrangePanels();
    },

    setFeather(n) {
      pushUndo('setFeather');
      set({ feather: n });
      after(false, true, true);
    },

    setCrop(rect) {
      pushUndo('setCrop');
      set({ crop: rect });
      after(true, false, false);
    },

    resetCrop() {
      pushUndo('resetCrop');
      const { widthMm, heightMm } = get().config;
      set({ crop: centeredCropForActiveImage(widthMm, heightMm) });
      after(true, true, false);
    },

    swapOrientation() {
      pushUndo('swapOrientation');
      const config = get().config;
      set({
        config: { ...config, widthMm: config.heightMm, heightMm: config.widthMm },
        crop: centeredCropForActiveImage(config.heightMm, config.widthMm),
      });
      after(true, true, true);
    },

    setMarkerConfig(m) {
      pushUndo('setMarkerConfig');
      set({ markerConfig: m });
      after(false, true, true);
    },

    setEdgeLabelConfig(e) {
      pushUndo('setEdgeLabelConfig');
      set({ edgeLabelConfig: e });
      after(false, true, true);
    },

    setBacksideConfig(b) {
      pushUndo('setBacksideConfig');
      set({ backsideConfig: b });
    },

    setSelectedLogoProfile(p) {
      pushUndo('setSelectedLogoProfile');
      set({ selectedLogoProfile: p });
      after(false, true, true);
    },

    setActiveCalibrationProfileId(id) {
      set({ activeCalibrationProfileId: id });
      after(false, false, true);
    },

    setHighlightVisible(b) {
      set({ highlightVisible: b });
    },

    setMagnifierEnabled(b) {
      if (!b) {
        magnifierGeneration++;
        set({ magnifierEnabled: false, magnifierSourceUrl: null, magnifierLoading: false });
      } else {
        set({ magnifierEnabled: true });
      }
    },

    setTheme(t) {
      set({ theme: t });
      applyTheme(t);
      after(false, false, true);
    },

    setFontSize(s) {
      set({ fontSize: s });
      applyFontSize(s);
      after(false, false, true);
    },

    setTiffCompression(b) {
      set({ tiffCompression: b });
      after(false, false, true);
    },

    setExportFormat(f) {
      set({ exportFormat: f });
      after(false, false, true);
    },

    setUnits(u) {
      set({ units: u });
      after(false, false, true);
    },

    setModeWrapMethods(map) {
      set({ modeWrapMethods: map });
      after(false, false, true);
    },

    setViewMode(mode) {
      set({ viewMode: mode });
      if (mode === 'print') {
        if (get().multiPanelEnabled) void get().refreshPanelPreview(get().previewPanelIndex);
        else void get().refreshPrintPreview();
      } else if (mode === 'assembly') {
        void get().refreshAssemblyPreview();
      }
    },

    restoreImageSettings(s) {
      pushUndo('restoreImageSettings');
      const update: Partial<CanvasState> = {};
      if (s.config) update.config = s.config;
      if ('crop' in s) update.crop = s.crop ?? null;
      if (s.feather !== undefined) update.feather = s.feather;
      if (s.markerConfig) update.markerConfig = s.markerConfig;
      if (s.edgeLabelConfig) update.edgeLabelConfig = s.edgeLabelConfig;
      if ('selectedLogoProfile' in s) update.selectedLogoProfile = s.selectedLogoProfile ?? null;
      set(update);
      after(true, true, false);
    },

    getActiveLogoProfile() {
      return get().selectedLogoProfile;
    },

    getActiveCalibrationProfile() {
      const id = get().activeCalibrationProfileId;
      if (id === null) return null;
      return get().calibrationProfiles.find((p) => p.id === id) ?? null;
    },

    schedulePreviewRefresh() {
      clearTimeout(previewTimer);
      previewTimer = undefined;
      const viewMode = get().viewMode;
      if (currentAppMode() === 'collage') {
        previewTimer = setTimeout(() => void useCollageStore.getState().refreshPreview(), PREVIEW_DELAY_MS);
        return;
      }
      if (viewMode !== 'print' && viewMode !== 'assembly') return;
      previewTimer = setTimeout(() => {
        if (!useImageStore.getState().info) return;
        const state = get();
        if (viewMode === 'assembly') void state.refreshAssemblyPreview();
        else if (state.multiPanelEnabled) void state.refreshPanelPreview(state.previewPanelIndex);
        else void state.refreshPrintPreview();
      }, PREVIEW_DELAY_MS);
    },

    async refreshQuality() {
      const info = useImageStore.getState().info;
      const token = ++qualityToken;
      if (!info) {
        set({ qualityReport: null });
        return;
      }
      const state = get();
      let width: number;
      let height: number;
      let config = state.config;
      const rects = state.panelArrangement?.rects ?? [];
      if (state.multiPanelEnabled && rects.length > 0) {
        const p = state.activePanelIndex ?? 0;
        const rect = rects[p];
        const panel = state.multiPanelConfig.panels[p];
        if (!rect || !panel) return;
        width = rect.width;
        height = rect.height;
        config = { ...config, widthMm: panel.widthMm, heightMm: panel.heightMm };
      } else if (state.crop) {
        width = state.crop.width;
        height = state.crop.height;
      } else {
        width = info.width;
        height = info.height;
      }
      // The core counts whole pixels; a crop may hold fractions.
      width = Math.round(width);
      height = Math.round(height);
      if (!positiveFinite(width) || !positiveFinite(height)) return;
      try {
        const report = await core.checkQuality(width, height, config);
        if (token === qualityToken) set({ qualityReport: report });
      } catch (error) {
        console.error('Quality check failed:', error);
      }
    },

    async refreshPrintPreview() {
      const image = useImageStore.getState();
      if (!image.info) return;
      const args = printPreviewArgs();
      const token = ++printPreviewToken;
      set({ isPrintPreviewLoading: true });
      try {
        const result = await core.prepareCanvas(args);
        if (token !== printPreviewToken || useImageStore.getState().info?.path !== args.imagePath) return;
        set({
          printPreviewUrl: result.previewDataUrl,
          magnifierSourceUrl: null,
          isPrintPreviewLoading: false,
          outputInfo: {
            widthPx: result.outputWidthPx,
            heightPx: result.outputHeightPx,
            frameDepthPx: result.frameDepthPx,
            backMarginPx: result.backMarginPx,
          },
        });
      } catch (error) {
        console.error('Print preview failed:', error);
        if (token === printPreviewToken) set({ isPrintPreviewLoading: false });
      }
    },

    async refreshMagnifierSource() {
      const state = get();
      if (!useImageStore.getState().info || !state.magnifierEnabled || state.multiPanelEnabled) return;
      const startedFor = state.printPreviewUrl;
      const generation = ++magnifierGeneration;
      set({ magnifierLoading: true });
      const out = state.outputInfo;
      const longEdge = out ? Math.max(out.widthPx, out.heightPx) : 3000;
      const args = {
        ...printPreviewArgs(),
        previewLongEdge: Math.min(6000, Math.max(2500, longEdge)),
        fullSource: true,
      };
      try {
        const result = await core.prepareCanvas(args);
        const now = get();
        if (
          now.magnifierEnabled &&
          now.printPreviewUrl === startedFor &&
          useImageStore.getState().info?.path === args.imagePath
        ) {
          set({ magnifierSourceUrl: result.previewDataUrl });
        }
      } catch (error) {
        console.error('Magnifier source render failed:', error);
      } finally {
        if (generation === magnifierGeneration) set({ magnifierLoading: false });
      }
    },

    async loadSettingsFromDisk() {
      let stored: StoredSettings;
      try {
        stored = await core.loadSettings();
      } catch (error) {
        console.error('Failed to load settings:', error);
        return;
      }
      const theme = normalizeTheme(stored.theme);
      const fontSize = normalizeFontSize(stored.fontSize);
      const exportFormat: ExportFormat =
        stored.exportFormat === 'jpeg' || stored.exportFormat === 'pdf' ? stored.exportFormat : 'tiff';
      const units: Units = stored.units === 'imperial' ? 'imperial' : 'metric';
      const update: Partial<CanvasState> = {
        recentFiles: Array.isArray(stored.recentFiles) ? stored.recentFiles : [],
        edgeLabelConfig: stored.edgeLabelConfig ?? get().edgeLabelConfig,
        theme,
        fontSize,
        exportFormat,
        units,
        tiffCompression: stored.tiffCompression !== false,
        modeWrapMethods:
          stored.modeWrapMethods && typeof stored.modeWrapMethods === 'object' ? stored.modeWrapMethods : {},
        activeCalibrationProfileId: stored.activeCalibrationProfileId ?? null,
      };
      if (stored.canvasConfig) {
        const config = { ...stored.canvasConfig };
        if (!(config.outputDpi >= 300)) config.outputDpi = 300;
        update.config = config;
      }
      if (stored.markerConfig) update.markerConfig = stored.markerConfig;
      if (typeof stored.feather === 'number') update.feather = stored.feather;
      set(update);
      applyTheme(theme);
      applyFontSize(fontSize);
      useCollageStore.setState({
        gridEnabled: stored.gridEnabled ?? false,
        gridSizeMm: stored.gridSizeMm ?? 5,
        snapToGrid: stored.snapToGrid ?? true,
        snapToEdges: stored.snapToEdges ?? true,
        canvasPaddingMm: stored.canvasPaddingMm ?? 0,
      });
      get()
        .loadCalibrationProfiles()
        .catch(() => {});
      if (stored.selectedLogoId) {
        try {
          const logos = await core.listLogos();
          const logo = logos.find((l) => l.id === stored.selectedLogoId);
          if (logo) set({ selectedLogoProfile: logo });
        } catch {
          // The logo choice is only a convenience at start.
        }
      }
    },

    saveSettingsToDisk() {
      clearTimeout(saveTimer);
      saveTimer = setTimeout(() => {
        saveTimer = undefined;
        const s = get();
        const c = useCollageStore.getState();
        const settings: AppSettings = {
          canvasConfig: s.config,
          markerConfig: s.markerConfig,
          feather: s.feather,
          recentFiles: s.recentFiles,
          edgeLabelConfig: s.edgeLabelConfig,
          selectedLogoId: s.selectedLogoProfile?.id ?? null,
          activeCalibrationProfileId: s.activeCalibrationProfileId,
          theme: s.theme,
          fontSize: s.fontSize,
          exportFormat: s.exportFormat,
          tiffCompression: s.tiffCompression,
          units: s.units,
          modeWrapMethods: s.modeWrapMethods,
          gridEnabled: c.gridEnabled,
          gridSizeMm: c.gridSizeMm,
          snapToGrid: c.snapToGrid,
          snapToEdges: c.snapToEdges,
          canvasPaddingMm: c.canvasPaddingMm,
        };
        core.saveSettings(settings).catch((error) => console.error('Failed to save settings:', error));
      }, SAVE_DELAY_MS);
    },

    async loadPresets() {
      try {
        set({ presets: await core.listPresets() });
      } catch (error) {
        console.error('Failed to load presets:', error);
      }
    },

    applyPreset(preset) {
      pushUndo('applyPreset');
      const update: Partial<CanvasState> = {
        config: {
          widthMm: preset.widthMm,
          heightMm: preset.heightMm,
          frameDepthMm: preset.frameDepthMm,
          overlapMm: preset.overlapMm,
          backMarginMm: preset.backMarginMm,
          wrapMethod: preset.wrapMethod,
          outputDpi: preset.outputDpi,
        },
        feather: preset.feather,
        activePresetId: preset.id,
        crop: centeredCropForActiveImage(preset.widthMm, preset.heightMm),
      };
      if (preset.multiPanel) {
        Object.assign(update, {
          multiPanelEnabled: true,
          multiPanelConfig: preset.multiPanel,
          panelPreviewUrls: preset.multiPanel.panels.map(() => null),
          activePanelIndex: null,
          selectedPanelIndices: new Set<number>(),
          previewPanelIndex: 0,
        });
        if (preset.panelArrangement) update.panelArrangement = preset.panelArrangement;
      } else {
        update.multiPanelEnabled = false;
      }
      set(update);
      const switchMode = appModeSwitch();
      if (switchMode) {
        const mode: AppMode = preset.appMode === 'collage' ? 'collage' : preset.multiPanel ? 'multipanel' : 'single';
        switchMode(mode);
      }
      void get().refreshQuality();
      if (preset.multiPanel && !preset.panelArrangement) void get().autoArrangePanels();
      get().schedulePreviewRefresh();
      get().saveSettingsToDisk();
    },

    async saveCurrentAsPreset(name, description) {
      const id = `user-${Date.now()}`;
      const s = get();
      const preset: Preset = {
        id,
        name,
        description: description ? description : null,
        widthMm: s.config.widthMm,
        heightMm: s.config.heightMm,
        frameDepthMm: s.config.frameDepthMm,
        overlapMm: s.config.overlapMm,
        backMarginMm: s.config.backMarginMm,
        wrapMethod: s.config.wrapMethod,
        outputDpi: s.config.outputDpi,
        feather: s.feather,
        isBuiltIn: false,
        multiPanel: s.multiPanelEnabled ? s.multiPanelConfig : null,
        panelArrangement: s.multiPanelEnabled ? s.panelArrangement : null,
        appMode: currentAppMode() ?? null,
      };
      try {
        await core.savePreset(preset);
        await get().loadPresets();
        set({ activePresetId: id });
      } catch (error) {
        console.error('Failed to save preset:', error);
      }
    },

    async deletePreset(id) {
      try {
        await core.deletePreset(id);
        await get().loadPresets();
        if (get().activePresetId === id) set({ activePresetId: null });
      } catch (error) {
        console.error('Failed to delete preset:', error);
      }
    },

    async addRecentFile(path) {
      try {
        set({ recentFiles: await core.addRecentFile(path) });
      } catch (error) {
        console.error('Failed to add recent file:', error);
      }
    },

    async loadRecentFiles() {
      try {
        set({ recentFiles: await core.getRecentFiles() });
      } catch (error) {
        console.error('Failed to load recent files:', error);
      }
    },

    async loadCalibrationProfiles() {
      try {
        const profiles = await core.listCalibrationProfiles();
        set({ calibrationProfiles: profiles });
        return profiles;
      } catch (error) {
        console.error('Failed to load calibration profiles:', error);
        return [];
      }
    },

    async saveCalibrationProfile(profile) {
      const saved = await core.saveCalibrationProfile(profile);
      await get().loadCalibrationProfiles();
      return saved;
    },

    async deleteCalibrationProfile(id) {
      await core.deleteCalibrationProfile(id);
      if (get().activeCalibrationProfileId === id) {
        set({ activeCalibrationProfileId: null });
        get().saveSettingsToDisk();
      }
      await get().loadCalibrationProfiles();
    },

    autoSelectSize(width, height, dpiX, dpiY) {
      const list = get().units === 'imperial' ? get().sizes.imperial : get().sizes.metric;
      const size = chooseStandardSize(list, width, height, dpiX, dpiY);
      if (!size) return;
      set({
        config: { ...get().config, widthMm: size.w, heightMm: size.h },
        crop: centeredCropForActiveImage(size.w, size.h),
      });
      void get().refreshQuality();
    },
  };
});
