// The print-orientation question: a flow asks and waits; the dialog's commit, cancel, roll-width
// change and image change come back here.

import * as core from '../core/commands';
import type { PrintOrientation } from '../core/types';
import type { OrientationAnswer, OrientationRequest } from '../export/resolveOrientation';
import { effectiveRollWidth, recommendOrientation } from '../geometry/orientation';
import { currentCalibrationProfile } from '../selectors/calibration';
import { useExportStore } from '../stores/exportStore';
import { loadCalibrationProfiles } from './calibrationProfiles';

let waiting: ((answer: OrientationAnswer) => void) | null = null;

function finish(answer: OrientationAnswer): void {
  useExportStore.getState().set({ orientationRequest: null });
  const resolve = waiting;
  waiting = null;
  resolve?.(answer);
}

/** Opens the dialog; the answer arrives when the user commits or cancels. */
export function askOrientation(request: OrientationRequest): Promise<OrientationAnswer> {
  // A question still open is answered as cancelled: only one is ever asked.
  if (waiting) finish({ type: 'cancelled' });
  useExportStore.getState().set({ orientationRequest: request });
  return new Promise((resolve) => {
    waiting = resolve;
  });
}

/** Stores the remembered default of the profile first (one image only); a failure does not stop the export. */
export async function commitOrientation(orientations: PrintOrientation[], persist: boolean): Promise<void> {
  const active = currentCalibrationProfile();
  if (persist && active && orientations.length === 1) {
    try {
      await core.setCalibrationProfileOrientation(active.id, orientations[0]);
      await loadCalibrationProfiles();
    } catch (error) {
      console.error('Failed to persist orientation default', error);
    }
  }
  finish({ type: 'commit', orientations: [...orientations], persist });
}

export function cancelOrientation(): void {
  finish({ type: 'cancelled' });
}

/** A roll width for this session; a single image's recommendation follows the new width. */
export function overrideRollWidth(mm: number | null): void {
  const store = useExportStore.getState();
  store.set({ rollWidthOverride: mm });
  const request = store.orientationRequest;
  const active = currentCalibrationProfile();
  if (!request || request.batch || !active) return;
  const width = effectiveRollWidth(mm) ?? effectiveRollWidth(active.rollWidthMm);
  useExportStore.getState().set({
    orientationRequest: { ...request, recommendation: recommendOrientation(request, active, width) },
  });
}

/** The batch counter follows the image the dialog shows. */
export function focusOrientationImage(index: number): void {
  const request = useExportStore.getState().orientationRequest;
  if (!request?.batch) return;
  useExportStore.getState().set({
    orientationRequest: {
      ...request,
      batch: {
        index: index + 1,
        total: request.batch.total,
        fileName: request.batchFileNames[index] ?? '',
        thumbnailUrl: request.batchThumbnails[index] ?? null,
      },
    },
  });
}
