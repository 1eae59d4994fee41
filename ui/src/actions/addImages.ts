// Adding images to the strip (open dialog, files dropped on the window, launch arguments, the
// strip's add button): unsupported files are named in one message at most every 2 s, the first
// new image becomes active if none is, and the new entries load at most four at a time.

import i18next from 'i18next';
import * as core from '../core/commands';
import { platform } from '../core/platform';
import { report, request } from '../core/request';
import type { ImageInfo } from '../core/types';
import { fileNameOf, hasAcceptedExtension } from '../geometry/files';
import { withoutSaving } from '../saving/settingsSave';
import { imageSettingsOf } from '../settings/jobSettings';
import { withOrderSize } from '../settings/imageFit';
import { newFilmstripId, useFilmstripStore, type FilmstripImage } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { useShellStore } from '../stores/shellStore';
import { switchHistory } from '../history/undo';
import { loadImage } from './loadImage';
import { dropUnreadableImage } from './removeImage';
import { fetchSourcePreview, findEntry, snapshotActiveSettings } from './stripEntry';

export const MAX_PARALLEL_LOADS = 4;
export const MESSAGE_INTERVAL_MS = 2000;

let lastUnsupportedMessage = 0;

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

/** Tests start without a message shown. */
export function resetUnsupportedMessage(): void {
  lastUnsupportedMessage = 0;
}

async function loadEntry(entry: FilmstripImage): Promise<void> {
  const strip = () => useFilmstripStore.getState();
  const answer = await request(
    'stripImage',
    async (): Promise<[ImageInfo, string]> => {
      const info = await core.loadImage(entry.path);
      const thumbnail = await core.generateFilmstripThumbnail(entry.path);
      return [info, thumbnail.thumbnailDataUrl];
    },
    {
      log: `Failed to load thumbnail for ${entry.fileName}:`,
      target: entry.id,
      stillWanted: () => !!findEntry(entry.id),
      silent: true,
    },
  );
  if (answer.status === 'stale') return;
  if (answer.status === 'failed') {
    dropUnreadableImage(entry.id);
    // The image shown failing to load says so in the status bar itself: the file is named once.
    if (useImageStore.getState().error === null)
      report('stripImage', `Failed to load thumbnail for ${entry.fileName}:`, answer.error);
    return;
  }
  const [info, thumbnailUrl] = answer.value;
  const current = findEntry(entry.id);
  if (!current) return;
  const adjusted = withOrderSize(current.settings, info);
  strip().updateImage(entry.id, () => ({ info, thumbnailUrl, ...(adjusted ? { settings: adjusted } : {}) }));
  if (adjusted && strip().activeImageId === entry.id && useShellStore.getState().appMode !== 'collage') {
    const { config, crop, edgeLabelConfig } = adjusted;
    withoutSaving(() => useJobStore.getState().change({ config, crop, edgeLabelConfig }));
  }
  fetchSourcePreview(entry);
}

export async function addImages(paths: string[]): Promise<void> {
  const strip = useFilmstripStore.getState();
  const known = new Set(strip.images.map((image) => image.path));
  const fresh = [...new Set(paths)].filter((path) => !known.has(path));
  if (fresh.length === 0) return;
  const accepted = fresh.filter(hasAcceptedExtension);
  const rejected = fresh.filter((path) => !hasAcceptedExtension(path)).map(fileNameOf);
  if (rejected.length > 0) showUnsupported(rejected);
  if (accepted.length === 0) return;

  snapshotActiveSettings();
  // New images start with the current canvas, wrap, markers, label and logo, uncropped; in
  // collage mode those the mode before it had, since the job's are the collage's.
  const job = useJobStore.getState();
  const current = (useShellStore.getState().appMode === 'collage' && job.beforeCollage) || job.settings;
  const template = { ...imageSettingsOf(current), crop: null };
  const entries: FilmstripImage[] = accepted.map((path) => ({
    id: newFilmstripId(),
    path,
    fileName: fileNameOf(path),
    thumbnailUrl: null,
    sourcePreviewUrl: null,
    info: null,
    settings: template,
  }));
  strip.append(entries);

  if (useFilmstripStore.getState().activeImageId === null) {
    const first = entries[0];
    useFilmstripStore.getState().setActiveImageId(first.id);
    if (useShellStore.getState().appMode !== 'collage') switchHistory(first.id);
    await loadImage(first.path);
    const image = useImageStore.getState();
    if (image.sourcePreviewUrl && image.filePath === first.path) {
      const url = image.sourcePreviewUrl;
      useFilmstripStore.getState().updateImage(first.id, () => ({ sourcePreviewUrl: url }));
    }
  }

  let next = 0;
  const worker = async () => {
    while (next < entries.length) await loadEntry(entries[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(MAX_PARALLEL_LOADS, entries.length) }, worker));
}
