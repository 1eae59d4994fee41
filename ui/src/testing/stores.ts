// Puts every store back to its first state and the page on a fresh fake core.

import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { vi } from 'vitest';
import { resources } from '../i18n/setup';
import { setPlatform } from '../core/platform';
import type { AppMode, ImageInfo } from '../core/types';
import { useCanvasStore } from '../stores/canvasStore';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useHistoryStore } from '../stores/historyStore';
import { useImageStore } from '../stores/imageStore';
import { useUpdateStore } from '../stores/updateStore';
import { publishAppMode } from '../shell/globals';
import { useShellStore } from '../shell/shellStore';
import { createFakeCore, type FakeCore, type Handler } from './fakeCore';

interface ResettableStore {
  getInitialState(): unknown;
  setState(state: never, replace: true): void;
}

const stores: readonly ResettableStore[] = [
  useCanvasStore,
  useImageStore,
  useCollageStore,
  useFilmstripStore,
  useHistoryStore,
  useUpdateStore,
  useShellStore,
] as unknown as ResettableStore[];

/** The shared i18n instance in German, as the page starts without a stored language. */
export function ensureTexts(): void {
  if (i18next.isInitialized) return;
  i18next.use(initReactI18next).init({
    resources,
    lng: 'de',
    fallbackLng: 'en',
    interpolation: { escapeValue: false },
    initAsync: false,
  });
}

export function resetStores(handlers: Record<string, Handler | unknown> = {}, mode: AppMode = 'single'): FakeCore {
  ensureTexts();
  for (const store of stores) store.setState(store.getInitialState() as never, true);
  const fake = createFakeCore(handlers);
  setPlatform(fake.platform);
  publishAppMode(mode, vi.fn());
  return fake;
}

export function imageInfo(overrides: Partial<ImageInfo> = {}): ImageInfo {
  return {
    path: '/photos/a.jpg',
    fileName: 'a.jpg',
    width: 6000,
    height: 4000,
    dpiX: 0,
    dpiY: 0,
    colorSpace: 'sRGB',
    bitDepth: 8,
    fileSizeBytes: 1536,
    format: 'JPEG',
    ...overrides,
  };
}

/** Makes an image the active one without asking the core. */
export function showImage(info: ImageInfo = imageInfo(), sourcePreviewUrl: string | null = 'data:src'): void {
  useImageStore.setState({
    filePath: info.path,
    info,
    thumbnailUrl: 'data:thumb',
    sourcePreviewUrl,
    isLoading: false,
    isThumbnailLoading: false,
    error: null,
    isFreshLoad: false,
  });
}
