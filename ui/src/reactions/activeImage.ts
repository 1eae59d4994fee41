// A new active image drops what was shown of the one before.

import { supersede } from '../core/request';
import { useImageStore } from '../stores/imageStore';
import { usePreviewStore } from '../stores/previewStore';

/**
 * A new active image (or none) drops the previews of the one before, the panel previews and the
 * assembly view included, and any render still running.
 */
export function watchActiveImage(): () => void {
  let shown = useImageStore.getState().info?.path ?? null;
  return useImageStore.subscribe((state) => {
    const path = state.info?.path ?? null;
    if (path === shown) return;
    shown = path;
    supersede('printPreview');
    supersede('magnifier');
    supersede('assemblyPreview');
    const previews = usePreviewStore.getState();
    previews.change({
      printPreviewUrl: null,
      isPrintPreviewLoading: false,
      outputInfo: null,
      magnifierSourceUrl: null,
      magnifierLoading: false,
      panelPreviewUrls: previews.panelPreviewUrls.map(() => null),
      assemblyPreviewUrl: null,
      isAssemblyLoading: false,
    });
  });
}
