// The one record of a job's settings: what an image of the strip keeps for itself, what the undo
// history restores, and what a preset or an image switch replaces. Every change makes a new record
// (or a new member); nothing is changed in place, so a record can be kept as it is.

import type {
  BacksideConfig,
  CanvasConfig,
  CropRect,
  EdgeLabelConfig,
  LogoProfile,
  MarkerConfig,
  MultiPanelConfig,
  PanelArrangement,
} from '../core/types';

/** The multi-panel layout of the job: shared by all images of the strip. */
export interface MultiPanelSettings {
  enabled: boolean;
  config: MultiPanelConfig;
  /** The core's placement of the panels on the image (source pixels), possibly moved by hand. */
  arrangement: PanelArrangement | null;
}

export interface JobSettings {
  config: CanvasConfig;
  /** In source pixels, fractions allowed; null means never cropped. */
  crop: CropRect | null;
  feather: number;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  selectedLogoProfile: LogoProfile | null;
  /** Not saved with the settings and shared by all images. */
  backsideConfig: BacksideConfig;
  multiPanel: MultiPanelSettings;
}

/** The members each image of the strip keeps as its own; the others are shared by the job. */
export const IMAGE_SETTING_KEYS = [
  'config',
  'crop',
  'feather',
  'markerConfig',
  'edgeLabelConfig',
  'selectedLogoProfile',
] as const satisfies readonly (keyof JobSettings)[];

export type ImageSettings = Pick<JobSettings, (typeof IMAGE_SETTING_KEYS)[number]>;

export function imageSettingsOf(settings: ImageSettings): ImageSettings {
  return {
    config: settings.config,
    crop: settings.crop,
    feather: settings.feather,
    markerConfig: settings.markerConfig,
    edgeLabelConfig: settings.edgeLabelConfig,
    selectedLogoProfile: settings.selectedLogoProfile,
  };
}

export const DEFAULT_CONFIG: CanvasConfig = {
  widthMm: 600,
  heightMm: 400,
  frameDepthMm: 25,
  overlapMm: 3,
  backMarginMm: 25,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
};

export const DEFAULT_MARKERS: MarkerConfig = {
  showCutLines: true,
  showFoldLines: true,
  showStapleMarks: true,
  stapleSpacingMm: 50,
  lineColor: [91, 156, 245],
  lineWidth: 2,
};

export const DEFAULT_EDGE_LABEL: EdgeLabelConfig = {
  enabled: false,
  fields: ['fileName', 'format', 'date'],
  position: 'bottom',
  alignment: 'left',
  fontColor: { type: 'custom', color: [0, 0, 0] },
  customText: '',
  photographerName: '',
};

export const DEFAULT_BACKSIDE: BacksideConfig = { enabled: false, logoProfileId: null, infoText: [], mirrored: false };

export const DEFAULT_MULTI_PANEL: MultiPanelConfig = {
  panels: [0, 1, 2].map((index) => ({ index, widthMm: 400, heightMm: 400 })),
  layout: { type: 'horizontal' },
  gapMm: 0,
};

export const DEFAULT_JOB_SETTINGS: JobSettings = {
  config: DEFAULT_CONFIG,
  crop: null,
  feather: 3,
  markerConfig: DEFAULT_MARKERS,
  edgeLabelConfig: DEFAULT_EDGE_LABEL,
  selectedLogoProfile: null,
  backsideConfig: DEFAULT_BACKSIDE,
  multiPanel: { enabled: false, config: DEFAULT_MULTI_PANEL, arrangement: null },
};
