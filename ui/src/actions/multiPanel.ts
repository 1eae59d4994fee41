// Multi-panel mode: switching it, the layout and its panels, the core's arrangement of the panels
// on the image, hand edits of the panels' rectangles, and which panel the previews show. Every
// edit of the layout or the rectangles is one undo step named after its action.

import * as core from '../core/commands';
import { request, supersede } from '../core/request';
import type { MultiPanelConfig, PanelLayout, PanelSourceRect } from '../core/types';
import {
  alignRects,
  clickSelection,
  type ClickKeys,
  distributeRects,
  matchPanelSizes as matchSizes,
  withGroupBox,
  type AlignMode,
  type DistributeAxis,
  type MatchMode,
} from '../geometry/panelRects';
import type { PanelTemplate } from '../geometry/panelWall';
import { amend, record, type StepId } from '../history/undo';
import { refreshAssemblyPreview, refreshPanelPreview } from '../previews/multiPanelPreviews';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreviewStore } from '../stores/previewStore';
import { useViewStore } from '../stores/viewStore';

export const MIN_PANELS = 2;
export const MAX_PANELS = 8;
export const MIN_PANEL_MM = 100;
export const MAX_PANEL_MM = 3000;
export const MAX_GAP_MM = 200;

const job = () => useJobStore.getState();
const multi = () => job().settings.multiPanel;
const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(Number.isFinite(v) ? v : lo, lo), hi);

function resetPanelPicks(): void {
  const view = useViewStore.getState();
  view.setActivePanelIndex(null);
  view.setSelectedPanelIndices(new Set());
  view.setPreviewPanelIndex(0);
}

/** Every panel preview stale (one entry per panel), and with `assembly` the assembly view too. */
function dropPanelPreviews(count: number, assembly: boolean): void {
  usePreviewStore.getState().change({
    panelPreviewUrls: new Array(count).fill(null),
    ...(assembly ? { assemblyPreviewUrl: null } : {}),
  });
}

/** Turns multi-panel on or off as an edit of its own (one undo step). */
export function setMultiPanelEnabled(enabled: boolean): void {
  const step = record('setMultiPanelEnabled', () => job().changeMultiPanel({ enabled }));
  resetPanelPicks();
  if (enabled) void autoArrangePanels(step);
}

/** Multi-panel on or off as the working mode asks: not an edit, the mode switch itself is none. */
export function followModeMultiPanel(enabled: boolean): void {
  if (multi().enabled === enabled) return;
  job().changeMultiPanel({ enabled });
  resetPanelPicks();
  if (enabled) void autoArrangePanels();
}

/** Replaces the whole layout (no undo step of its own) and arranges it anew. */
export function setMultiPanelConfig(config: MultiPanelConfig): void {
  job().changeMultiPanel({ config });
  void autoArrangePanels();
}

/** The layout edits below change the panels and then ask for their new arrangement. */
function editLayout(label: string, change: (config: MultiPanelConfig) => MultiPanelConfig | null): void {
  const step = record(label, () => {
    const next = change(multi().config);
    if (next) job().changeMultiPanel({ config: next });
  });
  void autoArrangePanels(step);
}

export function applyMultiPanelTemplate(template: Pick<PanelTemplate, 'panels' | 'layout'>): void {
  editLayout('applyMultiPanelTemplate', () => ({
    panels: template.panels.map((p, index) => ({ index, widthMm: p.widthMm, heightMm: p.heightMm })),
    layout: template.layout,
    gapMm: 0,
  }));
  resetPanelPicks();
  dropPanelPreviews(template.panels.length, true);
}

/** A panel's print size, held to 100 .. 3000 mm a side. */
export function setPanelSize(index: number, widthMm: number, heightMm: number): void {
  editLayout('setPanelSize', (config) => ({
    ...config,
    panels: config.panels.map((p) =>
      p.index === index
        ? {
            ...p,
            widthMm: clamp(widthMm, MIN_PANEL_MM, MAX_PANEL_MM),
            heightMm: clamp(heightMm, MIN_PANEL_MM, MAX_PANEL_MM),
          }
        : p,
    ),
  }));
}

export function addPanel(): void {
  const before = multi().config.panels.length;
  editLayout('addPanel', (config) => {
    if (config.panels.length >= MAX_PANELS) return null;
    const last = config.panels.at(-1) ?? { widthMm: 400, heightMm: 400 };
    return {
      ...config,
      panels: [...config.panels, { index: config.panels.length, widthMm: last.widthMm, heightMm: last.heightMm }],
    };
  });
  if (before < MAX_PANELS) {
    usePreviewStore.getState().change({ panelPreviewUrls: [...usePreviewStore.getState().panelPreviewUrls, null] });
  }
}

export function removePanel(index: number): void {
  let removed = false;
  editLayout('removePanel', (config) => {
    const rest = config.panels.filter((p) => p.index !== index);
    if (rest.length < MIN_PANELS || rest.length === config.panels.length) return null;
    removed = true;
    return { ...config, panels: rest.map((p, k) => ({ ...p, index: k })) };
  });
  if (!removed) return;
  const view = useViewStore.getState();
  view.setActivePanelIndex(null);
  view.setSelectedPanelIndices(new Set());
  dropPanelPreviews(multi().config.panels.length, false);
}

/** The gap between neighbouring panels on the wall, held to 0 .. 200 mm. */
export function setGap(mm: number): void {
  editLayout('setGap', (config) => ({ ...config, gapMm: clamp(mm, 0, MAX_GAP_MM) }));
}

export function setLayout(layout: PanelLayout): void {
  editLayout('setLayout', (config) => ({ ...config, layout }));
}

/** The selected panels take the active panel's width, height or both. */
export function matchPanelSizes(mode: MatchMode): void {
  const { activePanelIndex, selectedPanelIndices } = useViewStore.getState();
  editLayout('matchPanelSizes', (config) => {
    const panels = matchSizes(config.panels, selectedPanelIndices, activePanelIndex, mode);
    return panels ? { ...config, panels } : null;
  });
}

/** A standard size for the selected panels, or for the active one when none is selected. */
export function applyPresetToSelectedPanels(widthMm: number, heightMm: number): void {
  const { activePanelIndex, selectedPanelIndices } = useViewStore.getState();
  const targets =
    selectedPanelIndices.size > 0 ? selectedPanelIndices : new Set(activePanelIndex === null ? [] : [activePanelIndex]);
  editLayout('applyPresetToSelectedPanels', (config) =>
    targets.size === 0
      ? null
      : {
          ...config,
          panels: config.panels.map((p) =>
            targets.has(p.index)
              ? {
                  ...p,
                  widthMm: clamp(widthMm, MIN_PANEL_MM, MAX_PANEL_MM),
                  heightMm: clamp(heightMm, MIN_PANEL_MM, MAX_PANEL_MM),
                }
              : p,
          ),
        },
  );
}

/** Every panel turned between portrait and landscape (replaces the layout, no undo step). */
export function rotateAllPanels(): void {
  const config = multi().config;
  setMultiPanelConfig({
    ...config,
    panels: config.panels.map((p) => ({ ...p, widthMm: p.heightMm, heightMm: p.widthMm })),
  });
}

/** Hand edits of the rectangles replace the arrangement; an arrangement still on its way is dropped. */
function editRects(label: string, change: (rects: PanelSourceRect[]) => PanelSourceRect[] | null, keepGroup: boolean) {
  const arrangement = multi().arrangement;
  if (!arrangement) return false;
  let changed = false;
  record(label, () => {
    const rects = change(arrangement.rects);
    if (!rects) return;
    changed = true;
    const group = keepGroup ? arrangement : withGroupBox(rects);
    job().changeMultiPanel({ arrangement: { ...group, rects } });
  });
  if (changed) supersede('arrangement');
  return changed;
}

export function setPanelSourceRect(index: number, rect: PanelSourceRect): void {
  const changed = editRects('setPanelSourceRect', (rects) => rects.map((r) => (r.index === index ? rect : r)), false);
  if (!changed) return;
  const urls = [...usePreviewStore.getState().panelPreviewUrls];
  const at = multi().config.panels.findIndex((p) => p.index === index);
  if (at >= 0) urls[at] = null;
  usePreviewStore.getState().change({ panelPreviewUrls: urls, assemblyPreviewUrl: null });
}

export function moveAllPanelRects(dx: number, dy: number): void {
  const arrangement = multi().arrangement;
  if (!arrangement) return;
  record('moveAllPanelRects', () =>
    job().changeMultiPanel({
      arrangement: {
        ...arrangement,
        rects: arrangement.rects.map((r) => ({ ...r, x: r.x + dx, y: r.y + dy })),
        groupX: arrangement.groupX + dx,
        groupY: arrangement.groupY + dy,
      },
    }),
  );
  supersede('arrangement');
  dropPanelPreviews(multi().config.panels.length, true);
}

export function alignPanels(mode: AlignMode): void {
  const selected = useViewStore.getState().selectedPanelIndices;
  if (editRects('alignPanels', (rects) => alignRects(rects, selected, mode), true)) {
    dropPanelPreviews(multi().config.panels.length, false);
  }
}

export function distributePanels(axis: DistributeAxis): void {
  const selected = useViewStore.getState().selectedPanelIndices;
  if (editRects('distributePanels', (rects) => distributeRects(rects, selected, axis), true)) {
    dropPanelPreviews(multi().config.panels.length, false);
  }
}

/** A click on a panel's row or on the wall view: the selection, and in the print view that panel's preview. */
export function pickPanel(index: number, keys: ClickKeys): void {
  const view = useViewStore.getState();
  const picked = clickSelection({ active: view.activePanelIndex, selected: view.selectedPanelIndices }, index, keys);
  view.setActivePanelIndex(picked.active);
  view.setSelectedPanelIndices(new Set(picked.selected));
  if (view.viewMode === 'print') {
    setPreviewPanelIndex(index);
    void refreshPanelPreview(index);
  }
}

export function setPreviewPanelIndex(index: number): void {
  useViewStore.getState().setPreviewPanelIndex(index);
  if (!usePreviewStore.getState().panelPreviewUrls[index]) void refreshPanelPreview(index);
}

/**
 * Asks the core where the panels lie on the active image: each rectangle is what its panel's
 * print takes, the face and the frame depth (image wrap) or the overlap around it. The answer is
 * kept only while the image, the layout and the frame are still the ones it was asked for; a
 * failure keeps the arrangement. The answer to an edit joins the edit's undo step (`step`), so
 * undoing the edit brings back the arrangement that belonged to the layout before it.
 */
export async function autoArrangePanels(step: StepId | null = null): Promise<void> {
  const info = useImageStore.getState().info;
  const { multiPanel, config } = job().settings;
  if (!info || multiPanel.config.panels.length < MIN_PANELS) return;
  const asked = multiPanel.config;
  const imageWrap = config.wrapMethod.type === 'imageWrap';
  const answer = await request(
    'arrangement',
    () =>
      core.calculatePanelArrangement(asked, info.width, info.height, config.frameDepthMm, imageWrap, config.overlapMm),
    {
      log: 'Failed to calculate panel arrangement:',
      // An undo brings back the layout or the frame of before with its own arrangement.
      stillWanted: () => {
        const now = job().settings.config;
        return (
          useImageStore.getState().info?.path === info.path &&
          multi().config === asked &&
          now.frameDepthMm === config.frameDepthMm &&
          now.overlapMm === config.overlapMm &&
          (now.wrapMethod.type === 'imageWrap') === imageWrap
        );
      },
    },
  );
  if (answer.status !== 'done') return;
  amend(step, () => job().changeMultiPanel({ arrangement: answer.value }));
  dropPanelPreviews(asked.panels.length, true);
  if (useViewStore.getState().viewMode === 'assembly') void refreshAssemblyPreview();
}
