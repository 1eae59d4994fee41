// The quality report follows the job: whenever the pixels that fill the canvas or the canvas
// itself change, the core checks them again; only the newest answer is kept.

import * as core from '../core/commands';
import { request, supersede } from '../core/request';
import type { CanvasConfig } from '../core/types';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';

interface QualityArgs {
  imageWidth: number;
  imageHeight: number;
  config: CanvasConfig;
}

const positiveFinite = (v: number) => Number.isFinite(v) && v > 0;

/**
 * What the check is asked about: the crop (or the whole image) on the canvas, or in multi-panel
 * mode the active panel's rectangle on that panel. 'none' without an image; null when the
 * multi-panel layout has no such panel yet or the size is unusable (nothing is asked).
 */
export function qualityArgs(): QualityArgs | 'none' | null {
  const info = useImageStore.getState().info;
  if (!info) return 'none';
  const s = useJobStore.getState().settings;
  let width: number;
  let height: number;
  let config = s.config;
  const rects = s.multiPanel.arrangement?.rects ?? [];
  if (s.multiPanel.enabled && rects.length > 0) {
    const p = useViewStore.getState().activePanelIndex ?? 0;
    const rect = rects[p];
    const panel = s.multiPanel.config.panels[p];
    if (!rect || !panel) return null;
    width = rect.width;
    height = rect.height;
    config = { ...config, widthMm: panel.widthMm, heightMm: panel.heightMm };
  } else if (s.crop) {
    width = s.crop.width;
    height = s.crop.height;
  } else {
    width = info.width;
    height = info.height;
  }
  // The core counts whole pixels; a crop may hold fractions.
  width = Math.round(width);
  height = Math.round(height);
  if (!positiveFinite(width) || !positiveFinite(height)) return null;
  return { imageWidth: width, imageHeight: height, config };
}

export async function refreshQuality(): Promise<void> {
  const args = qualityArgs();
  if (args === 'none') {
    // An answer still on its way is for an image no longer shown.
    supersede('quality');
    if (usePreviewStore.getState().qualityReport !== null) usePreviewStore.getState().change({ qualityReport: null });
    return;
  }
  if (!args) return;
  const answer = await request('quality', () => core.checkQuality(args.imageWidth, args.imageHeight, args.config), {
    log: 'Quality check failed:',
  });
  if (answer.status === 'done') usePreviewStore.getState().change({ qualityReport: answer.value });
}

export function watchQuality(): () => void {
  let last = JSON.stringify(qualityArgs());
  const check = () => {
    const next = JSON.stringify(qualityArgs());
    if (next === last) return;
    last = next;
    void refreshQuality();
  };
  const stores = [useJobStore, useImageStore, useViewStore];
  const unsubscribes = stores.map((store) => store.subscribe(check));
  return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
}
