// The collage mode: frames on the canvas face, background, grid and snapping, and the collage
// print preview. State and plain setters; the editing intents that record undo steps, refresh
// the preview or save the grid settings are actions and reactions.

import { create } from 'zustand';
import type { CollageItemConfig, CollageTemplate } from '../core/types';

/** A frame as the page holds it: its picture by image-strip id, where the record names a path. */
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
  collageViewMode: 'editor' | 'preview';
  collagePreviewUrl: string | null;
  isPreviewLoading: boolean;

  updateItem(id: string, patch: Partial<CollageItem>): void;
  /** Lays the template's slots out on a face of the given size, keeping the pictures in order. */
  applyTemplate(template: CollageTemplate, faceWidthMm: number, faceHeightMm: number): void;
  setBackgroundColor(color: string): void;
  setBackgroundImage(imageId: string | null): void;
  setGridEnabled(enabled: boolean): void;
  setGridSize(mm: number): void;
  setSnapToGrid(enabled: boolean): void;
  setSnapToEdges(enabled: boolean): void;
  setCanvasPadding(mm: number): void;
  setCollageViewMode(mode: 'editor' | 'preview'): void;
  setPreview(url: string | null, loading: boolean): void;
  setPreviewLoading(loading: boolean): void;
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

// An empty canvas face; clearing the collage returns to it but keeps grid and snapping.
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

export const useCollageStore = create<CollageState>()((set, get) => ({
  ...emptyFace(),
  gridEnabled: false,
  gridSizeMm: 5,
  snapToGrid: true,
  snapToEdges: true,
  canvasPaddingMm: 6,
  collageViewMode: 'editor',
  isPreviewLoading: false,

  updateItem(id, patch) {
    set({ items: get().items.map((item) => (item.id === id ? { ...item, ...patch } : item)) });
  },

  applyTemplate(template, faceWidthMm, faceHeightMm) {
    const p = get().canvasPaddingMm;
    const w = Math.max(10, faceWidthMm - 2 * p);
    const h = Math.max(10, faceHeightMm - 2 * p);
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

  setBackgroundColor(color) {
    set({ backgroundColor: color });
  },

  setBackgroundImage(imageId) {
    set({ backgroundImageId: imageId, backgroundPosX: 0.5, backgroundPosY: 0.5, backgroundScale: 1 });
  },

  setGridEnabled(enabled) {
    set({ gridEnabled: enabled });
  },

  setGridSize(mm) {
    set({ gridSizeMm: Math.max(1, mm) });
  },

  setSnapToGrid(enabled) {
    set({ snapToGrid: enabled });
  },

  setSnapToEdges(enabled) {
    set({ snapToEdges: enabled });
  },

  setCanvasPadding(mm) {
    set({ canvasPaddingMm: Math.max(0, mm) });
  },

  setCollageViewMode(mode) {
    set({ collageViewMode: mode });
  },

  setPreview(collagePreviewUrl, isPreviewLoading) {
    set({ collagePreviewUrl, isPreviewLoading });
  },

  setPreviewLoading(isPreviewLoading) {
    set({ isPreviewLoading });
  },

  reset() {
    set(emptyFace());
  },
}));

/** The part of the collage the undo history keeps and puts back. */
export type CollageUndoPart = Pick<
  CollageState,
  | 'items'
  | 'backgroundColor'
  | 'backgroundImageId'
  | 'gridEnabled'
  | 'gridSizeMm'
  | 'snapToGrid'
  | 'snapToEdges'
  | 'canvasPaddingMm'
>;

export const collageUndoable = {
  capture: (): CollageUndoPart => {
    const c = useCollageStore.getState();
    return {
      items: c.items,
      backgroundColor: c.backgroundColor,
      backgroundImageId: c.backgroundImageId,
      gridEnabled: c.gridEnabled,
      gridSizeMm: c.gridSizeMm,
      snapToGrid: c.snapToGrid,
      snapToEdges: c.snapToEdges,
      canvasPaddingMm: c.canvasPaddingMm,
    };
  },
  restore: (part: CollageUndoPart) => useCollageStore.setState({ ...part }),
};
