// The nine built-in collage layouts, as fractions of the canvas face.

import type { CollageTemplate, CollageTemplateItem } from '../core/types';

const g = 0.02;
const half = (1 - g) / 2;
const third = (1 - 2 * g) / 3;
const h2 = half + g;
const t1 = third + g;
const t2 = 2 * (third + g);

const slot = (x: number, y: number, width: number, height: number): CollageTemplateItem => ({ x, y, width, height });

const builtIn = (id: string, name: string, items: CollageTemplateItem[]): CollageTemplate => ({
  id,
  name,
  isBuiltIn: true,
  items,
  defaultGapMm: 5,
});

const thirds = [0, t1, t2];

export const BUILT_IN_TEMPLATES: readonly CollageTemplate[] = [
  builtIn('h-2', '2 nebeneinander', [slot(0, 0, half, 1), slot(h2, 0, half, 1)]),
  builtIn('v-2', '2 übereinander', [slot(0, 0, 1, half), slot(0, h2, 1, half)]),
  builtIn(
    'h-3',
    '3 nebeneinander',
    thirds.map((x) => slot(x, 0, third, 1)),
  ),
  builtIn(
    'v-3',
    '3 übereinander',
    thirds.map((y) => slot(0, y, 1, third)),
  ),
  builtIn('grid-2x2', '2×2 Raster', [
    slot(0, 0, half, half),
    slot(h2, 0, half, half),
    slot(0, h2, half, half),
    slot(h2, h2, half, half),
  ]),
  builtIn(
    'grid-3x3',
    '3×3 Raster',
    thirds.flatMap((y) => thirds.map((x) => slot(x, y, third, third))),
  ),
  builtIn('center-focus', 'Mitte betont', [
    slot(0, 0, 0.24, 0.24),
    slot(0.76, 0, 0.24, 0.24),
    slot(0.26, 0.13, 0.48, 0.74),
    slot(0, 0.76, 0.24, 0.24),
    slot(0.76, 0.76, 0.24, 0.24),
  ]),
  builtIn('mosaic-5', 'Mosaik', [
    slot(0, 0, half, third),
    slot(h2, 0, half, third),
    slot(0, t1, 1, third),
    slot(0, t2, half, third),
    slot(h2, t2, half, third),
  ]),
  builtIn('sidebar', 'Seitenleiste', [
    slot(0, 0, 0.65, 1),
    slot(0.67, 0, 0.33, third),
    slot(0.67, t1, 0.33, third),
    slot(0.67, t2, 0.33, third),
  ]),
];
