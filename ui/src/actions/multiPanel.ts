// Multi-panel mode: switching it, the core's arrangement of the panels on the image, and which
// panel the previews show.

import * as core from '../core/commands';
import { request } from '../core/request';
import type { MultiPanelConfig } from '../core/types';
import { record } from '../history/undo';
import { refreshPanelPreview } from '../reactions/multiPanelPreviews';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';

const job = () => useJobStore.getState();

function resetPanelPicks(): void {
  const view = useViewStore.getState();
  view.setActivePanelIndex(null);
  view.setSelectedPanelIndices(new Set());
  view.setPreviewPanelIndex(0);
}

/** Turns multi-panel on or off as an edit of its own (one undo step). */
export function setMultiPanelEnabled(enabled: boolean): void {
  record('setMultiPanelEnabled', () => job().changeMultiPanel({ enabled }));
  resetPanelPicks();
  if (enabled) void autoArrangePanels();
}

/** Multi-panel on or off as the working mode asks: not an edit, the mode switch itself is none. */
export function followModeMultiPanel(enabled: boolean): void {
  if (job().settings.multiPanel.enabled === enabled) return;
  job().changeMultiPanel({ enabled });
  resetPanelPicks();
  if (enabled) void autoArrangePanels();
}

export function setMultiPanelConfig(config: MultiPanelConfig): void {
  job().changeMultiPanel({ config });
  void autoArrangePanels();
}

export function setPreviewPanelIndex(index: number): void {
  useViewStore.getState().setPreviewPanelIndex(index);
  if (!usePreviewStore.getState().panelPreviewUrls[index]) void refreshPanelPreview(index);
}

/** Asks the core where the panels lie on the active image; a failure keeps the arrangement. */
export async function autoArrangePanels(): Promise<void> {
  const info = useImageStore.getState().info;
  const { multiPanel, config } = job().settings;
  if (!info || multiPanel.config.panels.length < 2) return;
  const count = multiPanel.config.panels.length;
  const answer = await request(
    'arrangement',
    () =>
      core.calculatePanelArrangement(
        multiPanel.config,
        info.width,
        info.height,
        config.frameDepthMm,
        config.wrapMethod.type === 'imageWrap',
      ),
    { log: 'Failed to calculate panel arrangement:' },
  );
  if (answer.status !== 'done') return;
  job().changeMultiPanel({ arrangement: answer.value });
  usePreviewStore.getState().change({ panelPreviewUrls: new Array(count).fill(null), assemblyPreviewUrl: null });
}
