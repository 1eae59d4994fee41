// The collage mode: frames on the canvas face, background, grid and snapping, templates and the
// collage print preview. The frame-editing actions are added with the collage editor.

import { create } from 'zustand';
import * as core from '../core/commands';
import type { CollageConfig, CollageItemConfig, CollageTemplate } from '../core/types';
import { useCanvasStore } from './canvasStore';
import { BUILT_IN_TEMPLATES } from './collageTemplates';
import { useFilmstripStore } from './filmstripStore';
import { useHistoryStore } from './historyStore';

/** A frame as the page holds it: its picture by filmstrip id, where the record names a path. */
export interface CollageItem extends Omit<CollageItemConfig, 'imagePath' | 'sourcePreview'> {
  imageId: string | null;
}

export interface CollageState {
  items: CollageItem[];
  backgroundColor: string;
  backgroundImageId: string | null;
  backgroundPosX: number;
  backgroundPosY: number;
  backgroundScale: number;
  isEditingBackground: boolean;
  gridEnabled: boolean;
  gridSizeMm: number;
  snapToGrid: boolean;
  snapToEdges: boolean;
  canvasPaddingMm: number;
  activeItemId: string | null;
  selectedItemIds: Set<string>;
  templates: CollageTemplate[];
  collageViewMode: 'editor' | 'preview';
  collagePreviewUrl: string | null;
  isPreviewLoading: boolean;

  updateItem(id: string, patch: Partial<CollageItem>): void;
  applyTemplate(template: CollageTemplate): void;
  loadTemplates(): Promise<void>;
  saveTemplate(template: CollageTemplate): Promise<void>;
  deleteTemplate(id: string): Promise<void>;
  setBackgroundColor(color: string): void;
  setBackgroundImage(imageId: string | null): void;
  setGridEnabled(enabled: boolean): void;
  setGridSize(mm: number): void;
  setSnapToGrid(enabled: boolean): void;
  setSnapToEdges(enabled: boolean): void;
  setCanvasPadding(mm: number): void;
  setCollageViewMode(mode: 'editor' | 'preview'): void;
  refreshPreview(): Promise<void>;
  reset(): void;
}

function newItemId(): string {
  return globalThis.crypto?.randomUUID?.() ?? `item-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

type CollageFace = Pick<
  CollageState,
  | 'items'
  | 'backgroundColor'
  | 'backgroundImageId'
  | 'backgroundPosX'
  | 'backgroundPosY'
  | 'backgroundScale'
  | 'isEditingBackground'
  | 'activeItemId'
  | 'selectedItemIds'
  | 'collagePreviewUrl'
>;

// An empty canvas face; clearing the collage returns to it but keeps grid, snapping and templates.
function emptyFace(): CollageFace {
  return {
    items: [],
    backgroundColor: '#ffffff',
    backgroundImageId: null,
    backgroundPosX: 0.5,
    backgroundPosY: 0.5,
    backgroundScale: 1,
    isEditingBackground: false,
    activeItemId: null,
    selectedItemIds: new Set(),
    collagePreviewUrl: null,
  };
}

const saveSettings = () => useCanvasStore.getState().saveSettingsToDisk();

// Collage previews may overlap; only the newest request may store its picture.
let previewToken = 0;

export const useCollageStore = create<CollageState>()((set, get) => ({
  ...emptyFace(),
  gridEnabled: false,
  gridSizeMm: 5,
  snapToGrid: true,
  snapToEdges: true,
  canvasPaddingMm: 6,
  templates: [...BUILT_IN_TEMPLATES],
  collageViewMode: 'editor',
  isPreviewLoading: false,

  updateItem(id, patch) {
    useHistoryStore.getState().pushUndo('updateItem');
    set({ items: get().items.map((item) => (item.id === id ? { ...item, ...patch } : item)) });
  },

  applyTemplate(template) {
    useHistoryStore.getState().pushUndo('applyTemplate');
    const { widthMm: W, heightMm: H } = useCanvasStore.getState().config;
    const p = get().canvasPaddingMm;
    const w = Math.max(10, W - 2 * p);
    const h = Math.max(10, H - 2 * p);
    const current = get().items;
    const items = template.items.map((slot, i): CollageItem => ({
      id: newItemId(),
      imageId: current[i]?.imageId ?? null,
      x: p + slot.x * w,
      y: p + slot.y * h,
      widthMm: slot.width * w,
      heightMm: slot.height * h,
      cropRect: null,
      rotation: template.isBuiltIn ? 0 : (slot.rotation ?? 0),
      zIndex: i,
      border: template.isBuiltIn ? null : (slot.border ?? null),
      shadow: template.isBuiltIn ? null : (slot.shadow ?? null),
      opacity: template.isBuiltIn ? 1 : (slot.opacity ?? 1),
    }));
    set({ items, activeItemId: null, selectedItemIds: new Set(), collagePreviewUrl: null });
  },

  async loadTemplates() {
    try {
      const user = await core.listCollageTemplates();
      set({ templates: [...BUILT_IN_TEMPLATES, ...(Array.isArray(user) ? user : [])] });
    } catch (error) {
      console.error('Failed to load collage templates:', error);
      set({ templates: [...BUILT_IN_TEMPLATES] });
    }
  },

  async saveTemplate(template) {
    try {
      await core.saveCollageTemplate(template);
      const templates = get().templates;
      const at = templates.findIndex((t) => t.id === template.id);
      set({
        templates: at >= 0 ? templates.map((t, i) => (i === at ? template : t)) : [...templates, template],
      });
    } catch (error) {
      console.error('Failed to save collage template:', error);
    }
  },

  async deleteTemplate(id) {
    try {
      await core.deleteCollageTemplate(id);
      set({ templates: get().templates.filter((t) => t.id !== id) });
    } catch (error) {
      console.error('Failed to delete collage template:', error);
    }
  },

  setBackgroundColor(color) {
    useHistoryStore.getState().pushUndo('setBackgroundColor');
    set({ backgroundColor: color });
    void get().refreshPreview();
  },

  setBackgroundImage(imageId) {
    useHistoryStore.getState().pushUndo('setBackgroundImage');
    set({ backgroundImageId: imageId, backgroundPosX: 0.5, backgroundPosY: 0.5, backgroundScale: 1 });
    void get().refreshPreview();
  },

  setGridEnabled(enabled) {
    set({ gridEnabled: enabled });
    saveSettings();
  },

  setGridSize(mm) {
    set({ gridSizeMm: Math.max(1, mm) });
    saveSettings();
  },

  setSnapToGrid(enabled) {
    set({ snapToGrid: enabled });
    saveSettings();
  },

  setSnapToEdges(enabled) {
    set({ snapToEdges: enabled });
    saveSettings();
  },

  setCanvasPadding(mm) {
    useHistoryStore.getState().pushUndo('setCanvasPadding');
    set({ canvasPaddingMm: Math.max(0, mm) });
    saveSettings();
  },

  setCollageViewMode(mode) {
    set({ collageViewMode: mode });
    if (mode === 'preview') void get().refreshPreview();
  },

  async refreshPreview() {
    const state = get();
    const images = useFilmstripStore.getState().images;
    const byId = new Map(images.map((image) => [image.id, image]));
    const collageConfig: CollageConfig = {
      items: state.items.map((item) => {
        const image = item.imageId ? byId.get(item.imageId) : undefined;
        return {
          id: item.id,
          imagePath: image?.path ?? null,
          sourcePreview: image?.sourcePreviewUrl ?? null,
          x: item.x,
          y: item.y,
          widthMm: item.widthMm,
          heightMm: item.heightMm,
          cropRect: item.cropRect,
          rotation: item.rotation,
          zIndex: item.zIndex,
          border: item.border,
          shadow: item.shadow,
          opacity: item.opacity,
        };
      }),
      backgroundColor: state.backgroundColor,
      backgroundImagePath: (state.backgroundImageId && byId.get(state.backgroundImageId)?.path) || null,
      backgroundPosX: state.backgroundPosX,
      backgroundPosY: state.backgroundPosY,
      backgroundScale: state.backgroundScale,
    };
    const canvas = useCanvasStore.getState();
    const token = ++previewToken;
    set({ isPreviewLoading: true });
    try {
      const result = await core.prepareCollagePreview({
        collageConfig,
        canvasConfig: canvas.config,
        markerConfig: canvas.markerConfig,
        edgeLabelConfig: canvas.edgeLabelConfig,
        logoProfile: canvas.getActiveLogoProfile(),
      });
      if (token === previewToken) set({ collagePreviewUrl: result.previewDataUrl, isPreviewLoading: false });
    } catch (error) {
      console.error('Collage preview failed:', error);
      if (token === previewToken) set({ isPreviewLoading: false });
    }
  },

  reset() {
    set(emptyFace());
  },
}));
