// Which view the canvas area shows. The print and assembly views render at once; the loupe's
// render is dropped when it is switched off.

import { supersede } from '../core/request';
import { refreshAssemblyPreview, refreshPanelPreview } from '../reactions/multiPanelPreviews';
import { refreshPrintPreview } from '../reactions/printPreview';
import { useJobStore } from '../stores/jobStore';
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

export function setMagnifierEnabled(enabled: boolean): void {
  useViewStore.getState().setMagnifierEnabled(enabled);
  if (!enabled) {
    supersede('magnifier');
    usePreviewStore.getState().change({ magnifierSourceUrl: null, magnifierLoading: false });
  }
}
