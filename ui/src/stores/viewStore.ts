// What the canvas area shows: the view, its overlays, and which panels are picked in the
// multi-panel views. Lives only in memory.

import { create } from 'zustand';

export type ViewMode = 'source' | 'print' | 'assembly';

export interface ViewState {
  viewMode: ViewMode;
  /** The print view darkens all but the front face. */
  highlightVisible: boolean;
  magnifierEnabled: boolean;
  activePanelIndex: number | null;
  selectedPanelIndices: Set<number>;
  previewPanelIndex: number;

  setViewMode(mode: ViewMode): void;
  setHighlightVisible(visible: boolean): void;
  setMagnifierEnabled(enabled: boolean): void;
  setActivePanelIndex(index: number | null): void;
  setSelectedPanelIndices(indices: Set<number>): void;
  setPreviewPanelIndex(index: number): void;
}

export const useViewStore = create<ViewState>()((set) => ({
  viewMode: 'source',
  highlightVisible: false,
  magnifierEnabled: false,
  activePanelIndex: null,
  selectedPanelIndices: new Set(),
  previewPanelIndex: 0,

  setViewMode: (viewMode) => set({ viewMode }),
  setHighlightVisible: (highlightVisible) => set({ highlightVisible }),
  setMagnifierEnabled: (magnifierEnabled) => set({ magnifierEnabled }),
  setActivePanelIndex: (activePanelIndex) => set({ activePanelIndex }),
  setSelectedPanelIndices: (indices) => set({ selectedPanelIndices: new Set(indices) }),
  setPreviewPanelIndex: (previewPanelIndex) => set({ previewPanelIndex }),
}));
