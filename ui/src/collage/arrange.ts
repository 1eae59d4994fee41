// Arranging frames in the collage editor: aligning and distributing a group, matching sizes to
// the active frame, and the drawing order. Each answers the changes to make, by frame id; a
// frame that does not change is not named. All lengths in millimetres on the canvas face.

import type { Rect } from './snapping';

export type AlignMode = 'left' | 'right' | 'top' | 'bottom' | 'centerH' | 'centerV';
export type MatchMode = 'width' | 'height' | 'both';
export type Axis = 'horizontal' | 'vertical';

export interface Placed extends Rect {
  id: string;
}

export interface Layered {
  id: string;
  zIndex: number;
}

/** Lines the group up on the edge or centre of its bounds; nothing for fewer than two frames. */
export function alignment(group: readonly Placed[], mode: AlignMode): Map<string, Partial<Rect>> {
  if (group.length < 2) return new Map();
  const left = Math.min(...group.map((i) => i.x));
  const top = Math.min(...group.map((i) => i.y));
  const right = Math.max(...group.map((i) => i.x + i.widthMm));
  const bottom = Math.max(...group.map((i) => i.y + i.heightMm));
  const centreX = group.reduce((s, i) => s + i.x + i.widthMm / 2, 0) / group.length;
  const centreY = group.reduce((s, i) => s + i.y + i.heightMm / 2, 0) / group.length;
  const place = (i: Placed): Partial<Rect> => {
    switch (mode) {
      case 'left':
        return { x: left };
      case 'right':
        return { x: right - i.widthMm };
      case 'top':
        return { y: top };
      case 'bottom':
        return { y: bottom - i.heightMm };
      case 'centerH':
        return { x: centreX - i.widthMm / 2 };
      case 'centerV':
        return { y: centreY - i.heightMm / 2 };
    }
  };
  return new Map(group.map((i) => [i.id, place(i)]));
}

/**
 * Spaces the group evenly along the axis from its first frame: `gapMm` apart, else over the span
 * the group covers. Nothing for fewer than two frames, nor for two without a gap.
 */
export function distribution(group: readonly Placed[], axis: Axis, gapMm?: number): Map<string, Partial<Rect>> {
  if (group.length < 2 || (group.length < 3 && gapMm === undefined)) return new Map();
  const pos = axis === 'horizontal' ? 'x' : 'y';
  const size = axis === 'horizontal' ? 'widthMm' : 'heightMm';
  // Sorted by position, ties in list order (the sort is stable).
  const sorted = [...group].sort((a, b) => a[pos] - b[pos]);
  const last = sorted[sorted.length - 1];
  const spacing =
    gapMm ?? (last[pos] + last[size] - sorted[0][pos] - sorted.reduce((s, i) => s + i[size], 0)) / (sorted.length - 1);
  const placed = new Map<string, Partial<Rect>>();
  let next = sorted[0][pos];
  for (const item of sorted) {
    placed.set(item.id, { [pos]: next });
    next += item[size] + spacing;
  }
  return placed;
}

/** The active frame's width, height or both for every frame of the group; nothing for fewer than two. */
export function matchedSizes(group: readonly Placed[], active: Rect, mode: MatchMode): Map<string, Partial<Rect>> {
  if (group.length < 2) return new Map();
  const patch = {
    ...(mode !== 'height' ? { widthMm: active.widthMm } : {}),
    ...(mode !== 'width' ? { heightMm: active.heightMm } : {}),
  };
  return new Map(group.map((i) => [i.id, patch]));
}

/** The highest zIndex, or `floor` when there is none higher. */
export function topZ(items: readonly Layered[], floor: number): number {
  return items.reduce((z, item) => Math.max(z, item.zIndex), floor);
}

/** The frame above every other. */
export function toFront(items: readonly Layered[], id: string): Map<string, number> {
  return new Map([[id, topZ(items, 0) + 1]]);
}

/** The frame at 0 and the others above it in their order (ties in list order), renumbered from 1. */
export function toBack(items: readonly Layered[], id: string): Map<string, number> {
  const others = items
    .filter((item) => item.id !== id)
    .map((item, i) => ({ item, i }))
    .sort((a, b) => a.item.zIndex - b.item.zIndex || a.i - b.i);
  return new Map([[id, 0], ...others.map(({ item }, i): [string, number] => [item.id, i + 1])]);
}

/** Swaps the frame with the nearest one above it (ties: the first in list order); nothing at the top. */
export function oneForward(items: readonly Layered[], id: string): Map<string, number> {
  return swapWithNearest(
    items,
    id,
    (c, current, own) => c.zIndex > own && (current === null || c.zIndex < current.zIndex),
  );
}

/** Swaps the frame with the nearest one below it (ties: the first in list order); nothing at the bottom. */
export function oneBackward(items: readonly Layered[], id: string): Map<string, number> {
  return swapWithNearest(
    items,
    id,
    (c, current, own) => c.zIndex < own && (current === null || c.zIndex > current.zIndex),
  );
}

function swapWithNearest(
  items: readonly Layered[],
  id: string,
  pick: (candidate: Layered, current: Layered | null, own: number) => boolean,
): Map<string, number> {
  const item = items.find((i) => i.id === id);
  if (!item) return new Map();
  let other: Layered | null = null;
  for (const candidate of items) if (candidate.id !== id && pick(candidate, other, item.zIndex)) other = candidate;
  return other
    ? new Map([
        [item.id, other.zIndex],
        [other.id, item.zIndex],
      ])
    : new Map();
}
