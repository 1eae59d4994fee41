// The argument objects of the export commands, built from the job as the page holds it.

import type { ExportCanvasArgs, ExportCollageArgs, ExportMultiPanelArgs } from '../core/commands';
import type {
  BacksideConfig,
  CalibrationProfile,
  CanvasConfig,
  CollageConfig,
  CollageItemConfig,
  CropRect,
  EdgeLabelConfig,
  ExportConfig,
  ExportFormat,
  LogoProfile,
  MarkerConfig,
  MultiPanelConfig,
  PanelSourceRect,
  PrintOrientation,
} from '../core/types';
import { wholeCrop } from '../geometry/crop';
import { markersForRender } from '../geometry/printDirection';

/** The job settings every export takes. */
export interface ExportJob {
  config: CanvasConfig;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  crop: CropRect | null;
  feather: number;
  backsideConfig: BacksideConfig;
  logoProfile: LogoProfile | null;
}

/** The export panel's own choices. */
export interface ExportChoices {
  format: ExportFormat;
  jpegQuality: number;
  tiffCompression: boolean;
  /** The active calibration profile: an unset print-direction marker is drawn for an anisotropic one. */
  profile: CalibrationProfile | null;
}

/** A collage frame as the collage store holds it: its picture by filmstrip id. */
export interface CollageFrame extends Omit<CollageItemConfig, 'imagePath' | 'sourcePreview'> {
  imageId: string | null;
}

export interface CollageFace {
  items: CollageFrame[];
  backgroundColor: string;
  backgroundImageId: string | null;
  backgroundPosX: number;
  backgroundPosY: number;
  backgroundScale: number;
}

/** What the exports need to know of a filmstrip image. */
export interface StripImage {
  id: string;
  path: string;
}

export function exportConfigOf(
  choices: Pick<ExportChoices, 'format' | 'jpegQuality' | 'tiffCompression'>,
): ExportConfig {
  return {
    format: choices.format,
    jpegQuality: choices.jpegQuality,
    includeMarkers: true,
    tiffCompression: choices.tiffCompression,
  };
}

export function backsideForExport(backside: BacksideConfig): BacksideConfig | null {
  return backside.enabled === true ? backside : null;
}

export function exportCanvasArgs(
  imagePath: string,
  outputPath: string,
  job: ExportJob,
  choices: ExportChoices,
  orientation: PrintOrientation,
): ExportCanvasArgs {
  return {
    imagePath,
    outputPath,
    config: job.config,
    exportConfig: exportConfigOf(choices),
    markerConfig: markersForRender(job.markerConfig, choices.profile),
    edgeLabelConfig: job.edgeLabelConfig,
    crop: wholeCrop(job.crop),
    feather: job.feather,
    backsideConfig: backsideForExport(job.backsideConfig),
    logoProfile: job.logoProfile,
    orientation,
  };
}

export function exportMultiPanelArgs(
  imagePath: string,
  outputDir: string,
  job: ExportJob,
  multiPanelConfig: MultiPanelConfig,
  panelRects: PanelSourceRect[],
  choices: ExportChoices,
  orientation: PrintOrientation,
): ExportMultiPanelArgs {
  return {
    imagePath,
    outputDir,
    multiPanelConfig,
    panelRects,
    canvasConfig: job.config,
    exportConfig: exportConfigOf(choices),
    markerConfig: markersForRender(job.markerConfig, choices.profile),
    edgeLabelConfig: job.edgeLabelConfig,
    feather: job.feather,
    backsideConfig: backsideForExport(job.backsideConfig),
    logoProfile: job.logoProfile,
    orientation,
  };
}

/**
 * The collage as the export takes it: pictures by path, no display copies, and the background
 * where the user placed it (the print shows what the preview showed).
 */
export function collageExportConfig(face: CollageFace, images: StripImage[]): CollageConfig {
  const pathOf = (id: string | null) => (id === null ? null : (images.find((image) => image.id === id)?.path ?? null));
  return {
    items: face.items.map((item) => ({
      id: item.id,
      imagePath: pathOf(item.imageId),
      x: item.x,
      y: item.y,
      widthMm: item.widthMm,
      heightMm: item.heightMm,
      cropRect: item.cropRect,
      rotation: item.rotation,
      zIndex: item.zIndex,
      border: item.border,
      shadow: item.shadow,
      opacity: item.opacity,
    })),
    backgroundColor: face.backgroundColor,
    backgroundImagePath: pathOf(face.backgroundImageId),
    backgroundPosX: face.backgroundPosX,
    backgroundPosY: face.backgroundPosY,
    backgroundScale: face.backgroundScale,
  };
}

export function exportCollageArgs(
  face: CollageFace,
  images: StripImage[],
  job: Omit<ExportJob, 'crop' | 'backsideConfig'>,
  choices: ExportChoices,
  outputPath: string,
  orientation: PrintOrientation,
): ExportCollageArgs {
  return {
    collageConfig: collageExportConfig(face, images),
    canvasConfig: job.config,
    exportConfig: exportConfigOf(choices),
    markerConfig: markersForRender(job.markerConfig, choices.profile),
    edgeLabelConfig: job.edgeLabelConfig,
    logoProfile: job.logoProfile,
    outputPath,
    feather: job.feather,
    orientation,
  };
}
