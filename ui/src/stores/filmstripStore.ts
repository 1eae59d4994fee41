// The list of opened images, each with its cached previews and its own job settings.
// Copying settings to the selection and the batch export are added with the export panel.

import i18next from 'i18next';
import { create } from 'zustand';
import * as core from '../core/commands';
import { platform } from '../core/platform';
import type { ImageInfo } from '../core/types';
import { aspectOf, centeredCrop, clampCrop } from '../geometry/crop';
import { fileNameOf, hasAcceptedExtension } from '../geometry/files';
import { currentAppMode } from '../shell/globals';
import { useCanvasStore } from './canvasStore';
import { useCollageStore } from './collageStore';
import { newFilmstripId, snapshotImageSettings, type ImageSettingsSnapshot } from './imageSettings';
import { useImageStore } from './imageStore';

export interface FilmstripImage {
  id: string;
  path: string;
  fileName: string;
  thumbnailUrl: string | null;
  sourcePreviewUrl: string | null;
  info: ImageInfo | null;
  settings: ImageSettingsSnapshot;
}

export interface FilmstripState {
  images: FilmstripImage[];
  activeImageId: string | null;
  selectedIds: Set<string>;
  isExportingAll: boolean;

  addImages(paths: string[]): Promise<void>;
  setActiveImage(id: string): void;
  toggleSelection(id: string): void;
  selectRange(fromId: string, toId: string): void;
  selectAll(): void;
  clearSelection(): void;
  removeImage(id: string): void;
  clearAll(): void;
  snapshotActiveSettings(): void;
}

export const MAX_PARALLEL_LOADS = 4;
const MESSAGE_INTERVAL_MS = 2000;
let lastUnsupportedMessage = 0;

function currentSnapshot(): ImageSettingsSnapshot {
  return snapshotImageSettings(useCanvasStore.getState());
}

function findImage(id: string | null): FilmstripImage | undefined {
  return id === null ? undefined : useFilmstripStore.getState().images.find((image) => image.id === id);
}

function updateImage(id: string, patch: (image: FilmstripImage) => Partial<FilmstripImage>): void {
  useFilmstripStore.setState((state) => ({
    images: state.images.map((image) => (image.id === id ? { ...image, ...patch(image) } : image)),
  }));
}

/** The canvas an image written by the collage maker was made for, applied to its settings. */
function withOrderSize(settings: ImageSettingsSnapshot, info: ImageInfo): ImageSettingsSnapshot | null {
  const w = info.collageMakerWidth;
  const h = info.collageMakerHeight;
  if (!w || !h) return null;
  const canvas = useCanvasStore.getState();
  const config = { ...(settings.config ?? canvas.config), widthMm: w, heightMm: h };
  const label = settings.edgeLabelConfig ?? canvas.edgeLabelConfig;
  const fields = label.fields.includes('customText') ? [...label.fields] : [...label.fields, 'customText' as const];
  return {
    ...settings,
    config,
    edgeLabelConfig: {
      ...label,
      enabled: true,
      customText: `${info.collageMakerOrder ?? ''}/${info.collageMakerItem ?? ''}`,
      fields,
    },
    crop: centeredCrop(info.width, info.height, aspectOf(w, h)),
  };
}

async function loadEntry(id: string, path: string, fileName: string): Promise<void> {
  let info: ImageInfo;
  let thumbnailUrl: string;
  try {
    info = await core.loadImage(path);
    thumbnailUrl = (await core.generateFilmstripThumbnail(path)).thumbnailDataUrl;
  } catch (error) {
    console.error(`Failed to load thumbnail for ${fileName}:`, error);
    useFilmstripStore.setState((state) => ({ images: state.images.filter((image) => image.id !== id) }));
    return;
  }
  const entry = findImage(id);
  if (!entry) return;
  const adjusted = withOrderSize(entry.settings, info);
  updateImage(id, () => ({ info, thumbnailUrl, ...(adjusted ? { settings: adjusted } : {}) }));
  if (adjusted && useFilmstripStore.getState().activeImageId === id) {
    useCanvasStore.getState().restoreImageSettings({
      config: adjusted.config,
      crop: adjusted.crop,
      edgeLabelConfig: adjusted.edgeLabelConfig,
    });
  }
  core
    .generateSourcePreview(path)
    .then((r) => updateImage(id, () => ({ sourcePreviewUrl: r.sourcePreviewDataUrl })))
    .catch(() => {});
}

function showUnsupported(fileNames: string[]): void {
  const now = Date.now();
  if (lastUnsupportedMessage !== 0 && now - lastUnsupportedMessage <= MESSAGE_INTERVAL_MS) return;
  lastUnsupportedMessage = now;
  platform()
    .message(i18next.t('common.unsupportedFormatMessage', { files: fileNames.join('\n') }), {
      title: i18next.t('common.unsupportedFormat'),
      kind: 'error',
    })
    .catch(() => {});
}

/** Puts an entry into the image store: from its cache when loaded, else through the core. */
function showInImageStore(entry: FilmstripImage, onPreview?: (url: string) => void): void {
  const image = useImageStore.getState();
  if (entry.info && entry.thumbnailUrl && entry.sourcePreviewUrl) {
    image.restoreFromCache(entry.path, entry.info, entry.thumbnailUrl, entry.sourcePreviewUrl);
  } else if (entry.info && entry.thumbnailUrl) {
    image.restoreFromCache(entry.path, entry.info, entry.thumbnailUrl, null);
    core
      .generateSourcePreview(entry.path)
      .then((r) => {
        useImageStore.getState().setSourcePreview(r.sourcePreviewDataUrl);
        updateImage(entry.id, () => ({ sourcePreviewUrl: r.sourcePreviewDataUrl }));
        onPreview?.(r.sourcePreviewDataUrl);
      })
      .catch((error) => {
        if (onPreview) console.error('Failed to load source preview:', error);
      });
  } else {
    void image.loadImage(entry.path);
  }
}

function forgetInCollage(isGone: (imageId: string) => boolean): void {
  const collage = useCollageStore.getState();
  for (const item of collage.items) {
    if (item.imageId && isGone(item.imageId)) collage.updateItem(item.id, { imageId: null, cropRect: null });
  }
  if (collage.backgroundImageId && isGone(collage.backgroundImageId)) collage.setBackgroundImage(null);
}

export const useFilmstripStore = create<FilmstripState>()((set, get) => ({
  images: [],
  activeImageId: null,
  selectedIds: new Set(),
  isExportingAll: false,

  async addImages(paths) {
    const known = new Set(get().images.map((image) => image.path));
    const fresh = paths.filter((path) => !known.has(path));
    if (fresh.length === 0) return;
    const accepted = fresh.filter(hasAcceptedExtension);
    const rejected = fresh.filter((path) => !hasAcceptedExtension(path)).map(fileNameOf);
    if (rejected.length > 0) showUnsupported(rejected);
    if (accepted.length === 0) return;

    if (get().activeImageId !== null) get().snapshotActiveSettings();
    const template = { ...currentSnapshot(), crop: null };
    const entries: FilmstripImage[] = accepted.map((path) => ({
      id: newFilmstripId(),
      path,
      fileName: fileNameOf(path),
      thumbnailUrl: null,
      sourcePreviewUrl: null,
      info: null,
      settings: snapshotImageSettings(template),
    }));
    set({ images: [...get().images, ...entries] });

    if (get().activeImageId === null) {
      const first = entries[0];
      set({ activeImageId: first.id });
      await useImageStore.getState().loadImage(first.path);
      const image = useImageStore.getState();
      if (image.sourcePreviewUrl && image.filePath === first.path) {
        const url = image.sourcePreviewUrl;
        updateImage(first.id, () => ({ sourcePreviewUrl: url }));
      }
    }

    let next = 0;
    const worker = async () => {
      while (next < entries.length) {
        const entry = entries[next++];
        await loadEntry(entry.id, entry.path, entry.fileName);
      }
    };
    await Promise.all(Array.from({ length: Math.min(MAX_PARALLEL_LOADS, entries.length) }, worker));
  },

  setActiveImage(id) {
    if (get().activeImageId === id) return;
    const wasPrint = useCanvasStore.getState().viewMode === 'print';
    get().snapshotActiveSettings();
    const entry = findImage(id);
    if (!entry) return;
    set({ activeImageId: id });
    showInImageStore(entry, () => {
      if (wasPrint && useImageStore.getState().filePath === entry.path) {
        void useCanvasStore.getState().refreshPrintPreview();
      }
    });

    if (currentAppMode() !== 'collage') {
      const { settings, info } = entry;
      let crop = settings.crop;
      if (crop && info && settings.config) {
        crop = clampCrop(crop, info.width, info.height, aspectOf(settings.config.widthMm, settings.config.heightMm));
      }
      useCanvasStore.getState().restoreImageSettings({ ...snapshotImageSettings(settings), crop });
      if (settings.crop === null && info) {
        useCanvasStore.getState().autoSelectSize(info.width, info.height, info.dpiX, info.dpiY);
      }
    }

    const images = get().images;
    const at = images.findIndex((image) => image.id === id);
    for (const neighbour of [images[at - 1], images[at + 1]]) {
      if (neighbour && neighbour.thumbnailUrl && !neighbour.sourcePreviewUrl) {
        core
          .generateSourcePreview(neighbour.path)
          .then((r) => updateImage(neighbour.id, () => ({ sourcePreviewUrl: r.sourcePreviewDataUrl })))
          .catch(() => {});
      }
    }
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

  removeImage(id) {
    const images = get().images;
    const at = images.findIndex((image) => image.id === id);
    if (at < 0) return;
    const rest = images.filter((image) => image.id !== id);
    let activeImageId = get().activeImageId;
    if (activeImageId === id) {
      if (rest.length === 0) {
        activeImageId = null;
        useImageStore.getState().clearImage();
      } else {
        const follower = rest[Math.min(at, rest.length - 1)];
        activeImageId = follower.id;
        showInImageStore(follower);
        useCanvasStore.getState().restoreImageSettings(snapshotImageSettings(follower.settings));
      }
    }
    set({ images: rest, activeImageId });
    forgetInCollage((imageId) => imageId === id);
  },

  clearAll() {
    set({ images: [], activeImageId: null });
    useImageStore.getState().clearImage();
    forgetInCollage(() => true);
  },

  snapshotActiveSettings() {
    const id = get().activeImageId;
    if (id === null) return;
    const settings = currentSnapshot();
    updateImage(id, () => ({ settings }));
  },
}));
