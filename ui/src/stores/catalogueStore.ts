// What the core keeps in its stores and the page lists: presets, calibration profiles, logos,
// collage templates and the recently opened files. Each list is replaced whole when it is loaded.

import { create } from 'zustand';
import type { CalibrationProfile, CollageTemplate, LogoProfile, Preset } from '../core/types';
import { BUILT_IN_TEMPLATES } from '../collage/builtInTemplates';

export interface CatalogueState {
  /** Built-in and user presets in the core's order. */
  presets: Preset[];
  calibrationProfiles: CalibrationProfile[];
  logos: LogoProfile[];
  /** The built-in collage layouts, then the user's own. */
  collageTemplates: CollageTemplate[];
  /** Newest first. */
  recentFiles: string[];

  setPresets(presets: Preset[]): void;
  setCalibrationProfiles(profiles: CalibrationProfile[]): void;
  setLogos(logos: LogoProfile[]): void;
  setCollageTemplates(templates: CollageTemplate[]): void;
  setRecentFiles(paths: string[]): void;
}

export const useCatalogueStore = create<CatalogueState>()((set) => ({
  presets: [],
  calibrationProfiles: [],
  logos: [],
  collageTemplates: [...BUILT_IN_TEMPLATES],
  recentFiles: [],

  setPresets: (presets) => set({ presets }),
  setCalibrationProfiles: (calibrationProfiles) => set({ calibrationProfiles }),
  setLogos: (logos) => set({ logos }),
  setCollageTemplates: (collageTemplates) => set({ collageTemplates }),
  setRecentFiles: (recentFiles) => set({ recentFiles }),
}));
