// The user's preferences, kept in the settings file: appearance, units, export format, the wrap
// method of each working mode and the active calibration profile. Not part of the undo history.

import { create } from 'zustand';
import type { ExportFormat, FontSize, Theme, Units, WrapMethod } from '../core/types';

export interface PreferencesState {
  theme: Theme;
  fontSize: FontSize;
  units: Units;
  exportFormat: ExportFormat;
  tiffCompression: boolean;
  /** The wrap method each working mode had when it was left. */
  modeWrapMethods: Record<string, WrapMethod>;
  activeCalibrationProfileId: string | null;

  setTheme(theme: Theme): void;
  setFontSize(fontSize: FontSize): void;
  setUnits(units: Units): void;
  setExportFormat(exportFormat: ExportFormat): void;
  setTiffCompression(tiffCompression: boolean): void;
  setModeWrapMethods(modeWrapMethods: Record<string, WrapMethod>): void;
  setActiveCalibrationProfileId(id: string | null): void;
}

export const usePreferencesStore = create<PreferencesState>()((set) => ({
  theme: 'dark',
  fontSize: 'medium',
  units: 'metric',
  exportFormat: 'tiff',
  tiffCompression: true,
  modeWrapMethods: {},
  activeCalibrationProfileId: null,

  setTheme: (theme) => set({ theme }),
  setFontSize: (fontSize) => set({ fontSize }),
  setUnits: (units) => set({ units }),
  setExportFormat: (exportFormat) => set({ exportFormat }),
  setTiffCompression: (tiffCompression) => set({ tiffCompression }),
  setModeWrapMethods: (modeWrapMethods) => set({ modeWrapMethods }),
  setActiveCalibrationProfileId: (activeCalibrationProfileId) => set({ activeCalibrationProfileId }),
}));
