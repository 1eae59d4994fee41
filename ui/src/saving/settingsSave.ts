// The settings file follows the page: one second after the last change of a saved value, the
// settings are written as they stand then, so a burst of changes is one write. Loading the
// settings, restoring an image's own settings and defaults the page fills in itself are applied
// without saving (`withoutSaving`); the next save carries them along. A save still waiting when
// the page goes (the window closes) is written at once. The reaction in reactions/settingsSave
// calls `saveIfChanged` on every change of the stores it watches.

import * as core from '../core/commands';
import { report } from '../core/request';
import type { AppSettings } from '../core/types';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useCollageStore } from '../stores/collageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';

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

function save(): void {
  core.saveSettings(currentSettings()).catch((error) => report('settingsSave', 'Failed to save settings:', error));
}

export function scheduleSave(): void {
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    save();
  }, SAVE_DELAY_MS);
}

/** Writes a save that is still waiting, at once: the page is about to go (the window closes). */
export function flushPendingSave(): void {
  if (timer === undefined) return;
  clearTimeout(timer);
  timer = undefined;
  save();
}

// The recent files are kept by the core itself when one is added; a new list alone is no reason to write.
function savedValues(): unknown[] {
  const { recentFiles: _recent, ...rest } = currentSettings();
  return Object.values(rest);
}

// The values as last saved or taken over without a save; null while nothing watches.
let baseline: unknown[] | null = null;

function differs(values: readonly unknown[], from: readonly unknown[]): boolean {
  return values.some((v, i) => !Object.is(v, from[i]));
}

/**
 * Applies changes that are not to be written on their own: what they change is taken as saved.
 * A change they happen inside of (a reaction to another edit) is still saved.
 */
export function withoutSaving(fn: () => void): void {
  const before = savedValues();
  quiet++;
  try {
    fn();
  } finally {
    quiet--;
  }
  if (!baseline) return;
  const after = savedValues();
  baseline = baseline.map((v, i) => (Object.is(before[i], after[i]) ? v : after[i]));
}

/** Saves, after the delay, when a saved value differs from the last saved or taken over. */
export function saveIfChanged(): void {
  if (quiet > 0 || !baseline) return;
  const values = savedValues();
  if (!differs(values, baseline)) return;
  baseline = values;
  scheduleSave();
}

/** Measures changes from the values as they stand now on; the answer ends it and drops a waiting save. */
export function trackChanges(): () => void {
  baseline = savedValues();
  return () => {
    baseline = null;
    clearTimeout(timer);
    timer = undefined;
  };
}
