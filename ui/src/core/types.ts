// Records as the page sends them to the core and reads them back (JSON, camelCase keys).

export type WrapMethod =
  | { type: 'mirror' }
  | { type: 'solidColor'; color: string }
  | { type: 'stretch' }
  | { type: 'averageColor' }
  | { type: 'imageWrap' };

export type WrapMethodType = WrapMethod['type'];

export interface CanvasConfig {
  widthMm: number;
  heightMm: number;
  frameDepthMm: number;
  overlapMm: number;
  backMarginMm: number;
  wrapMethod: WrapMethod;
  outputDpi: number;
}

export type Rgb = [number, number, number];

export interface MarkerConfig {
  showCutLines: boolean;
  showFoldLines: boolean;
  showStapleMarks: boolean;
  stapleSpacingMm: number;
  lineColor: Rgb;
  lineWidth: number;
  showImageBorder?: boolean;
  showHangingPoints?: boolean;
  showPrintDirection?: boolean;
}

export type EdgeLabelField =
  'fileName' | 'date' | 'format' | 'dpiInfo' | 'photographer' | 'customText' | 'panelDiagram';

export type FontColorMode = { type: 'autoContrast' } | { type: 'custom'; color: Rgb };

export interface EdgeLabelConfig {
  enabled: boolean;
  fields: EdgeLabelField[];
  position: 'top' | 'bottom' | 'left' | 'right';
  alignment: 'left' | 'center' | 'right';
  fontColor: FontColorMode;
  customText: string;
  photographerName: string;
}

export interface BacksideConfig {
  enabled: boolean;
  logoProfileId: string | null;
  infoText: string[];
  mirrored: boolean;
}

export type LogoPosition =
  'center' | 'topLeft' | 'topRight' | 'bottomLeft' | 'bottomRight' | 'topCenter' | 'bottomCenter';

export interface LogoProfile {
  id: string;
  name: string;
  filePath: string;
  thumbnailDataUrl: string;
  position: LogoPosition;
  sizePercent: number;
  opacity: number;
  marginMm: number;
}

/** A rectangle in source-image pixels; the stores may hold fractions, the core takes integers. */
export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type PanelLayout = { type: 'horizontal' } | { type: 'vertical' } | { type: 'grid'; columns: number };

export interface PanelDefinition {
  index: number;
  widthMm: number;
  heightMm: number;
}

export interface MultiPanelConfig {
  panels: PanelDefinition[];
  layout: PanelLayout;
  gapMm: number;
}

export interface PanelSourceRect {
  index: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PanelArrangement {
  rects: PanelSourceRect[];
  groupX: number;
  groupY: number;
  groupWidth: number;
  groupHeight: number;
}

export type AppMode = 'single' | 'multipanel' | 'collage';

export interface Preset extends CanvasConfig {
  id: string;
  name: string;
  description: string | null;
  feather: number;
  isBuiltIn: boolean;
  multiPanel?: MultiPanelConfig | null;
  panelArrangement?: PanelArrangement | null;
  collageTemplateId?: string | null;
  appMode?: string | null;
}

export type Theme = 'dark' | 'light' | 'system';
export type FontSize = 'small' | 'medium' | 'large';
export type ExportFormat = 'tiff' | 'jpeg' | 'pdf';
export type Units = 'metric' | 'imperial';

/** The settings record as `save_settings` takes it; keys in the order the core writes them. */
export interface AppSettings {
  canvasConfig: CanvasConfig;
  markerConfig: MarkerConfig;
  feather: number;
  recentFiles: string[];
  edgeLabelConfig: EdgeLabelConfig;
  selectedLogoId: string | null;
  activeCalibrationProfileId: string | null;
  theme: Theme;
  fontSize: FontSize;
  exportFormat: ExportFormat;
  tiffCompression: boolean;
  units: Units;
  modeWrapMethods: Record<string, WrapMethod>;
  gridEnabled: boolean;
  gridSizeMm: number;
  snapToGrid: boolean;
  snapToEdges: boolean;
  canvasPaddingMm: number;
}

/** What `load_settings` may answer: stored text values are not trusted to be in range. */
export interface StoredSettings {
  canvasConfig: CanvasConfig;
  markerConfig: MarkerConfig;
  feather: number;
  recentFiles?: string[] | null;
  edgeLabelConfig?: EdgeLabelConfig | null;
  selectedLogoId?: string | null;
  activeCalibrationProfileId?: string | null;
  theme?: string | null;
  fontSize?: string | null;
  exportFormat?: string | null;
  tiffCompression?: boolean | null;
  units?: string | null;
  modeWrapMethods?: Record<string, WrapMethod> | null;
  gridEnabled?: boolean | null;
  gridSizeMm?: number | null;
  snapToGrid?: boolean | null;
  snapToEdges?: boolean | null;
  canvasPaddingMm?: number | null;
}

export interface ImageInfo {
  path: string;
  fileName: string;
  width: number;
  height: number;
  dpiX: number;
  dpiY: number;
  colorSpace: string;
  bitDepth: number;
  fileSizeBytes: number;
  format: string;
  collageMakerWidth?: number | null;
  collageMakerHeight?: number | null;
  collageMakerOrder?: string | null;
  collageMakerItem?: string | null;
  // Sent by the core, not shown by the page.
  collageMakerCustomer?: string | null;
  iccProfileName?: string | null;
  thumbnailDataUrl?: string;
}

export interface ThumbnailResult {
  thumbnailDataUrl: string;
  sourcePreviewDataUrl: string;
}

export interface QualityReport {
  effectiveDpi: number;
  actualExportDpi: number;
  rating: 'green' | 'yellow' | 'red';
  targetWidthPx: number;
  targetHeightPx: number;
  scaleFactor: number;
  maxWidthAt150dpiMm: number;
  maxHeightAt150dpiMm: number;
  warnings: string[];
}

export interface PreviewResult {
  previewDataUrl: string;
  outputWidthPx: number;
  outputHeightPx: number;
  frameDepthPx: number;
  backMarginPx: number;
}

export interface ExportResult {
  outputPath: string;
  widthPx: number;
  heightPx: number;
  fileSizeBytes: number;
  format: 'JPEG' | 'TIFF' | 'PDF';
}

/** The collage export names its format in lower case. */
export interface CollageExportResult extends Omit<ExportResult, 'format'> {
  format: ExportFormat;
}

export interface CanvasExportResult {
  main: ExportResult;
  backside?: ExportResult | null;
}

export type PrintOrientation = 'lengthwise' | 'crosswise';

export interface ExportConfig {
  format: ExportFormat;
  jpegQuality: number;
  includeMarkers: boolean;
  tiffCompression?: boolean;
}

export interface BatchJob {
  inputPath: string;
  outputDir: string;
  orientation: PrintOrientation | null;
  config: CanvasConfig | null;
}

export interface BatchResult {
  total: number;
  succeeded: number;
  failed: number;
  errors: { fileName: string; error: string }[];
  cancelled: boolean;
}

export interface TriptychConfig {
  panelCount: number;
  gapMm: number;
  offsetsMm: number[];
  mode: 'equal' | 'custom';
}

export interface CalibrationProfile {
  id: string;
  name: string;
  factorLength: number;
  factorWidth: number;
  testWidthMm: number;
  testLengthMm: number;
  defaultOrientation: PrintOrientation | null;
  rollWidthMm?: number | null;
  notes: string;
  createdAt: string;
}

export interface CollageBorder {
  widthMm: number;
  color: string;
}

export interface CollageShadow {
  color: string;
  blur: number;
  offsetX: number;
  offsetY: number;
}

export interface CollageItemConfig {
  id: string;
  imagePath: string | null;
  sourcePreview?: string | null;
  x: number;
  y: number;
  widthMm: number;
  heightMm: number;
  cropRect: CropRect | null;
  rotation: number;
  zIndex: number;
  border: CollageBorder | null;
  shadow: CollageShadow | null;
  opacity: number;
}

export interface CollageConfig {
  items: CollageItemConfig[];
  backgroundColor: string;
  backgroundImagePath: string | null;
  backgroundPosX?: number;
  backgroundPosY?: number;
  backgroundScale?: number;
}

export interface CollageTemplateItem {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
  border?: CollageBorder | null;
  shadow?: CollageShadow | null;
  opacity?: number;
}

export interface CollageTemplate {
  id: string;
  name: string;
  isBuiltIn: boolean;
  items: CollageTemplateItem[];
  defaultGapMm: number;
}

export interface AppInfo {
  version: string;
  buildNumber: string | number;
  buildDate: string;
}

export interface UpdateInfo {
  updateAvailable: boolean;
  latestVersion: string;
  latestBuild?: number | null;
  downloadUrl?: string | null;
}

export interface ExportProgress {
  step: number;
  totalSteps: number;
  label: string;
}

export interface MultiPanelProgress {
  panel: number;
  total: number;
}

/** One finished job of a batch; the core sends "complete" and "failed" only. */
export interface BatchProgress {
  current: number;
  total: number;
  currentFile: string;
  status: 'processing' | 'complete' | 'failed';
  /** Why the job failed; null when it did not. */
  errorMessage: string | null;
}
