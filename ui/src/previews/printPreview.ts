// The print preview of the active image and the loupe's sharper render of it. A render is kept
// only while the image and the job it was made for are still the current ones.

import * as core from '../core/commands';
import { request } from '../core/request';
import { wholeCrop } from '../geometry/crop';
import { renderMarkers } from '../selectors/calibration';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';

/** The render of the active image with the job as it stands; null without an image. */
export function printPreviewArgs(): core.PrepareCanvasArgs | null {
  const image = useImageStore.getState();
  const info = image.info;
  if (!info) return null;
  const s = useJobStore.getState().settings;
  return {
    imagePath: info.path,
    config: s.config,
    crop: wholeCrop(s.crop),
    feather: s.feather,
    markerConfig: renderMarkers(),
    edgeLabelConfig: s.edgeLabelConfig,
    fileName: info.fileName,
    logoProfile: s.selectedLogoProfile,
    sourcePreview: image.sourcePreviewUrl ?? null,
    origWidth: info.width,
    origHeight: info.height,
  };
}

const stillShown = (path: string) => () => useImageStore.getState().info?.path === path;

/** What a render was made from; the source preview only stands in for the file and is left out. */
function jobKey(args: core.PrepareCanvasArgs | null): string {
  return args ? JSON.stringify({ ...args, sourcePreview: null }) : '';
}

/** True while the image and job are still those of `args`. */
const stillCurrent = (args: core.PrepareCanvasArgs) => {
  const key = jobKey(args);
  return () => stillShown(args.imagePath)() && jobKey(printPreviewArgs()) === key;
};

export async function refreshPrintPreview(): Promise<void> {
  const args = printPreviewArgs();
  if (!args) return;
  const previews = usePreviewStore.getState();
  previews.change({ isPrintPreviewLoading: true });
  const answer = await request('printPreview', () => core.prepareCanvas(args), {
    log: 'Print preview failed:',
    stillWanted: stillCurrent(args),
  });
  if (answer.status === 'done') {
    const r = answer.value;
    previews.change({
      printPreviewUrl: r.previewDataUrl,
      magnifierSourceUrl: null,
      isPrintPreviewLoading: false,
      outputInfo: {
        widthPx: r.outputWidthPx,
        heightPx: r.outputHeightPx,
        frameDepthPx: r.frameDepthPx,
        backMarginPx: r.backMarginPx,
      },
    });
  } else if (answer.status === 'failed') {
    previews.change({ isPrintPreviewLoading: false });
  }
}

export async function refreshMagnifierSource(): Promise<void> {
  const args = printPreviewArgs();
  if (!args || !useViewStore.getState().magnifierEnabled || useJobStore.getState().settings.multiPanel.enabled) return;
  const previews = usePreviewStore.getState();
  // A newer print preview is on its way and would drop this render on arrival.
  if (previews.isPrintPreviewLoading) return;
  const startedFor = previews.printPreviewUrl;
  previews.change({ magnifierLoading: true });
  const out = previews.outputInfo;
  const longEdge = out ? Math.max(out.widthPx, out.heightPx) : 3000;
  const magnified = { ...args, previewLongEdge: Math.min(6000, Math.max(2500, longEdge)), fullSource: true };
  const current = stillCurrent(args);
  // Only the newest render ends the wait; its picture is kept only while it still fits.
  const answer = await request('magnifier', () => core.prepareCanvas(magnified), {
    log: 'Magnifier source render failed:',
  });
  if (answer.status === 'stale') return;
  const now = usePreviewStore.getState();
  const fits = useViewStore.getState().magnifierEnabled && now.printPreviewUrl === startedFor && current();
  now.change({
    magnifierLoading: false,
    ...(answer.status === 'done' && fits ? { magnifierSourceUrl: answer.value.previewDataUrl } : {}),
  });
}
