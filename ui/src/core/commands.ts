// Every command the page calls, with its argument keys exactly as the core reads them.
// Whole-pixel arguments (crops, image sizes) are rounded by the callers before they get here.

import { platform, type CoreEventName } from './platform';
import type {
  AppInfo,
  AppSettings,
  BacksideConfig,
  BatchJob,
  BatchResult,
  CalibrationProfile,
  CanvasConfig,
  CanvasExportResult,
  CollageConfig,
  CollageExportResult,
  CollageTemplate,
  CropRect,
  EdgeLabelConfig,
  ExportConfig,
  ExportResult,
  ImageInfo,
  LogoProfile,
  MarkerConfig,
  MultiPanelConfig,
  PanelArrangement,
  PanelSourceRect,
  Preset,
  PreviewResult,
  PrintOrientation,
  QualityReport,
  StoredSettings,
  ThumbnailResult,
  TriptychConfig,
  UpdateInfo,
} from './types';

function call<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return platform().invoke<T>(command, args);
}

// Job records, settings and presets

export const loadSettings = () => call<StoredSettings>('load_settings');
export const saveSettings = (settings: AppSettings) => call<null>('save_settings', { settings });
export const listPresets = () => call<Preset[]>('list_presets');
export const savePreset = (preset: Preset) => call<null>('save_preset', { preset });
export const deletePreset = (presetId: string) => call<null>('delete_preset', { presetId });
export const getRecentFiles = () => call<string[]>('get_recent_files');
export const addRecentFile = (filePath: string) => call<string[]>('add_recent_file', { filePath });
export const listLogos = () => call<LogoProfile[]>('list_logos');
export const uploadLogo = (sourcePath: string, name: string) => call<LogoProfile>('upload_logo', { sourcePath, name });
export const updateLogo = (profile: LogoProfile) => call<null>('update_logo', { profile });
export const deleteLogo = (logoId: string) => call<null>('delete_logo', { logoId });

// Image input and canvas composition

export const loadImage = (path: string) => call<ImageInfo>('load_image', { path });
export const generateThumbnail = (path: string) => call<ThumbnailResult>('generate_thumbnail', { path });
export const generateSourcePreview = (path: string) =>
  call<{ sourcePreviewDataUrl: string }>('generate_source_preview', { path });
export const generateFilmstripThumbnail = (path: string) =>
  call<{ thumbnailDataUrl: string }>('generate_filmstrip_thumbnail', { path });
export const checkQuality = (imageWidth: number, imageHeight: number, config: CanvasConfig) =>
  call<QualityReport>('check_quality', { imageWidth, imageHeight, config });

export interface PrepareCanvasArgs {
  imagePath: string;
  config: CanvasConfig;
  crop: CropRect | null;
  feather: number;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  fileName?: string;
  logoProfile: LogoProfile | null;
  sourcePreview: string | null;
  origWidth?: number;
  origHeight?: number;
  multiPanelConfig?: MultiPanelConfig;
  currentPanelIndex?: number;
  previewLongEdge?: number;
  fullSource?: boolean;
}

export const prepareCanvas = (args: PrepareCanvasArgs) => call<PreviewResult>('prepare_canvas', { ...args });

// Print-file export and batch

export interface ExportCanvasArgs {
  imagePath: string;
  outputPath: string;
  config: CanvasConfig;
  exportConfig: ExportConfig;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  crop: CropRect | null;
  feather: number;
  backsideConfig: BacksideConfig | null;
  logoProfile: LogoProfile | null;
  orientation: PrintOrientation | null;
}

export const exportCanvas = (args: ExportCanvasArgs) => call<CanvasExportResult>('export_canvas', { ...args });
export const cancelExport = () => call<null>('cancel_export');

export interface BatchProcessArgs {
  jobs: BatchJob[];
  config: CanvasConfig;
  exportConfig: ExportConfig;
  markerConfig: MarkerConfig;
  feather: number;
  edgeLabelConfig: EdgeLabelConfig;
  logoProfile: LogoProfile | null;
}

export const batchProcess = (args: BatchProcessArgs) => call<BatchResult>('batch_process', { ...args });

export interface ExportTriptychArgs {
  imagePath: string;
  outputDir: string;
  config: CanvasConfig;
  triptychConfig: TriptychConfig;
  exportConfig: ExportConfig;
  // The core refuses the call without the marker settings.
  markerConfig: MarkerConfig;
  edgeLabelConfig?: EdgeLabelConfig | null;
  crop?: CropRect | null;
  feather?: number | null;
  orientation?: PrintOrientation | null;
}

export const exportTriptych = (args: ExportTriptychArgs) => call<ExportResult[]>('export_triptych', { ...args });

// Application shell and command interface

export const setMenuLanguage = (lang: string) => call<null>('set_menu_language', { lang });
export const syncMenuCheck = (id: string, checked: boolean) => call<null>('sync_menu_check', { id, checked });
export const takePendingOpenFiles = () => call<string[]>('take_pending_open_files');
export const getAppInfo = () => call<AppInfo>('get_app_info');
export const checkForUpdates = () => call<UpdateInfo>('check_for_updates');

// Multi-panel layouts

export const calculatePanelArrangement = (
  multiPanelConfig: MultiPanelConfig,
  imageWidth: number,
  imageHeight: number,
  frameDepthMm: number,
  isImageWrap: boolean,
  overlapMm: number,
) =>
  call<PanelArrangement>('calculate_panel_arrangement', {
    multiPanelConfig,
    imageWidth,
    imageHeight,
    frameDepthMm,
    isImageWrap,
    overlapMm,
  });

export interface AssemblyViewArgs {
  imagePath: string;
  multiPanelConfig: MultiPanelConfig;
  panelRects: PanelSourceRect[];
  canvasConfig: CanvasConfig;
  sourcePreview: string | null;
  origWidth: number;
  origHeight: number;
}

export const prepareAssemblyView = (args: AssemblyViewArgs) =>
  call<{ previewDataUrl: string; widthPx: number; heightPx: number }>('prepare_assembly_view', { ...args });

export interface ExportMultiPanelArgs {
  imagePath: string;
  outputDir: string;
  multiPanelConfig: MultiPanelConfig;
  panelRects: PanelSourceRect[];
  canvasConfig: CanvasConfig;
  exportConfig: ExportConfig;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  feather: number;
  backsideConfig: BacksideConfig | null;
  logoProfile: LogoProfile | null;
  orientation: PrintOrientation | null;
}

export const exportMultiPanel = (args: ExportMultiPanelArgs) => call<ExportResult[]>('export_multi_panel', { ...args });

// Collage maker

export const listCollageTemplates = () => call<CollageTemplate[]>('list_collage_templates');
export const saveCollageTemplate = (template: CollageTemplate) => call<null>('save_collage_template', { template });
export const deleteCollageTemplate = (templateId: string) => call<null>('delete_collage_template', { templateId });

export interface CollagePreviewArgs {
  collageConfig: CollageConfig;
  canvasConfig: CanvasConfig;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  logoProfile: LogoProfile | null;
}

export const prepareCollagePreview = (args: CollagePreviewArgs) =>
  call<PreviewResult>('prepare_collage_preview', { ...args });

export interface ExportCollageArgs {
  collageConfig: CollageConfig;
  canvasConfig: CanvasConfig;
  exportConfig: ExportConfig;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  logoProfile: LogoProfile | null;
  outputPath: string;
  feather: number;
  orientation: PrintOrientation | null;
}

export const exportCollage = (args: ExportCollageArgs) => call<CollageExportResult>('export_collage', { ...args });

// Material calibration

export const listCalibrationProfiles = () => call<CalibrationProfile[]>('list_calibration_profiles');
export const saveCalibrationProfile = (profile: CalibrationProfile) =>
  call<CalibrationProfile>('save_calibration_profile', { profile });
export const deleteCalibrationProfile = (id: string) => call<null>('delete_calibration_profile', { id });

export interface CalibrationPatternArgs {
  widthMm: number;
  heightMm: number;
  variant: 'realistic' | 'sparse';
  lang: string;
  unit: 'metric' | 'imperial';
  outputPath: string;
}

export const exportCalibrationPattern = (args: CalibrationPatternArgs) =>
  call<null>('export_calibration_pattern', { ...args });
export const setCalibrationProfileOrientation = (id: string, orientation: PrintOrientation) =>
  call<CalibrationProfile>('set_calibration_profile_orientation', { id, orientation });

// Events from the core

export const CORE_EVENTS = {
  exportProgress: 'export-progress',
  multiPanelExportProgress: 'multi-panel-export-progress',
  batchProgress: 'batch-progress',
  menuAction: 'menu-action',
  openFiles: 'open-files',
} as const satisfies Record<string, CoreEventName>;
