// Putting an image into the image store: loaded through the core, or taken back from the image
// strip's cache without asking the core again. A newer load or a restore makes an older load's
// answers stale.

import * as core from '../core/commands';
import { request, supersede } from '../core/request';
import type { ImageInfo } from '../core/types';
import { useImageStore } from '../stores/imageStore';
import { addRecentFile } from './recentFiles';

const image = () => useImageStore.getState();

export async function loadImage(path: string): Promise<void> {
  image().startLoading();
  // The status bar shows a failed load from the image store's own error.
  const loaded = await request('image', () => core.loadImage(path), { log: 'Failed to load image:', silent: true });
  if (loaded.status === 'stale') return;
  if (loaded.status === 'failed') {
    console.error('Failed to load image:', loaded.error);
    image().loadFailed(typeof loaded.error === 'string' ? loaded.error : 'Failed to load image');
    return;
  }
  image().loaded(path, loaded.value);
  void addRecentFile(path);
  const previews = await request('thumbnail', () => core.generateThumbnail(path), {
    log: 'Thumbnail generation failed:',
    stillWanted: () => image().filePath === path,
  });
  if (previews.status === 'done') {
    image().setPreviews(previews.value.thumbnailDataUrl, previews.value.sourcePreviewDataUrl);
  } else if (previews.status === 'failed') {
    image().setPreviews(image().thumbnailUrl, image().sourcePreviewUrl);
  }
}

/** Shows an image of the strip from what the strip already holds. */
export function restoreImage(
  path: string,
  info: ImageInfo,
  thumbnailUrl: string | null,
  sourcePreviewUrl: string | null,
) {
  supersede('image');
  image().restoreFromCache(path, info, thumbnailUrl, sourcePreviewUrl);
}

export function clearImage(): void {
  supersede('image');
  image().clearImage();
}
