// What the core rendered or reported for the job as it stands: the print preview and its output
// size, the loupe's sharper render, the multi-panel previews and the quality report.

import { create } from 'zustand';
import type { QualityReport } from '../core/types';

export interface OutputInfo {
  widthPx: number;
  heightPx: number;
  frameDepthPx: number;
  backMarginPx: number;
}

export interface PreviewState {
  qualityReport: QualityReport | null;
  printPreviewUrl: string | null;
  isPrintPreviewLoading: boolean;
  outputInfo: OutputInfo | null;
  magnifierSourceUrl: string | null;
  magnifierLoading: boolean;
  /** One entry per panel, null until rendered. */
  panelPreviewUrls: (string | null)[];
  assemblyPreviewUrl: string | null;
  isAssemblyLoading: boolean;

  change(patch: Partial<Omit<PreviewState, 'change'>>): void;
}

export const usePreviewStore = create<PreviewState>()((set) => ({
  qualityReport: null,
  printPreviewUrl: null,
  isPrintPreviewLoading: false,
  outputInfo: null,
  magnifierSourceUrl: null,
  magnifierLoading: false,
  panelPreviewUrls: [],
  assemblyPreviewUrl: null,
  isAssemblyLoading: false,

  change: (patch) => set(patch),
}));
