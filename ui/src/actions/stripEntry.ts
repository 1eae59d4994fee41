// What the image-strip intents share: keeping the active image's settings in its entry, and
// making an entry the image shown and edited.

import * as core from '../core/commands';
import { request } from '../core/request';
import { switchHistory } from '../history/undo';
import { withoutSaving } from '../saving/settingsSave';
import { imageSettingsOf, type ImageSettings } from '../settings/jobSettings';
import { fittedSettings } from '../settings/imageFit';
import { useFilmstripStore, type FilmstripImage } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import { loadImage, restoreImage } from './loadImage';

export function findEntry(id: string | null): FilmstripImage | undefined {
  return id === null ? undefined : useFilmstripStore.getState().images.find((image) => image.id === id);
}

/**
 * Keeps the settings of the active image in its entry (they live in the job store while it is
 * active). In collage mode the job's settings are the collage's: the entry keeps its own.
 */
export function snapshotActiveSettings(): void {
  const strip = useFilmstripStore.getState();
  if (strip.activeImageId === null || useShellStore.getState().appMode === 'collage') return;
  const settings = imageSettingsOf(useJobStore.getState().settings);
  strip.updateImage(strip.activeImageId, () => ({ settings }));
}

/** Fetches a missing source preview into the entry; a failure leaves it to the next try. */
export function fetchSourcePreview(entry: FilmstripImage, onPreview?: (url: string) => void): void {
  void request('sourcePreview', () => core.generateSourcePreview(entry.path), {
    log: 'Failed to load source preview:',
    target: entry.id,
    silent: true,
  }).then((answer) => {
    if (answer.status === 'failed' && onPreview) console.error('Failed to load source preview:', answer.error);
    if (answer.status !== 'done') return;
    const url = answer.value.sourcePreviewDataUrl;
    useFilmstripStore.getState().updateImage(entry.id, () => ({ sourcePreviewUrl: url }));
    onPreview?.(url);
  });
}

/** Puts an entry into the image store: from its cache when loaded, else through the core. */
export function showEntry(entry: FilmstripImage): void {
  if (entry.info && entry.thumbnailUrl) {
    restoreImage(entry.path, entry.info, entry.thumbnailUrl, entry.sourcePreviewUrl);
    if (!entry.sourcePreviewUrl) {
      fetchSourcePreview(entry, (url) => {
        if (useImageStore.getState().filePath === entry.path) useImageStore.getState().setSourcePreview(url);
      });
    }
  } else {
    void loadImage(entry.path);
  }
}

/**
 * The settings an image of the strip prints with: the job's while it is the image edited, else
 * those it would show when selected. The batch, its orientation question and its roll plan read
 * them, so each image prints as it shows.
 */
export function printSettingsOf(entry: FilmstripImage): ImageSettings {
  const strip = useFilmstripStore.getState();
  if (entry.id === strip.activeImageId && useShellStore.getState().appMode !== 'collage') {
    return imageSettingsOf(useJobStore.getState().settings);
  }
  return fittedSettings(entry.settings, entry.info, usePreferencesStore.getState().units);
}

/**
 * Makes the entry's settings the job's. Restoring an image's own settings is no edit: no undo
 * step and no save; the entry's own undo history continues.
 */
export function restoreEntrySettings(entry: FilmstripImage, fit: boolean): void {
  if (useShellStore.getState().appMode === 'collage') return;
  const settings = fit
    ? fittedSettings(entry.settings, entry.info, usePreferencesStore.getState().units)
    : entry.settings;
  withoutSaving(() => useJobStore.getState().change(settings));
  switchHistory(entry.id);
}
