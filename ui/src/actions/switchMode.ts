// Switching the working mode: each mode keeps its own wrap method, multi-panel follows the mode,
// the collage keeps its own job settings apart from the images', an empty collage starts from the
// 2 × 2 grid, and the undo history is the mode's own (the collage's, or the active image's).

import { isWrapMethod } from '../core/records';
import type { AppMode } from '../core/types';
import { switchHistory } from '../history/undo';
import { withoutSaving } from '../saving/settingsSave';
import { imageSettingsOf } from '../settings/jobSettings';
import { publishAppMode } from '../shell/globals';
import { useCollageStore } from '../stores/collageStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { useShellStore } from '../stores/shellStore';
import type { Action } from './action';
import { applyDefaultCollageTemplate } from './collage';
import { followModeMultiPanel } from './multiPanel';
import { clearImage } from './loadImage';
import { findEntry, restoreEntrySettings, showEntry, snapshotActiveSettings } from './stripEntry';

/** The history edits are recorded in: the collage has one, each image of the strip its own. */
export function historyScope(mode: AppMode = useShellStore.getState().appMode): string | null {
  return mode === 'collage' ? 'collage' : useFilmstripStore.getState().activeImageId;
}

// The image whose settings the job held when collage mode began.
let imageAtCollage: string | null = null;

/**
 * Single and multi-panel mode come back as collage mode found them: the active image (or, when
 * the collage took the strip's active image away, the one active before, else the first) with its
 * own settings; without any image, the job's settings from before.
 */
function leaveCollage(): void {
  const strip = useFilmstripStore.getState();
  const entry = findEntry(strip.activeImageId) ?? findEntry(imageAtCollage) ?? strip.images[0];
  const before = useJobStore.getState().beforeCollage;
  useJobStore.getState().setBeforeCollage(null);
  if (!entry) {
    if (useImageStore.getState().filePath !== null) clearImage();
    if (before) withoutSaving(() => useJobStore.getState().change(before));
    return;
  }
  if (entry.id !== strip.activeImageId) strip.setActiveImageId(entry.id);
  if (useImageStore.getState().filePath !== entry.path) showEntry(entry);
  restoreEntrySettings(entry, entry.id !== imageAtCollage);
}

export function setAppMode(target: AppMode): void {
  const job = useJobStore.getState();
  const prefs = usePreferencesStore.getState();
  const leaving = useShellStore.getState().appMode;
  const modeWrapMethods = { ...prefs.modeWrapMethods, [leaving]: job.settings.config.wrapMethod };
  prefs.setModeWrapMethods(modeWrapMethods);
  // In collage mode the job's settings are the collage's; the image keeps what it had, and the
  // collage gets its own back when it is entered again.
  const entering = target === 'collage' && leaving !== 'collage';
  const leavingCollage = leaving === 'collage' && target !== 'collage';
  const collageSettings = useCollageStore.getState().jobSettings;
  if (entering) {
    snapshotActiveSettings();
    imageAtCollage = useFilmstripStore.getState().activeImageId;
    job.setBeforeCollage(imageSettingsOf(job.settings));
    // Before the mode changes, so that the frames find the face they were laid out on.
    if (collageSettings) withoutSaving(() => useJobStore.getState().change(collageSettings));
  }
  if (leavingCollage) useCollageStore.getState().setJobSettings(imageSettingsOf(job.settings));

  useShellStore.getState().setMode(target);
  // The page globals follow at once rather than at the next render.
  publishAppMode(target, setAppMode);
  if (leavingCollage) leaveCollage();
  // The map comes back from the settings file as stored; only a valid method is taken over.
  const targetWrap = modeWrapMethods[target];
  if (isWrapMethod(targetWrap)) useJobStore.getState().changeCanvas({ wrapMethod: targetWrap });
  switchHistory(historyScope(target));
  followModeMultiPanel(target === 'multipanel');
  if (target === 'collage') applyDefaultCollageTemplate();
}

const switchTo = (mode: AppMode): Action => ({ name: `mode-${mode}`, run: () => setAppMode(mode) });

export const modeSingle = switchTo('single');
export const modeMultipanel = switchTo('multipanel');
export const modeCollage = switchTo('collage');
