// The one source image the page works on: its information, previews and loading state.

import { create } from 'zustand';
import * as core from '../core/commands';
import type { ImageInfo } from '../core/types';
import { useCanvasStore } from './canvasStore';

export interface ImageState {
  filePath: string | null;
  info: ImageInfo | null;
  thumbnailUrl: string | null;
  sourcePreviewUrl: string | null;
  isLoading: boolean;
  isThumbnailLoading: boolean;
  error: string | null;
  isFreshLoad: boolean;

  loadImage(path: string): Promise<void>;
  restoreFromCache(path: string, info: ImageInfo, thumbnailUrl: string | null, sourcePreviewUrl: string | null): void;
  setSourcePreview(url: string | null): void;
  clearImage(): void;
}

// Without an image; clearing leaves isFreshLoad as the last load set it.
const NO_IMAGE = {
  filePath: null,
  info: null,
  thumbnailUrl: null,
  sourcePreviewUrl: null,
  isLoading: false,
  isThumbnailLoading: false,
  error: null,
} as const;

// Loads may overlap when the user switches images quickly; only the newest load may set the store.
let loadToken = 0;

export const useImageStore = create<ImageState>()((set, get) => ({
  ...NO_IMAGE,
  isFreshLoad: false,

  async loadImage(path) {
    const token = ++loadToken;
    set({ isLoading: true, isThumbnailLoading: false, error: null });
    let info: ImageInfo;
    try {
      info = await core.loadImage(path);
    } catch (error) {
      if (token !== loadToken) return;
      set({ ...NO_IMAGE, error: typeof error === 'string' ? error : 'Failed to load image' });
      return;
    }
    if (token !== loadToken) return;
    set({
      filePath: path,
      info,
      thumbnailUrl: null,
      sourcePreviewUrl: null,
      isLoading: false,
      isThumbnailLoading: true,
      error: null,
      isFreshLoad: true,
    });
    useCanvasStore.getState().addRecentFile(path);
    try {
      const thumbs = await core.generateThumbnail(path);
      if (get().filePath !== path) return;
      set({
        thumbnailUrl: thumbs.thumbnailDataUrl,
        sourcePreviewUrl: thumbs.sourcePreviewDataUrl,
        isThumbnailLoading: false,
      });
    } catch (error) {
      console.error('Thumbnail generation failed:', error);
      if (get().filePath === path) set({ isThumbnailLoading: false });
    }
  },

  restoreFromCache(path, info, thumbnailUrl, sourcePreviewUrl) {
    // A restore supersedes any load still on its way.
    loadToken++;
    set({
      filePath: path,
      info,
      thumbnailUrl,
      sourcePreviewUrl,
      isLoading: false,
      isThumbnailLoading: sourcePreviewUrl === null,
      error: null,
      isFreshLoad: false,
    });
  },

  setSourcePreview(url) {
    set({ sourcePreviewUrl: url, isThumbnailLoading: false });
  },

  clearImage() {
    loadToken++;
    set(NO_IMAGE);
  },
}));
