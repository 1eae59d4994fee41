// The one source image the page works on: its information, previews and loading state. Loading
// through the core is the image actions' work; this store only holds what they found.

import { create } from 'zustand';
import type { ImageInfo } from '../core/types';

export interface ImageState {
  filePath: string | null;
  info: ImageInfo | null;
  thumbnailUrl: string | null;
  sourcePreviewUrl: string | null;
  isLoading: boolean;
  isThumbnailLoading: boolean;
  error: string | null;
  /** True after a load through the core, false after a restore from the image strip's cache. */
  isFreshLoad: boolean;

  startLoading(): void;
  /** The information record arrived; the previews are still on their way. */
  loaded(path: string, info: ImageInfo): void;
  loadFailed(error: string): void;
  setPreviews(thumbnailUrl: string | null, sourcePreviewUrl: string | null): void;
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

export const useImageStore = create<ImageState>()((set) => ({
  ...NO_IMAGE,
  isFreshLoad: false,

  startLoading() {
    set({ isLoading: true, isThumbnailLoading: false, error: null });
  },

  loaded(path, info) {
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
  },

  loadFailed(error) {
    set({ ...NO_IMAGE, error });
  },

  setPreviews(thumbnailUrl, sourcePreviewUrl) {
    set({ thumbnailUrl, sourcePreviewUrl, isThumbnailLoading: false });
  },

  restoreFromCache(path, info, thumbnailUrl, sourcePreviewUrl) {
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
    set(NO_IMAGE);
  },
}));
