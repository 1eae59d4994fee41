// What every export flow reads before it starts: the job, the panel's choices, the calibration and
// roll width, whether another export is still running, and how a failure reaches the panel.

import { errorText } from '../format/errorText';
import type { CanvasConfig } from '../core/types';
import type { ExportChoices, ExportJob } from '../export/exportArgs';
import { rollWidthLimit, type OrientationContext } from '../export/resolveOrientation';
import { pathsOf } from '../geometry/files';
import { currentCalibrationProfile } from '../selectors/calibration';
import { useExportStore, type ExportMessage } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { askOrientation } from './orientationDialog';

/** The core's failure text of an export that was cancelled. */
export const CANCELLED_MARKER = '__export_cancelled__';

export function currentRollWidth(): number | null {
  return rollWidthLimit(useExportStore.getState().rollWidthOverride, currentCalibrationProfile());
}

export function currentJob(): ExportJob {
  const s = useJobStore.getState().settings;
  return {
    config: s.config,
    markerConfig: s.markerConfig,
    edgeLabelConfig: s.edgeLabelConfig,
    crop: s.crop,
    feather: s.feather,
    backsideConfig: s.backsideConfig,
    logoProfile: s.selectedLogoProfile,
  };
}

export function exportChoices(): ExportChoices {
  const prefs = usePreferencesStore.getState();
  return {
    format: prefs.exportFormat,
    jpegQuality: useExportStore.getState().jpegQuality,
    tiffCompression: prefs.tiffCompression,
    profile: currentCalibrationProfile(),
  };
}

export function orientationContext(config: CanvasConfig): OrientationContext {
  return { profile: currentCalibrationProfile(), rollWidthMm: currentRollWidth(), config, ask: askOrientation };
}

/** An export that the cancel button and Escape can stop: single image, batch or panels. */
export function cancellableExportRunning(): boolean {
  const e = useExportStore.getState();
  return e.exporting || e.multiPanelExporting || useFilmstripStore.getState().isExportingAll;
}

/**
 * Any export running or being set up. The core clears its one cancel flag when an export starts,
 * so a second export would take the first one's cancel away: only one runs at a time.
 */
export function anyExportRunning(): boolean {
  const e = useExportStore.getState();
  return e.flowActive || e.collageExporting || cancellableExportRunning();
}

export function isCancelled(error: unknown): boolean {
  return errorText(error).includes(CANCELLED_MARKER);
}

/** What the core's cancel answer of a set of files adds: the files that stay. */
const KEPT_NOTE = '; kept the panels already written: ';

export function failureMessage(error: unknown): ExportMessage {
  if (!isCancelled(error)) return { kind: 'failed', error: errorText(error) };
  const text = errorText(error);
  const at = text.indexOf(KEPT_NOTE);
  return at < 0 ? { kind: 'cancelled' } : { kind: 'cancelled', kept: text.slice(at + KEPT_NOTE.length) };
}

/** The path the user chose in a file or folder dialog; null when cancelled or when the dialog failed. */
export async function choosePath(ask: () => Promise<string | string[] | null>, log: string): Promise<string | null> {
  try {
    return pathsOf(await ask())[0] ?? null;
  } catch (error) {
    console.error(log, error);
    useExportStore.getState().set({ message: { kind: 'failed', error: errorText(error) } });
    return null;
  }
}

/** Runs an export flow (dialogs, orientation, the export) unless another one runs. */
export async function prepareExport(setUp: () => Promise<void>): Promise<void> {
  if (anyExportRunning()) return;
  useExportStore.getState().set({ flowActive: true });
  try {
    await setUp();
  } finally {
    useExportStore.getState().set({ flowActive: false });
  }
}

/** After an export ended: the cancel request is over once nothing cancellable runs. */
export function settleCancelling(): void {
  if (!cancellableExportRunning()) useExportStore.getState().set({ cancelling: false });
}

/**
 * Runs a single-image or panel export under its flag: the last result and message go, a failure
 * becomes the panel's message (a cancel says so and logs nothing), the flag and progress end with it.
 */
export async function runCancellable<T>(
  kind: 'single' | 'panels',
  log: string,
  call: () => Promise<T>,
): Promise<T | null> {
  const flag = kind === 'single' ? 'exporting' : 'multiPanelExporting';
  const progress = kind === 'single' ? 'exportProgress' : 'multiPanelProgress';
  const store = useExportStore.getState();
  store.set({ [flag]: true, [progress]: null, result: null, collageResult: null, message: null });
  try {
    return await call();
  } catch (error) {
    if (!isCancelled(error)) console.error(log, error);
    useExportStore.getState().set({ message: failureMessage(error) });
    return null;
  } finally {
    useExportStore.getState().set({ [flag]: false, [progress]: null });
    settleCancelling();
  }
}
