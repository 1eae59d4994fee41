// What the view container shows: the picture it displays (the source preview stands in while the
// print or assembly preview does not exist yet) and whether it is busy, with the text to say.

import type { ViewMode } from '../../stores/viewStore';

export interface ViewInputs {
  viewMode: ViewMode;
  multiPanel: boolean;
  previewPanelIndex: number;
  printPreviewUrl: string | null;
  panelPreviewUrls: readonly (string | null)[];
  assemblyPreviewUrl: string | null;
  sourcePreviewUrl: string | null;
  thumbnailUrl: string | null;
  isLoading: boolean;
  isThumbnailLoading: boolean;
  isPrintPreviewLoading: boolean;
  isAssemblyLoading: boolean;
}

/** The print preview the print view shows: the chosen panel's in multi-panel mode. */
export function printUrl(v: ViewInputs): string | null {
  return v.multiPanel ? (v.panelPreviewUrls[v.previewPanelIndex] ?? null) : v.printPreviewUrl;
}

export function displayedUrl(v: ViewInputs): string | null {
  if (v.viewMode === 'assembly' && v.assemblyPreviewUrl) return v.assemblyPreviewUrl;
  if (v.viewMode === 'print' && printUrl(v)) return printUrl(v);
  return v.sourcePreviewUrl ?? v.thumbnailUrl;
}

/** The key of the spinner's text while the view is busy, null when it is not. */
export function busyTextKey(v: ViewInputs): string | null {
  const busy =
    v.isLoading ||
    (v.isThumbnailLoading && !v.thumbnailUrl) ||
    (v.viewMode === 'print' && v.isPrintPreviewLoading && !printUrl(v)) ||
    (v.viewMode === 'assembly' && v.isAssemblyLoading && !v.assemblyPreviewUrl);
  if (!busy) return null;
  if (v.isLoading) return 'status.loadingMeta';
  if (v.isAssemblyLoading) return 'canvas.creatingAssembly';
  if (v.isPrintPreviewLoading) return 'canvas.creatingPreview';
  return 'status.generatingPreview';
}
