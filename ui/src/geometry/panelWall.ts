// The small drawings of a multi-panel layout in the sidebar: the wall view of the current
// panels and the thumbnails of the ready-made templates.

import type { MultiPanelConfig, PanelDefinition, PanelLayout } from '../core/types';

export interface PanelTemplate {
  id: string;
  name: string;
  panels: { widthMm: number; heightMm: number }[];
  layout: PanelLayout;
}

const times = (n: number, widthMm: number, heightMm: number) =>
  Array.from({ length: n }, () => ({ widthMm, heightMm }));

/** The ready-made layouts; their names are German on purpose, in both languages. */
export const PANEL_TEMPLATES: PanelTemplate[] = [
  { id: '2-equal', name: '2x gleich', panels: times(2, 500, 400), layout: { type: 'horizontal' } },
  { id: '3-equal', name: '3x gleich', panels: times(3, 400, 400), layout: { type: 'horizontal' } },
  {
    id: '3-mixed',
    name: 'Mitte betont',
    panels: [
      { widthMm: 300, heightMm: 200 },
      { widthMm: 450, heightMm: 300 },
      { widthMm: 300, heightMm: 200 },
    ],
    layout: { type: 'horizontal' },
  },
  { id: '4-grid', name: '4x Quadrat', panels: times(4, 300, 300), layout: { type: 'grid', columns: 2 } },
  { id: '6-grid', name: '6x Raster', panels: times(6, 300, 300), layout: { type: 'grid', columns: 3 } },
  { id: '3-vert', name: '3x vertikal', panels: times(3, 300, 600), layout: { type: 'vertical' } },
];

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Panel k of a grid of `columns` columns sits in column k mod columns, row floor(k / columns). */
function gridCells(panels: { widthMm: number; heightMm: number }[], columns: number) {
  const rows = Math.ceil(panels.length / columns);
  const columnWidths = Array.from({ length: columns }, () => 0);
  const rowHeights = Array.from({ length: rows }, () => 0);
  panels.forEach((p, k) => {
    columnWidths[k % columns] = Math.max(columnWidths[k % columns], p.widthMm);
    rowHeights[Math.floor(k / columns)] = Math.max(rowHeights[Math.floor(k / columns)], p.heightMm);
  });
  return { rows, columnWidths, rowHeights };
}

const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
const largest = (values: number[]) => values.reduce((a, b) => Math.max(a, b), 0);

export const WALL_HEIGHT = 60;
const WALL_PADDING = 8;
const WALL_MAX_WIDTH = 200;

export interface WallView {
  widthMm: number;
  heightMm: number;
  /** Screen pixels per millimetre. */
  scale: number;
  svgWidth: number;
  panels: (Box & { index: number })[];
}

/** The wall view: the layout drawn 60 px high (at most 200 px wide plus padding); null when it has no area. */
export function wallView(config: MultiPanelConfig): WallView | null {
  const { panels, layout } = config;
  const gap = config.gapMm;
  const n = panels.length;
  const widths = panels.map((p) => p.widthMm);
  const heights = panels.map((p) => p.heightMm);
  let widthMm: number;
  let heightMm: number;
  let place: (p: PanelDefinition, k: number, s: number) => { x: number; y: number };
  if (layout.type === 'grid') {
    const columns = Math.max(1, layout.columns);
    const { rows, columnWidths, rowHeights } = gridCells(panels, columns);
    widthMm = sum(columnWidths) + gap * (columns - 1);
    heightMm = sum(rowHeights) + gap * (rows - 1);
    const start = (sizes: number[], i: number) => sum(sizes.slice(0, i)) + gap * i;
    place = (p, k, s) => {
      const c = k % columns;
      const r = Math.floor(k / columns);
      return {
        x: WALL_PADDING + start(columnWidths, c) * s + ((columnWidths[c] - p.widthMm) * s) / 2,
        y: WALL_PADDING + start(rowHeights, r) * s + ((rowHeights[r] - p.heightMm) * s) / 2,
      };
    };
  } else if (layout.type === 'vertical') {
    widthMm = largest(widths);
    heightMm = sum(heights) + gap * (n - 1);
    place = (p, k, s) => ({
      x: WALL_PADDING + ((widthMm - p.widthMm) * s) / 2,
      y: WALL_PADDING + (sum(heights.slice(0, k)) + gap * k) * s,
    });
  } else {
    widthMm = sum(widths) + gap * (n - 1);
    heightMm = largest(heights);
    place = (p, k, s) => ({
      x: WALL_PADDING + (sum(widths.slice(0, k)) + gap * k) * s,
      y: WALL_PADDING + ((heightMm - p.heightMm) * s) / 2,
    });
  }
  if (!(widthMm > 0) || !(heightMm > 0)) return null;
  const scale = Math.min(WALL_MAX_WIDTH / widthMm, (WALL_HEIGHT - 2 * WALL_PADDING) / heightMm);
  return {
    widthMm,
    heightMm,
    scale,
    svgWidth: Math.ceil(widthMm * scale + 2 * WALL_PADDING),
    panels: panels.map((p, k) => ({
      index: p.index,
      ...place(p, k, scale),
      width: Math.max(1, p.widthMm * scale),
      height: Math.max(1, p.heightMm * scale),
    })),
  };
}

export const THUMBNAIL_WIDTH = 24;
export const THUMBNAIL_HEIGHT = 16;
const THUMBNAIL_PADDING = 1.5;

/** A template's panels in its 24 × 16 thumbnail (1.5 padding), at least 0.5 a side. */
export function templateThumbnail(template: Pick<PanelTemplate, 'panels' | 'layout'>): Box[] {
  const { panels, layout } = template;
  const n = panels.length;
  const areaW = THUMBNAIL_WIDTH - 2 * THUMBNAIL_PADDING;
  const areaH = THUMBNAIL_HEIGHT - 2 * THUMBNAIL_PADDING;
  let fractions: Box[];
  if (layout.type === 'grid') {
    // Equal cells whatever the panels' sizes, a tenth of a cell between them.
    const c = Math.max(1, layout.columns);
    const r = Math.ceil(n / c);
    const cellW = (1 - (c - 1) / (10 * c)) / c;
    const cellH = (1 - (r - 1) / (10 * r)) / r;
    const gapX = (1 - c * cellW) / Math.max(1, c - 1);
    const gapY = (1 - r * cellH) / Math.max(1, r - 1);
    fractions = panels.map((_, k) => ({
      x: (k % c) * (cellW + gapX),
      y: Math.floor(k / c) * (cellH + gapY),
      width: cellW,
      height: cellH,
    }));
  } else {
    // A row (or column) with a one-millimetre gap, scaled to fill the drawing's length.
    const along = layout.type === 'vertical' ? panels.map((p) => p.heightMm) : panels.map((p) => p.widthMm);
    const across = layout.type === 'vertical' ? panels.map((p) => p.widthMm) : panels.map((p) => p.heightMm);
    const total = sum(along) + (n - 1);
    const thickest = largest(across);
    let cursor = 0;
    fractions = panels.map((_, k) => {
      const length = along[k] / total;
      const depth = across[k] / thickest;
      const at = cursor;
      cursor += length + 1 / total;
      return layout.type === 'vertical'
        ? { x: (1 - depth) / 2, y: at, width: depth, height: length }
        : { x: at, y: (1 - depth) / 2, width: length, height: depth };
    });
  }
  return fractions.map((f) => ({
    x: THUMBNAIL_PADDING + f.x * areaW,
    y: THUMBNAIL_PADDING + f.y * areaH,
    width: Math.max(0.5, f.width * areaW),
    height: Math.max(0.5, f.height * areaH),
  }));
}
