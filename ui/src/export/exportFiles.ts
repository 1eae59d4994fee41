// Default names and folders of export files, and which filmstrip images a batch exports.

import type { DialogFilter } from '../core/platform';
import type { CanvasConfig, ExportFormat, ImageInfo, WrapMethodType } from '../core/types';
import { folderOf, stemOf } from '../geometry/files';
import type { CollageFace } from './exportArgs';

export const EXPORT_EXTENSIONS: Record<ExportFormat, string> = { tiff: 'tiff', jpeg: 'jpg', pdf: 'pdf' };

const EXPORT_FILTERS: Record<ExportFormat, DialogFilter> = {
  tiff: { name: 'TIFF', extensions: ['tiff', 'tif'] },
  jpeg: { name: 'JPEG', extensions: ['jpg', 'jpeg'] },
  pdf: { name: 'PDF', extensions: ['pdf'] },
};

/** The save dialog offers only the current format. */
export function exportFilters(format: ExportFormat): DialogFilter[] {
  const filter = EXPORT_FILTERS[format];
  return [{ name: filter.name, extensions: [...filter.extensions] }];
}

/** The wrap method's word in file names, as the batch names its files too. */
export const WRAP_WORDS: Record<WrapMethodType, string> = {
  mirror: 'mirror',
  solidColor: 'color',
  stretch: 'stretch',
  averageColor: 'average',
  imageWrap: 'imagewrap',
};

export function canvasFileName(sourceFileName: string, config: CanvasConfig, format: ExportFormat): string {
  const word = WRAP_WORDS[config.wrapMethod.type];
  return `${stemOf(sourceFileName)}_canvas_${config.widthMm}x${config.heightMm}_${word}.${EXPORT_EXTENSIONS[format]}`;
}

export function collageFileName(config: CanvasConfig, format: ExportFormat): string {
  return `collage_${config.widthMm}x${config.heightMm}.${EXPORT_EXTENSIONS[format]}`;
}

/** A filmstrip image as the batch reads it. */
export interface BatchImage {
  id: string;
  path: string;
  fileName: string;
  thumbnailUrl: string | null;
  info: ImageInfo | null;
  settings: { config?: CanvasConfig | null };
}

/** The selected images in filmstrip order, or every image when none of them is selected. */
export function batchImages<T extends { id: string }>(images: T[], selectedIds: ReadonlySet<string>): T[] {
  const selected = images.filter((image) => selectedIds.has(image.id));
  return selected.length > 0 ? selected : images;
}

/** An image's own canvas, once it is loaded; null lets the batch use the current canvas. */
export function batchConfigOf(image: BatchImage): CanvasConfig | null {
  return image.info ? (image.settings.config ?? null) : null;
}

/** The folder the batch folder dialog starts in: the first selected image's, else the first image's. */
export function batchStartFolder(images: BatchImage[], selectedIds: ReadonlySet<string>): string | null {
  const first = images.find((image) => selectedIds.has(image.id)) ?? images[0];
  return first ? folderOf(first.path) : null;
}

/** The first framed picture's folder, else the background's, else the first filmstrip image's. */
export function collageStartFolder(
  face: Pick<CollageFace, 'items' | 'backgroundImageId'>,
  images: { id: string; path: string }[],
): string | null {
  const pathOf = (id: string | null) => (id === null ? undefined : images.find((image) => image.id === id)?.path);
  const path =
    face.items.map((item) => pathOf(item.imageId)).find((p) => p !== undefined) ??
    pathOf(face.backgroundImageId) ??
    images[0]?.path;
  return path ? folderOf(path) : null;
}
