// The job settings that belong to one image of the image list, and the list's entry ids.

import type { CanvasConfig, CropRect, EdgeLabelConfig, LogoProfile, MarkerConfig } from '../core/types';

export interface ImageSettingsSnapshot {
  crop: CropRect | null;
  config: CanvasConfig;
  feather: number;
  markerConfig: MarkerConfig;
  edgeLabelConfig: EdgeLabelConfig;
  selectedLogoProfile: LogoProfile | null;
}

/** Copies the six per-image fields one level deep, so the snapshot shares nothing with the store. */
export function snapshotImageSettings(state: ImageSettingsSnapshot): ImageSettingsSnapshot {
  return {
    crop: state.crop ? { ...state.crop } : null,
    config: { ...state.config, wrapMethod: { ...state.config.wrapMethod } },
    feather: state.feather,
    markerConfig: { ...state.markerConfig, lineColor: [...state.markerConfig.lineColor] },
    edgeLabelConfig: { ...state.edgeLabelConfig, fields: [...state.edgeLabelConfig.fields] },
    selectedLogoProfile: state.selectedLogoProfile ? { ...state.selectedLogoProfile } : null,
  };
}

let idCounter = 0;

/** "fs-" + milliseconds + "-" + a counter that starts at 1 when the page loads. */
export function newFilmstripId(): string {
  idCounter += 1;
  return `fs-${Date.now()}-${idCounter}`;
}
