import { describe, expect, it } from 'vitest';
import type { MultiPanelConfig, PanelLayout } from '../core/types';
import { PANEL_TEMPLATES, templateThumbnail, wallView } from './panelWall';

const config = (sizes: [number, number][], layout: PanelLayout, gapMm = 0): MultiPanelConfig => ({
  panels: sizes.map(([widthMm, heightMm], index) => ({ index, widthMm, heightMm })),
  layout,
  gapMm,
});

const rounded = (v: number) => Math.round(v * 1000) / 1000;
const boxes = (list: { x: number; y: number; width: number; height: number }[]) =>
  list.map((b) => [b.x, b.y, b.width, b.height].map(rounded));

describe('wallView', () => {
  it('draws three 400 mm squares 148 px wide at 0.11 px per mm', () => {
    const view = wallView(
      config(
        [
          [400, 400],
          [400, 400],
          [400, 400],
        ],
        { type: 'horizontal' },
      ),
    )!;
    expect([view.widthMm, view.heightMm, view.scale, view.svgWidth]).toEqual([1200, 400, 0.11, 148]);
    expect(boxes(view.panels)).toEqual([
      [8, 8, 44, 44],
      [52, 8, 44, 44],
      [96, 8, 44, 44],
    ]);
  });

  it.each([
    {
      name: 'row with a gap, centred on the tallest',
      layout: { type: 'horizontal' } as PanelLayout,
      sizes: [
        [100, 200],
        [100, 100],
      ] as [number, number][],
      gap: 20,
      size: [220, 200],
      // scale min(200 / 220, 44 / 200) = 0.22
      expected: [
        [8, 8, 22, 44],
        [34.4, 19, 22, 22],
      ],
    },
    {
      name: 'column centred on the widest',
      layout: { type: 'vertical' } as PanelLayout,
      sizes: [
        [200, 100],
        [100, 100],
      ] as [number, number][],
      gap: 0,
      size: [200, 200],
      expected: [
        [8, 8, 44, 22],
        [19, 30, 22, 22],
      ],
    },
    {
      name: 'grid of five in two columns, each centred in its cell',
      layout: { type: 'grid', columns: 2 } as PanelLayout,
      sizes: [
        [200, 100],
        [100, 100],
        [100, 100],
        [100, 100],
        [100, 100],
      ] as [number, number][],
      gap: 10,
      // columns 200 and 100, three rows: 310 x 320 mm at 44 / 320 = 0.1375 px per mm
      size: [310, 320],
      expected: [
        [8, 8, 27.5, 13.75],
        [36.875, 8, 13.75, 13.75],
        [14.875, 23.125, 13.75, 13.75],
        [36.875, 23.125, 13.75, 13.75],
        [14.875, 38.25, 13.75, 13.75],
      ],
    },
  ])('$name', ({ layout, sizes, gap, size, expected }) => {
    const view = wallView(config(sizes, layout, gap))!;
    expect([view.widthMm, view.heightMm]).toEqual(size);
    expect(boxes(view.panels)).toEqual(expected);
  });

  it('draws nothing for a layout without area, and at least a pixel per panel', () => {
    expect(
      wallView(
        config(
          [
            [0, 100],
            [0, 100],
          ],
          { type: 'horizontal' },
        ),
      ),
    ).toBeNull();
    expect(wallView(config([], { type: 'vertical' }))).toBeNull();
    const thin = wallView(
      config(
        [
          [1, 400],
          [1000, 400],
        ],
        { type: 'horizontal' },
      ),
    )!;
    expect(thin.panels[0].width).toBe(1);
  });
});

describe('templateThumbnail', () => {
  it('lists the six templates with their layouts', () => {
    expect(PANEL_TEMPLATES.map((t) => [t.id, t.name, t.panels.length, t.layout])).toEqual([
      ['2-equal', '2x gleich', 2, { type: 'horizontal' }],
      ['3-equal', '3x gleich', 3, { type: 'horizontal' }],
      ['3-mixed', 'Mitte betont', 3, { type: 'horizontal' }],
      ['4-grid', '4x Quadrat', 4, { type: 'grid', columns: 2 }],
      ['6-grid', '6x Raster', 6, { type: 'grid', columns: 3 }],
      ['3-vert', '3x vertikal', 3, { type: 'vertical' }],
    ]);
  });

  it('fills the width of a row exactly, one millimetre between the panels, centred on the tallest', () => {
    const [left, middle, right] = templateThumbnail(PANEL_TEMPLATES[2]);
    // total 300 + 450 + 300 + 2 = 1052 mm over 21 units
    expect(rounded(left.x)).toBe(1.5);
    expect(rounded(left.width)).toBe(rounded((300 / 1052) * 21));
    expect(rounded(left.height)).toBe(rounded((200 / 300) * 13));
    expect(rounded(left.y)).toBe(rounded(1.5 + (13 - (200 / 300) * 13) / 2));
    expect(rounded(middle.x)).toBe(rounded(1.5 + (301 / 1052) * 21));
    expect(rounded(middle.height)).toBe(13);
    expect(rounded(right.x + right.width)).toBe(22.5);
  });

  it('draws a column along y and a grid in equal cells a tenth apart', () => {
    const column = templateThumbnail(PANEL_TEMPLATES[5]);
    expect(rounded(column[2].y + column[2].height)).toBe(14.5);
    expect(rounded(column[0].width)).toBe(21);
    const grid = templateThumbnail(PANEL_TEMPLATES[3]);
    // two columns: cells 0.475 wide, 0.05 apart
    expect(boxes(grid)).toEqual([
      [1.5, 1.5, 9.975, 6.175],
      [12.525, 1.5, 9.975, 6.175],
      [1.5, 8.325, 9.975, 6.175],
      [12.525, 8.325, 9.975, 6.175],
    ]);
    expect(
      templateThumbnail({
        panels: [
          { widthMm: 1, heightMm: 1000 },
          { widthMm: 2000, heightMm: 1 },
        ],
        layout: { type: 'horizontal' },
      })[1].height,
    ).toBe(0.5);
  });
});
