// Hand edits of the panels' source rectangles and the panel selection, as pure functions of the
// rectangles (source-image pixels) and panel indices.

import type { PanelArrangement, PanelDefinition, PanelSourceRect } from '../core/types';

export type AlignMode = 'left' | 'right' | 'top' | 'bottom' | 'centerH' | 'centerV';
export type DistributeAxis = 'horizontal' | 'vertical';
export type MatchMode = 'width' | 'height' | 'both';

/** The arrangement's group box as the bounding box of its rectangles. */
export function withGroupBox(rects: PanelSourceRect[]): PanelArrangement {
  if (rects.length === 0) return { rects, groupX: 0, groupY: 0, groupWidth: 0, groupHeight: 0 };
  const left = Math.min(...rects.map((r) => r.x));
  const top = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.width));
  const bottom = Math.max(...rects.map((r) => r.y + r.height));
  return { rects, groupX: left, groupY: top, groupWidth: right - left, groupHeight: bottom - top };
}

const mean = (values: number[]) => values.reduce((a, b) => a + b, 0) / values.length;

/** The rectangles with the selected ones aligned; null when fewer than two are selected. */
export function alignRects(
  rects: PanelSourceRect[],
  selected: ReadonlySet<number>,
  mode: AlignMode,
): PanelSourceRect[] | null {
  const chosen = rects.filter((r) => selected.has(r.index));
  if (chosen.length < 2) return null;
  const place: (r: PanelSourceRect) => Partial<PanelSourceRect> = {
    left: () => ({ x: Math.min(...chosen.map((r) => r.x)) }),
    right: (r: PanelSourceRect) => ({ x: Math.max(...chosen.map((c) => c.x + c.width)) - r.width }),
    top: () => ({ y: Math.min(...chosen.map((r) => r.y)) }),
    bottom: (r: PanelSourceRect) => ({ y: Math.max(...chosen.map((c) => c.y + c.height)) - r.height }),
    centerH: (r: PanelSourceRect) => ({ x: mean(chosen.map((c) => c.x + c.width / 2)) - r.width / 2 }),
    centerV: (r: PanelSourceRect) => ({ y: mean(chosen.map((c) => c.y + c.height / 2)) - r.height / 2 }),
  }[mode];
  return rects.map((r) => (selected.has(r.index) ? { ...r, ...place(r) } : r));
}

/** Equal spacing between the selected rectangles along an axis; null below three. */
export function distributeRects(
  rects: PanelSourceRect[],
  selected: ReadonlySet<number>,
  axis: DistributeAxis,
): PanelSourceRect[] | null {
  const pos = axis === 'horizontal' ? 'x' : 'y';
  const size = axis === 'horizontal' ? 'width' : 'height';
  // Array.prototype.sort is stable: ties keep the arrangement's order.
  const sorted = rects.filter((r) => selected.has(r.index)).sort((a, b) => a[pos] - b[pos]);
  if (sorted.length < 3) return null;
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  const span = last[pos] + last[size] - first[pos];
  const spacing = (span - sorted.reduce((total, r) => total + r[size], 0)) / (sorted.length - 1);
  const placed = new Map<PanelSourceRect, number>();
  let cursor = first[pos];
  for (const r of sorted) {
    placed.set(r, cursor);
    cursor += r[size] + spacing;
  }
  return rects.map((r) => (placed.has(r) ? { ...r, [pos]: placed.get(r)! } : r));
}

/** The selected panels with the reference panel's width, height or both; null when nothing applies. */
export function matchPanelSizes(
  panels: PanelDefinition[],
  selected: ReadonlySet<number>,
  active: number | null,
  mode: MatchMode,
): PanelDefinition[] | null {
  if (selected.size < 2 || active === null) return null;
  const reference = panels[active];
  if (!reference) return null;
  return panels.map((p) =>
    selected.has(p.index)
      ? {
          ...p,
          widthMm: mode === 'height' ? p.widthMm : reference.widthMm,
          heightMm: mode === 'width' ? p.heightMm : reference.heightMm,
        }
      : p,
  );
}

export interface PanelSelection {
  active: number | null;
  selected: ReadonlySet<number>;
}

export interface ClickKeys {
  /** Ctrl, or Cmd on a Mac. */
  toggle: boolean;
  shift: boolean;
}

const range = (a: number, b: number) => Array.from({ length: Math.abs(a - b) + 1 }, (_, k) => Math.min(a, b) + k);

/** A click on a panel row or on the wall view. */
export function clickSelection(current: PanelSelection, index: number, keys: ClickKeys): PanelSelection {
  if (keys.toggle) {
    const selected = new Set(current.selected);
    if (selected.has(index)) selected.delete(index);
    else selected.add(index);
    return { active: index, selected };
  }
  if (keys.shift && current.active !== null) {
    return { active: current.active, selected: new Set(range(current.active, index)) };
  }
  return { active: index, selected: new Set([index]) };
}

export type PressOutcome = PanelSelection & { drag: 'move' | 'selected-move' | null };

/** A press on a panel's rectangle in the source view: the new selection and the drag it starts. */
export function pressSelection(current: PanelSelection, index: number, keys: ClickKeys): PressOutcome {
  if (keys.toggle) return { ...clickSelection(current, index, keys), drag: null };
  if (keys.shift && current.active !== null) {
    const selected = new Set([...current.selected, ...range(current.active, index)]);
    return { active: index, selected, drag: null };
  }
  if (current.selected.has(index) && current.selected.size > 1) {
    return { active: index, selected: current.selected, drag: 'selected-move' };
  }
  return { active: index, selected: new Set([index]), drag: 'move' };
}

/** The panels a context-menu command acts on: the selection, or the clicked panel alone. */
export function menuTargets(selected: ReadonlySet<number>, clicked: number): number[] {
  return selected.size > 0 ? [...selected] : [clicked];
}

/** Removal order of several panels: the highest index first, so the others keep their numbers. */
export function removalOrder(indices: number[]): number[] {
  return [...indices].sort((a, b) => b - a);
}

/**
 * The arrangement's rectangles when they belong to the panels as they are now (one per panel, in
 * panel order); null while a change of the panels waits for its new arrangement, so no render or
 * export pairs a panel with another panel's rectangle.
 */
export function rectsOfPanels(
  panels: readonly PanelDefinition[],
  arrangement: PanelArrangement | null,
): PanelSourceRect[] | null {
  if (!arrangement || arrangement.rects.length !== panels.length) return null;
  return arrangement.rects.every((r, k) => r.index === panels[k].index) ? arrangement.rects : null;
}
