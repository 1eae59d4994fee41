// The settings file follows the page: one second after the last change of a saved value, the
// settings are written as they stand then, so a burst of changes is one write. Loading the
// settings, restoring an image's own settings and defaults the page fills in itself are applied
// without saving (`withoutSaving`); the next save carries them along.

import * as core from '../core/commands';
import { report } from '../core/request';
import type { AppSettings } from '../core/types';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { watch } from './watch';

export const SAVE_DELAY_MS = 1000;

let timer: ReturnType<typeof setTimeout> | undefined;
let quiet = 0;

/** The settings record as the core stores it, keys in its order. */
export function currentSettings(): AppSettings {
  const s = useJobStore.getState().settings;
  const p = usePreferencesStore.getState();
  const c = useCollageStore.getState();
  return {
    canvasConfig: s.config,
    markerConfig: s.markerConfig,
    feather: s.feather,
    recentFiles: useCatalogueStore.getState().recentFiles,
    edgeLabelConfig: s.edgeLabelConfig,
    selectedLogoId: s.selectedLogoProfile?.id ?? null,
    activeCalibrationProfileId: p.activeCalibrationProfileId,
    theme: p.theme,
    fontSize: p.fontSize,
    exportFormat: p.exportFormat,
    tiffCompression: p.tiffCompression,
    units: p.units,
    modeWrapMethods: p.modeWrapMethods,
    gridEnabled: c.gridEnabled,
    gridSizeMm: c.gridSizeMm,
    snapToGrid: c.snapToGrid,
    snapToEdges: c.snapToEdges,
    canvasPaddingMm: c.canvasPaddingMm,
  };
}

export function scheduleSave(): void {
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    core.saveSettings(currentSettings()).catch((error) => report('settingsSave', 'Failed to save settings:', error));
  }, SAVE_DELAY_MS);
}

/** Applies changes that are not to be written on their own. */
export function withoutSaving(fn: () => void): void {
  quiet++;
  try {
    fn();
  } finally {
    quiet--;
  }
}

// The recent files are kept by the core itself when one is added; a new list alone is no reason to write.
function savedValues(): unknown[] {
  const { recentFiles: _recent, ...rest } = currentSettings();
  return Object.values(rest);
}

export function watchSettingsSave(): () => void {
  const stop = watch([useJobStore, usePreferencesStore, useCollageStore], savedValues, () => {
    if (quiet === 0) scheduleSave();
  });
  return () => {
    stop();
    clearTimeout(timer);
    timer = undefined;
  };
}
