// One undo/redo history over the job settings and the collage layout.

import { create } from 'zustand';
import { currentAppMode } from '../shell/globals';
import { useCanvasStore } from './canvasStore';
import { useCollageStore } from './collageStore';
import type { CanvasState } from './canvasStore';
import type { CollageState } from './collageStore';

type CanvasPart = Pick<
  CanvasState,
  | 'config'
  | 'crop'
  | 'feather'
  | 'markerConfig'
  | 'edgeLabelConfig'
  | 'backsideConfig'
  | 'selectedLogoProfile'
  | 'multiPanelEnabled'
  | 'multiPanelConfig'
  | 'panelArrangement'
>;

type CollagePart = Pick<
  CollageState,
  | 'items'
  | 'backgroundColor'
  | 'backgroundImageId'
  | 'gridEnabled'
  | 'gridSizeMm'
  | 'snapToGrid'
  | 'snapToEdges'
  | 'canvasPaddingMm'
>;

export interface HistoryEntry {
  canvas: CanvasPart;
  collage: CollagePart;
  label: string;
}

export interface HistoryState {
  undoStack: HistoryEntry[];
  redoStack: HistoryEntry[];
  canUndo: boolean;
  canRedo: boolean;
  pushUndo(label?: string): void;
  undo(): void;
  redo(): void;
  clearHistory(): void;
}

export const UNDO_LIMIT = 50;
export const MERGE_WINDOW_MS = 400;

let lastRecorded = 0;
let restoring = false;

function snapshot(label: string): HistoryEntry {
  const c = useCanvasStore.getState();
  const g = useCollageStore.getState();
  return structuredClone({
    canvas: {
      config: c.config,
      crop: c.crop,
      feather: c.feather,
      markerConfig: c.markerConfig,
      edgeLabelConfig: c.edgeLabelConfig,
      backsideConfig: c.backsideConfig,
      selectedLogoProfile: c.selectedLogoProfile,
      multiPanelEnabled: c.multiPanelEnabled,
      multiPanelConfig: c.multiPanelConfig,
      panelArrangement: c.panelArrangement,
    },
    collage: {
      items: g.items,
      backgroundColor: g.backgroundColor,
      backgroundImageId: g.backgroundImageId,
      gridEnabled: g.gridEnabled,
      gridSizeMm: g.gridSizeMm,
      snapToGrid: g.snapToGrid,
      snapToEdges: g.snapToEdges,
      canvasPaddingMm: g.canvasPaddingMm,
    },
    label,
  });
}

function apply(entry: HistoryEntry): void {
  restoring = true;
  try {
    const { canvas, collage } = entry;
    useCanvasStore.getState().restoreImageSettings({
      config: canvas.config,
      crop: canvas.crop,
      feather: canvas.feather,
      markerConfig: canvas.markerConfig,
      edgeLabelConfig: canvas.edgeLabelConfig,
      selectedLogoProfile: canvas.selectedLogoProfile,
    });
    useCanvasStore.setState({
      backsideConfig: canvas.backsideConfig,
      multiPanelEnabled: canvas.multiPanelEnabled,
      multiPanelConfig: canvas.multiPanelConfig,
      panelArrangement: canvas.panelArrangement,
    });
    useCollageStore.setState({ ...collage });
  } finally {
    restoring = false;
  }
}

// canUndo and canRedo always follow the two stacks.
function stacks(undoStack: HistoryEntry[], redoStack: HistoryEntry[]) {
  return { undoStack, redoStack, canUndo: undoStack.length > 0, canRedo: redoStack.length > 0 };
}

function refreshAfterStep(): void {
  if (currentAppMode() === 'collage') {
    void useCollageStore.getState().refreshPreview();
  } else {
    const canvas = useCanvasStore.getState();
    void canvas.refreshPrintPreview();
    void canvas.refreshQuality();
  }
}

export const useHistoryStore = create<HistoryState>()((set, get) => ({
  ...stacks([], []),

  pushUndo(label = '') {
    if (restoring) return;
    const now = Date.now();
    if (now - lastRecorded < MERGE_WINDOW_MS) return;
    lastRecorded = now;
    const undoStack = [...get().undoStack, snapshot(label)];
    if (undoStack.length > UNDO_LIMIT) undoStack.shift();
    set(stacks(undoStack, []));
  },

  undo() {
    const { undoStack, redoStack } = get();
    const entry = undoStack[undoStack.length - 1];
    if (!entry) return;
    const current = snapshot(entry.label);
    apply(entry);
    set(stacks(undoStack.slice(0, -1), [...redoStack, current]));
    refreshAfterStep();
  },

  redo() {
    const { undoStack, redoStack } = get();
    const entry = redoStack[redoStack.length - 1];
    if (!entry) return;
    const current = snapshot(entry.label);
    apply(entry);
    set(stacks([...undoStack, current], redoStack.slice(0, -1)));
    refreshAfterStep();
  },

  clearHistory() {
    set(stacks([], []));
  },
}));
