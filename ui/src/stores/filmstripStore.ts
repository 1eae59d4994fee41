// The image strip: the opened images in the order they were added, each with its cached
// previews and its own settings, the active image and the multi-selection.

import { create } from 'zustand';
import type { ImageInfo } from '../core/types';
import type { ImageSettings } from '../settings/jobSettings';

export interface FilmstripImage {
  id: string;
  path: string;
  fileName: string;
  thumbnailUrl: string | null;
  sourcePreviewUrl: string | null;
  info: ImageInfo | null;
  /** The image's own settings; those of the active image live in the job store until it is left. */
  settings: ImageSettings;
}

export interface FilmstripState {
  images: FilmstripImage[];
  activeImageId: string | null;
  selectedIds: Set<string>;
  isExportingAll: boolean;

  append(entries: FilmstripImage[]): void;
  /** Changes an entry found by id at the time of the change; a removed entry stays removed. */
  updateImage(id: string, patch: (image: FilmstripImage) => Partial<FilmstripImage>): void;
  setImages(images: FilmstripImage[], activeImageId: string | null): void;
  setActiveImageId(id: string | null): void;
  toggleSelection(id: string): void;
  /** Adds every entry between the two, both included, in either direction. */
  selectRange(fromId: string, toId: string): void;
  selectAll(): void;
  clearSelection(): void;
  setExportingAll(exporting: boolean): void;
}

let idCounter = 0;

/** "fs-" + milliseconds + "-" + a counter that starts at 1 when the page loads. */
export function newFilmstripId(): string {
  idCounter += 1;
  return `fs-${Date.now()}-${idCounter}`;
}

export const useFilmstripStore = create<FilmstripState>()((set, get) => ({
  images: [],
  activeImageId: null,
  selectedIds: new Set(),
  isExportingAll: false,

  append(entries) {
    set({ images: [...get().images, ...entries] });
  },

  updateImage(id, patch) {
    set({ images: get().images.map((image) => (image.id === id ? { ...image, ...patch(image) } : image)) });
  },

  setImages(images, activeImageId) {
    set({ images, activeImageId });
  },

  setActiveImageId(activeImageId) {
    set({ activeImageId });
  },

  toggleSelection(id) {
    const selectedIds = new Set(get().selectedIds);
    if (selectedIds.has(id)) selectedIds.delete(id);
    else selectedIds.add(id);
    set({ selectedIds });
  },

  selectRange(fromId, toId) {
    const images = get().images;
    const a = images.findIndex((image) => image.id === fromId);
    const b = images.findIndex((image) => image.id === toId);
    if (a < 0 || b < 0) return;
    const selectedIds = new Set(get().selectedIds);
    for (let i = Math.min(a, b); i <= Math.max(a, b); i++) selectedIds.add(images[i].id);
    set({ selectedIds });
  },

  selectAll() {
    set({ selectedIds: new Set(get().images.map((image) => image.id)) });
  },

  clearSelection() {
    set({ selectedIds: new Set() });
  },

  setExportingAll(isExportingAll) {
    set({ isExportingAll });
  },
}));

/** The selected ids that still name an image of the strip, in the strip's order. */
export function selectedImageIds(state: Pick<FilmstripState, 'images' | 'selectedIds'>): string[] {
  return state.images.filter((image) => state.selectedIds.has(image.id)).map((image) => image.id);
}
