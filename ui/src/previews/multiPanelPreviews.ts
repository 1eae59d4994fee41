// The multi-panel renders: one panel's print preview, and the assembly view of all panels. Both
// take the rectangles only while they belong to the panels as they are, and keep an answer only
// while the image it was rendered from is still the one shown.

import * as core from '../core/commands';
import { request } from '../core/request';
import { rectsOfPanels } from '../geometry/panelRects';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { renderMarkers } from '../selectors/calibration';

export async function refreshPanelPreview(index: number): Promise<void> {
  const image = useImageStore.getState();
  const s = useJobStore.getState().settings;
  const panel = s.multiPanel.config.panels[index];
  const rect = rectsOfPanels(s.multiPanel.config.panels, s.multiPanel.arrangement)?.[index];
  if (!image.info || !panel || !rect) return;
  const path = image.info.path;
  const previews = usePreviewStore.getState();
  previews.change({ isPrintPreviewLoading: true });
  const answer = await request(
    'panelPreview',
    () =>
      core.prepareCanvas({
        imagePath: image.info!.path,
        config: { ...s.config, widthMm: panel.widthMm, heightMm: panel.heightMm },
        crop: {
          x: Math.round(rect.x),
          y: Math.round(rect.y),
          width: Math.round(rect.width),
          height: Math.round(rect.height),
        },
        feather: s.feather,
        markerConfig: renderMarkers(),
        edgeLabelConfig: s.edgeLabelConfig,
        logoProfile: s.selectedLogoProfile,
        sourcePreview: image.sourcePreviewUrl ?? null,
        multiPanelConfig: s.multiPanel.config,
        currentPanelIndex: index,
      }),
    {
      log: `Failed to refresh panel ${index} preview:`,
      target: `panel ${index}`,
      stillWanted: () => useImageStore.getState().info?.path === path,
    },
  );
  if (answer.status === 'stale') return;
  const now = usePreviewStore.getState();
  if (answer.status === 'done') {
    const urls = [...now.panelPreviewUrls];
    urls[index] = answer.value.previewDataUrl;
    now.change({ panelPreviewUrls: urls, isPrintPreviewLoading: false });
  } else {
    now.change({ isPrintPreviewLoading: false });
  }
}

export async function refreshAssemblyPreview(): Promise<void> {
  const image = useImageStore.getState();
  const s = useJobStore.getState().settings;
  const panelRects = rectsOfPanels(s.multiPanel.config.panels, s.multiPanel.arrangement);
  if (!image.info || !panelRects) return;
  const info = image.info;
  usePreviewStore.getState().change({ isAssemblyLoading: true });
  const answer = await request(
    'assemblyPreview',
    () =>
      core.prepareAssemblyView({
        imagePath: info.path,
        multiPanelConfig: s.multiPanel.config,
        panelRects,
        canvasConfig: s.config,
        sourcePreview: image.sourcePreviewUrl ?? null,
        origWidth: info.width,
        origHeight: info.height,
      }),
    { log: 'Assembly preview failed:', stillWanted: () => useImageStore.getState().info?.path === info.path },
  );
  if (answer.status === 'done') {
    usePreviewStore.getState().change({ assemblyPreviewUrl: answer.value.previewDataUrl, isAssemblyLoading: false });
  } else if (answer.status === 'failed') {
    usePreviewStore.getState().change({ isAssemblyLoading: false });
  }
}
