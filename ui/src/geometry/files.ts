// Image file names: which extensions the page accepts, how a path is shown.

import type { DialogFilter } from '../core/platform';

export const IMAGE_EXTENSIONS = ['jpg', 'jpeg', 'png', 'tiff', 'tif', 'webp', 'heic', 'heif'] as const;

/** The single filter of the page's image-open dialogs. */
export const IMAGE_FILTER: DialogFilter = { name: 'Images', extensions: [...IMAGE_EXTENSIONS] };

/** The text after the last dot, in lower case; empty when the path has no dot. */
export function extensionOf(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

export function hasAcceptedExtension(path: string): boolean {
  return (IMAGE_EXTENSIONS as readonly string[]).includes(extensionOf(path));
}

/** The last segment after "/" or "\", or the whole path when that segment is empty. */
export function fileNameOf(path: string): string {
  const last = path.split(/[/\\]/).pop() ?? '';
  return last === '' ? path : last;
}

/** A dialog answer as a list of paths: one path, several, or none when cancelled. */
export function pathsOf(answer: string | string[] | null | undefined): string[] {
  if (!answer) return [];
  return Array.isArray(answer) ? answer.filter((p) => typeof p === 'string' && p !== '') : [answer];
}
