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

/**
 * The folder of a path: the text before its last "/" or "\" (the separator itself when it is the
 * first character; a bare drive such as "C:" gets its "\"), or null without a separator.
 */
export function folderOf(path: string): string | null {
  const at = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (at < 0) return null;
  if (at === 0) return path[0];
  const folder = path.slice(0, at);
  return /^[A-Za-z]:$/.test(folder) ? `${folder}\\` : folder;
}

/** A file name inside a folder, with the folder's own kind of separator; the name alone without one. */
export function pathInFolder(folder: string | null | undefined, fileName: string): string {
  if (!folder) return fileName;
  if (folder.endsWith('/') || folder.endsWith('\\')) return folder + fileName;
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return `${folder}${separator}${fileName}`;
}

/** A file name without its last extension (the text from the last "." on). */
export function stemOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? fileName : fileName.slice(0, dot);
}
