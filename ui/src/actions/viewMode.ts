// Which view the canvas area shows and which panel its print view shows. The print and assembly
// views render at once; the loupe's render is dropped when it is switched off.

import { supersede } from '../core/request';
import { refreshAssemblyPreview, refreshPanelPreview } from '../previews/multiPanelPreviews';
import { refreshMagnifierSource, refreshPrintPreview } from '../previews/printPreview';
import { useJobStore } from '../stores/jobStore';
import { setPreviewPanelIndex } from './multiPanel';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore, type ViewMode } from '../stores/viewStore';

export function setViewMode(mode: ViewMode): void {
  const view = useViewStore.getState();
  view.setViewMode(mode);
  if (mode === 'print') {
    if (useJobStore.getState().settings.multiPanel.enabled) void refreshPanelPreview(view.previewPanelIndex);
    else void refreshPrintPreview();
  } else if (mode === 'assembly') {
    void refreshAssemblyPreview();
  }
}

/** The loupe asks for its sharper render of the print. */
export function fetchMagnifierSource(): Promise<void> {
  return refreshMagnifierSource();
}

export function setMagnifierEnabled(enabled: boolean): void {
  useViewStore.getState().setMagnifierEnabled(enabled);
  if (!enabled) {
    supersede('magnifier');
    usePreviewStore.getState().change({ magnifierSourceUrl: null, magnifierLoading: false });
  }
}

/**
 * Shows another panel of a multi-panel job (clamped to the panels there are): the print view
 * renders it afresh, the other views only when it has no preview yet.
 */
export function showPreviewPanel(index: number): void {
  const count = useJobStore.getState().settings.multiPanel.config.panels.length;
  if (count === 0) return;
  const i = Math.min(count - 1, Math.max(0, index));
  const view = useViewStore.getState();
  if (view.viewMode === 'print') {
    view.setPreviewPanelIndex(i);
    void refreshPanelPreview(i);
  } else {
    setPreviewPanelIndex(i);
  }
}
