// The collage mode: frames on the canvas face, background, grid and snapping, selection and the
// collage print preview. State and the changes of its own state; the intents that record undo
// steps, refresh the preview or save the grid settings are actions and reactions.

import { create } from 'zustand';
import {
  alignment,
  distribution,
  matchedSizes,
  oneBackward,
  oneForward,
  toBack,
  toFront,
  topZ,
  type AlignMode,
  type Axis,
  type MatchMode,
} from '../collage/arrange';
import type { Rect } from '../collage/snapping';
import type { CollageItemConfig, CollageTemplate, CropRect } from '../core/types';
import { templateArea } from '../collage/frameGeometry';
import type { ImageSettings } from '../settings/jobSettings';

/** A frame as the page holds it: its picture by image-strip id, where the record names a path. */
export interface CollageItem extends Omit<CollageItemConfig, 'imagePath' | 'sourcePreview'> {
  imageId: string | null;
}

export interface CollageState {
  /** In insertion order, not drawing order. */
  items: CollageItem[];
  /** The face the frames are laid out on; a canvas of another size rescales them. */
  faceWidthMm: number | null;
  faceHeightMm: number | null;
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
  /** The job's settings (canvas, wrap, markers…) the collage had when its mode was last left. */
  jobSettings: ImageSettings | null;

  /** A frame from the defaults (100 x 100 mm at the top left, no picture) with `fields` over them. */
  addItem(fields?: Partial<CollageItem>): string;
  removeItem(id: string): void;
  removeSelectedItems(): void;
  updateItem(id: string, patch: Partial<CollageItem>): void;
  moveItem(id: string, x: number, y: number): void;
  moveSelectedItems(dx: number, dy: number): void;
  resizeItem(id: string, widthMm: number, heightMm: number): void;
  duplicateSelectedItems(): void;
  assignImage(id: string, imageId: string | null): void;
  /** Frames and background let go of the pictures `isGone` names (images that left the strip). */
  forgetImages(isGone: (imageId: string) => boolean): void;
  setItemCrop(id: string, rect: CropRect | null): void;

  setActiveItem(id: string | null): void;
  toggleSelection(id: string): void;
  /** The selection becomes `ids`, the active frame `activeId`. */
  select(ids: readonly string[], activeId: string | null): void;
  selectAll(): void;
  clearSelection(): void;

  alignItems(mode: AlignMode): void;
  distributeItems(axis: Axis, gapMm?: number): void;
  matchItemSizes(mode: MatchMode): void;
  bringToFront(id: string): void;
  sendToBack(id: string): void;
  bringForward(id: string): void;
  sendBackward(id: string): void;

  /** Lays the template's slots out on a face of the given size, keeping the pictures in order. */
  applyTemplate(template: CollageTemplate, faceWidthMm: number, faceHeightMm: number): void;
  /** Scales positions and sizes from one face to another; nothing for an old face without area. */
  rescaleItems(oldWidthMm: number, oldHeightMm: number, newWidthMm: number, newHeightMm: number): void;
  setFace(widthMm: number, heightMm: number): void;

  setBackgroundColor(color: string): void;
  setBackgroundImage(imageId: string | null): void;
  setBackgroundPos(x: number, y: number): void;
  setBackgroundScale(scale: number): void;
  setEditingBackground(editing: boolean): void;
  resetBackgroundTransform(): void;
  setGridEnabled(enabled: boolean): void;
  setGridSize(mm: number): void;
  setSnapToGrid(enabled: boolean): void;
  setSnapToEdges(enabled: boolean): void;
  setCanvasPadding(mm: number): void;
  setCollageViewMode(mode: 'editor' | 'preview'): void;
  setPreview(url: string | null, loading: boolean): void;
  setPreviewLoading(loading: boolean): void;
  setJobSettings(settings: ImageSettings | null): void;
  reset(): void;
}

function newItemId(): string {
  return globalThis.crypto?.randomUUID?.() ?? `item-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

type CollageFace = Pick<
  CollageState,
  | 'items'
  | 'faceWidthMm'
  | 'faceHeightMm'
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
    faceWidthMm: null,
    faceHeightMm: null,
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

/** The frames an edit of "the selection" works on: the selection, else the active frame alone. */
function targets(state: CollageState): Set<string> {
  if (state.selectedItemIds.size > 0) return state.selectedItemIds;
  return new Set(
    state.activeItemId && state.items.some((i) => i.id === state.activeItemId) ? [state.activeItemId] : [],
  );
}

export const useCollageStore = create<CollageState>()((set, get) => {
  const change = (ids: ReadonlySet<string>, patch: (item: CollageItem) => Partial<CollageItem>) =>
    set({ items: get().items.map((item) => (ids.has(item.id) ? { ...item, ...patch(item) } : item)) });
  const place = (patches: Map<string, Partial<Rect>>) => {
    if (patches.size > 0) change(new Set(patches.keys()), (item) => patches.get(item.id)!);
  };
  const selected = () => get().items.filter((item) => get().selectedItemIds.has(item.id));
  const setZ = (z: Map<string, number>) => {
    if (z.size > 0)
      set({ items: get().items.map((item) => (z.has(item.id) ? { ...item, zIndex: z.get(item.id)! } : item)) });
  };

  return {
    ...emptyFace(),
    gridEnabled: false,
    gridSizeMm: 5,
    snapToGrid: true,
    snapToEdges: true,
    canvasPaddingMm: 6,
    collageViewMode: 'editor',
    isPreviewLoading: false,
    jobSettings: null,

    addItem(fields = {}) {
      const items = get().items;
      const item: CollageItem = {
        id: newItemId(),
        imageId: null,
        x: 0,
        y: 0,
        widthMm: 100,
        heightMm: 100,
        cropRect: null,
        rotation: 0,
        zIndex: topZ(items, -1) + 1,
        border: null,
        shadow: null,
        opacity: 1,
        ...fields,
      };
      set({ items: [...items, item] });
      return item.id;
    },

    removeItem(id) {
      const selectedItemIds = new Set(get().selectedItemIds);
      selectedItemIds.delete(id);
      set({
        items: get().items.filter((item) => item.id !== id),
        activeItemId: get().activeItemId === id ? null : get().activeItemId,
        selectedItemIds,
      });
    },

    removeSelectedItems() {
      const { selectedItemIds, activeItemId } = get();
      const gone = selectedItemIds.size === 0 && activeItemId ? new Set([activeItemId]) : selectedItemIds;
      set({ items: get().items.filter((item) => !gone.has(item.id)), activeItemId: null, selectedItemIds: new Set() });
    },

    updateItem(id, patch) {
      change(new Set([id]), () => patch);
    },

    moveItem(id, x, y) {
      change(new Set([id]), () => ({ x, y }));
    },

    moveSelectedItems(dx, dy) {
      change(targets(get()), (item) => ({ x: item.x + dx, y: item.y + dy }));
    },

    resizeItem(id, widthMm, heightMm) {
      change(new Set([id]), () => ({ widthMm, heightMm }));
    },

    duplicateSelectedItems() {
      const ids = targets(get());
      if (ids.size === 0) return;
      const items = get().items;
      let z = topZ(items, 0);
      const copies = items
        .filter((item) => ids.has(item.id))
        .map((item): CollageItem => ({ ...item, id: newItemId(), x: item.x + 10, y: item.y + 10, zIndex: ++z }));
      set({
        items: [...items, ...copies],
        selectedItemIds: new Set(copies.map((c) => c.id)),
        activeItemId: copies[0].id,
      });
    },

    assignImage(id, imageId) {
      change(new Set([id]), () => ({ imageId, cropRect: null }));
    },

    forgetImages(isGone) {
      const { items, backgroundImageId, updateItem, setBackgroundImage } = get();
      for (const item of items) {
        if (item.imageId && isGone(item.imageId)) updateItem(item.id, { imageId: null, cropRect: null });
      }
      if (backgroundImageId && isGone(backgroundImageId)) setBackgroundImage(null);
    },

    setItemCrop(id, cropRect) {
      change(new Set([id]), () => ({ cropRect }));
    },

    setActiveItem(activeItemId) {
      set({ activeItemId });
    },

    toggleSelection(id) {
      const selectedItemIds = new Set(get().selectedItemIds);
      if (selectedItemIds.has(id)) selectedItemIds.delete(id);
      else selectedItemIds.add(id);
      set({ selectedItemIds, activeItemId: id });
    },

    select(ids, activeItemId) {
      set({ selectedItemIds: new Set(ids), activeItemId });
    },

    selectAll() {
      set({ selectedItemIds: new Set(get().items.map((item) => item.id)) });
    },

    clearSelection() {
      set({ selectedItemIds: new Set(), activeItemId: null });
    },

    alignItems(mode) {
      place(alignment(selected(), mode));
    },

    distributeItems(axis, gapMm) {
      place(distribution(selected(), axis, gapMm));
    },

    matchItemSizes(mode) {
      const active = get().items.find((i) => i.id === get().activeItemId);
      if (active) place(matchedSizes(selected(), active, mode));
    },

    bringToFront(id) {
      setZ(toFront(get().items, id));
    },

    sendToBack(id) {
      setZ(toBack(get().items, id));
    },

    bringForward(id) {
      setZ(oneForward(get().items, id));
    },

    sendBackward(id) {
      setZ(oneBackward(get().items, id));
    },

    applyTemplate(template, faceWidthMm, faceHeightMm) {
      const area = templateArea(faceWidthMm, faceHeightMm, get().canvasPaddingMm);
      const current = get().items;
      const items = template.items.map((slot, i): CollageItem => ({
        id: newItemId(),
        imageId: current[i]?.imageId ?? null,
        x: area.x + slot.x * area.widthMm,
        y: area.y + slot.y * area.heightMm,
        widthMm: slot.width * area.widthMm,
        heightMm: slot.height * area.heightMm,
        cropRect: null,
        rotation: template.isBuiltIn ? 0 : (slot.rotation ?? 0),
        zIndex: i,
        border: template.isBuiltIn ? null : (slot.border ?? null),
        shadow: template.isBuiltIn ? null : (slot.shadow ?? null),
        opacity: template.isBuiltIn ? 1 : (slot.opacity ?? 1),
      }));
      set({
        items,
        faceWidthMm,
        faceHeightMm,
        activeItemId: null,
        selectedItemIds: new Set(),
        collagePreviewUrl: null,
      });
    },

    rescaleItems(oldWidthMm, oldHeightMm, newWidthMm, newHeightMm) {
      if (oldWidthMm <= 0 || oldHeightMm <= 0) return;
      const sx = newWidthMm / oldWidthMm;
      const sy = newHeightMm / oldHeightMm;
      set({
        items: get().items.map((item) => ({
          ...item,
          x: item.x * sx,
          widthMm: item.widthMm * sx,
          y: item.y * sy,
          heightMm: item.heightMm * sy,
        })),
        collagePreviewUrl: null,
      });
    },

    setFace(faceWidthMm, faceHeightMm) {
      set({ faceWidthMm, faceHeightMm });
    },

    setBackgroundColor(backgroundColor) {
      set({ backgroundColor });
    },

    setBackgroundImage(backgroundImageId) {
      set({ backgroundImageId, backgroundPosX: 0.5, backgroundPosY: 0.5, backgroundScale: 1 });
    },

    setBackgroundPos(x, y) {
      set({ backgroundPosX: clamp(x, 0, 1), backgroundPosY: clamp(y, 0, 1) });
    },

    setBackgroundScale(scale) {
      set({ backgroundScale: clamp(scale, 1, 3) });
    },

    setEditingBackground(isEditingBackground) {
      set({ isEditingBackground });
    },

    resetBackgroundTransform() {
      set({ backgroundPosX: 0.5, backgroundPosY: 0.5, backgroundScale: 1 });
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

    setJobSettings(jobSettings) {
      set({ jobSettings });
    },

    reset() {
      set(emptyFace());
    },
  };
});

/** The part of the collage the undo history keeps and puts back. */
export type CollageUndoPart = Pick<
  CollageState,
  | 'items'
  | 'faceWidthMm'
  | 'faceHeightMm'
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
      faceWidthMm: c.faceWidthMm,
      faceHeightMm: c.faceHeightMm,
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
