// The multi-panel part of the job store: the panel layout, the core's arrangement of the panels
// on the image, and the panel and assembly previews. The hand-editing tools (align, distribute,
// match, panel sizes) are added with the multi-panel section.

import type { StateCreator } from 'zustand';
import * as core from '../core/commands';
import type { MultiPanelConfig, PanelArrangement } from '../core/types';
import { isAnisotropic } from '../geometry/orientation';
import type { CanvasState } from './canvasStore';
import { useHistoryStore } from './historyStore';
import { useImageStore } from './imageStore';

export interface MultiPanelSlice {
  multiPanelEnabled: boolean;
  multiPanelConfig: MultiPanelConfig;
  panelArrangement: PanelArrangement | null;
  activePanelIndex: number | null;
  selectedPanelIndices: Set<number>;
  previewPanelIndex: number;
  panelPreviewUrls: (string | null)[];
  assemblyPreviewUrl: string | null;
  isAssemblyLoading: boolean;

  setMultiPanelEnabled(enabled: boolean): void;
  setMultiPanelConfig(config: MultiPanelConfig): void;
  setActivePanelIndex(index: number | null): void;
  setSelectedPanelIndices(indices: Set<number>): void;
  setPreviewPanelIndex(index: number): void;
  autoArrangePanels(): Promise<void>;
  refreshPanelPreview(index: number): Promise<void>;
  refreshAssemblyPreview(): Promise<void>;
}

export const DEFAULT_MULTI_PANEL: MultiPanelConfig = {
  panels: [0, 1, 2].map((index) => ({ index, widthMm: 400, heightMm: 400 })),
  layout: { type: 'horizontal' },
  gapMm: 0,
};

// Renders may overlap; only the newest request per panel (and for the assembly) is stored.
const panelTokens = new Map<number, number>();
let panelTokenCounter = 0;
let assemblyToken = 0;

export const createMultiPanelSlice: StateCreator<CanvasState, [], [], MultiPanelSlice> = (set, get) => ({
  multiPanelEnabled: false,
  multiPanelConfig: DEFAULT_MULTI_PANEL,
  panelArrangement: null,
  activePanelIndex: null,
  selectedPanelIndices: new Set(),
  previewPanelIndex: 0,
  panelPreviewUrls: [],
  assemblyPreviewUrl: null,
  isAssemblyLoading: false,

  setMultiPanelEnabled(enabled) {
    useHistoryStore.getState().pushUndo('setMultiPanelEnabled');
    set({ multiPanelEnabled: enabled, activePanelIndex: null, selectedPanelIndices: new Set(), previewPanelIndex: 0 });
    if (enabled) void get().autoArrangePanels();
  },

  setMultiPanelConfig(config) {
    set({ multiPanelConfig: config });
    void get().autoArrangePanels();
  },

  setActivePanelIndex(index) {
    set({ activePanelIndex: index });
  },

  setSelectedPanelIndices(indices) {
    set({ selectedPanelIndices: new Set(indices) });
  },

  setPreviewPanelIndex(index) {
    set({ previewPanelIndex: index });
    if (!get().panelPreviewUrls[index]) void get().refreshPanelPreview(index);
  },

  async autoArrangePanels() {
    const info = useImageStore.getState().info;
    const { multiPanelConfig, config } = get();
    if (!info || multiPanelConfig.panels.length < 2) return;
    const count = multiPanelConfig.panels.length;
    try {
      const arrangement = await core.calculatePanelArrangement(
        multiPanelConfig,
        info.width,
        info.height,
        config.frameDepthMm,
        config.wrapMethod.type === 'imageWrap',
      );
      set({ panelArrangement: arrangement, panelPreviewUrls: new Array(count).fill(null), assemblyPreviewUrl: null });
      void get().refreshQuality();
      get().schedulePreviewRefresh();
      if (get().viewMode === 'assembly') void get().refreshAssemblyPreview();
    } catch (error) {
      console.error('Failed to calculate panel arrangement:', error);
    }
  },

  async refreshPanelPreview(index) {
    const image = useImageStore.getState();
    const state = get();
    const panel = state.multiPanelConfig.panels[index];
    const rect = state.panelArrangement?.rects[index];
    if (!image.info || !panel || !rect) return;
    const token = ++panelTokenCounter;
    panelTokens.set(index, token);
    set({ isPrintPreviewLoading: true });
    const markers = state.markerConfig;
    const explicit = markers.showPrintDirection;
    try {
      const result = await core.prepareCanvas({
        imagePath: image.info.path,
        config: { ...state.config, widthMm: panel.widthMm, heightMm: panel.heightMm },
        crop: {
          x: Math.round(rect.x),
          y: Math.round(rect.y),
          width: Math.round(rect.width),
          height: Math.round(rect.height),
        },
        feather: state.feather,
        markerConfig: {
          ...markers,
          showPrintDirection:
            explicit === undefined || explicit === null ? isAnisotropic(state.getActiveCalibrationProfile()) : explicit,
        },
        edgeLabelConfig: state.edgeLabelConfig,
        logoProfile: state.getActiveLogoProfile(),
        sourcePreview: image.sourcePreviewUrl ?? null,
        multiPanelConfig: state.multiPanelConfig,
        currentPanelIndex: index,
      });
      if (panelTokens.get(index) !== token) return;
      const urls = [...get().panelPreviewUrls];
      urls[index] = result.previewDataUrl;
      set({ panelPreviewUrls: urls, isPrintPreviewLoading: false });
    } catch (error) {
      console.error(`Failed to refresh panel ${index} preview:`, error);
      if (panelTokens.get(index) === token) set({ isPrintPreviewLoading: false });
    }
  },

  async refreshAssemblyPreview() {
    const image = useImageStore.getState();
    const state = get();
    if (!image.info || !state.panelArrangement) return;
    const token = ++assemblyToken;
    set({ isAssemblyLoading: true });
    try {
      const result = await core.prepareAssemblyView({
        imagePath: image.info.path,
        multiPanelConfig: state.multiPanelConfig,
        panelRects: state.panelArrangement.rects,
        canvasConfig: state.config,
        sourcePreview: image.sourcePreviewUrl ?? null,
        origWidth: image.info.width,
        origHeight: image.info.height,
      });
      if (token === assemblyToken) set({ assemblyPreviewUrl: result.previewDataUrl, isAssemblyLoading: false });
    } catch (error) {
      console.error('Assembly preview failed:', error);
      if (token === assemblyToken) set({ isAssemblyLoading: false });
    }
  },
});
