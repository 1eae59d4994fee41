// The exports the page runs: which is running, its progress as the core reports it, the result or
// message of the last one, and the print-orientation question waiting for an answer. State and
// plain setters only; the export flows live in actions/.

import { create } from 'zustand';
import type { CanvasExportResult, CollageExportResult, ExportProgress, MultiPanelProgress } from '../core/types';
import type { OrientationRequest } from '../export/resolveOrientation';

export const DEFAULT_JPEG_QUALITY = 98;

export interface BatchProgressShown {
  current: number;
  total: number;
  file: string;
}

/** The panel's line under the buttons for an export that did not give a file. */
export type ExportMessage =
  | { kind: 'failed'; error: string }
  | { kind: 'cancelled'; kept?: string }
  | { kind: 'batch'; succeeded: number; total: number; failed: number; errors: { fileName: string; error: string }[] };

export interface ExportState {
  /** The quality slider; a new panel starts at 98, it is not kept in the settings. */
  jpegQuality: number;
  /** An export flow is under way, from its first dialog to its end: no other may start. */
  flowActive: boolean;
  exporting: boolean;
  multiPanelExporting: boolean;
  collageExporting: boolean;
  result: CanvasExportResult | null;
  collageResult: CollageExportResult | null;
  message: ExportMessage | null;
  exportProgress: ExportProgress | null;
  multiPanelProgress: MultiPanelProgress | null;
  batchProgress: BatchProgressShown | null;
  cancelling: boolean;
  orientationRequest: OrientationRequest | null;
  /** A roll width for this session only; cleared when another calibration profile becomes active. */
  rollWidthOverride: number | null;

  set(patch: Partial<Omit<ExportState, 'set'>>): void;
}

export const useExportStore = create<ExportState>()((set) => ({
  jpegQuality: DEFAULT_JPEG_QUALITY,
  flowActive: false,
  exporting: false,
  multiPanelExporting: false,
  collageExporting: false,
  result: null,
  collageResult: null,
  message: null,
  exportProgress: null,
  multiPanelProgress: null,
  batchProgress: null,
  cancelling: false,
  orientationRequest: null,
  rollWidthOverride: null,

  set(patch) {
    set(patch);
  },
}));
