// Puts every store back to its first state, the page on a fresh fake core, and the reactions on.

import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { vi } from 'vitest';
import { resetUnsupportedMessage } from '../actions/addImages';
import { setAppMode } from '../actions/switchMode';
import { setPlatform } from '../core/platform';
import type { AppMode, CalibrationProfile, ImageInfo } from '../core/types';
import { clearHistory } from '../history/undo';
import { resources } from '../i18n/setup';
import { startReactions, stopReactions } from '../reactions';
import { publishAppMode } from '../shell/globals';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useExportStore } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { usePreviewStore } from '../stores/previewStore';
import { useShellStore } from '../stores/shellStore';
import { useStatusStore } from '../stores/statusStore';
import { useUpdateStore } from '../stores/updateStore';
import { useViewStore } from '../stores/viewStore';
import { createFakeCore, type FakeCore, type Handler } from './fakeCore';

interface ResettableStore {
  getInitialState(): unknown;
  setState(state: never, replace: true): void;
}

const stores: readonly ResettableStore[] = [
  useJobStore,
  usePreferencesStore,
  useCatalogueStore,
  usePreviewStore,
  useViewStore,
  useImageStore,
  useCollageStore,
  useExportStore,
  useFilmstripStore,
  useUpdateStore,
  useShellStore,
  useStatusStore,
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

/**
 * A fresh page: stores at their first state in the given mode, an empty history, the reactions
 * running, and the core answered by the given handlers.
 */
export function resetStores(handlers: Record<string, Handler | unknown> = {}, mode: AppMode = 'single'): FakeCore {
  ensureTexts();
  stopReactions();
  for (const store of stores) store.setState(store.getInitialState() as never, true);
  const fake = createFakeCore(handlers);
  setPlatform(fake.platform);
  useShellStore.setState({ appMode: mode });
  publishAppMode(mode, vi.fn(setAppMode));
  clearHistory();
  resetUnsupportedMessage();
  startReactions();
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

export function calibrationProfile(overrides: Partial<CalibrationProfile> = {}): CalibrationProfile {
  return {
    id: 'p1',
    name: 'Cotton',
    factorLength: 1,
    factorWidth: 1,
    testWidthMm: 500,
    testLengthMm: 500,
    defaultOrientation: null,
    notes: '',
    createdAt: '',
    ...overrides,
  };
}
