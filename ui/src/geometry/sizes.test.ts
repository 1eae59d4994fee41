import { describe, expect, it } from 'vitest';
import { chooseStandardSize, isStandardSize, STANDARD_SIZES } from './sizes';

const { metric, imperial } = STANDARD_SIZES;

describe('chooseStandardSize', () => {
  it.each([
    ['3:2 landscape without resolution takes the first exact shape', metric, 6000, 4000, 0, 0, { w: 300, h: 200 }],
    ['3:2 at 200 dpi takes the size nearest its 762 × 508 mm print', metric, 6000, 4000, 200, 200, { w: 750, h: 500 }],
    ['portrait puts the shorter side across', metric, 4000, 6000, 0, 0, { w: 200, h: 300 }],
    ['a square image is matched by the first square', metric, 3000, 3000, 0, 0, { w: 200, h: 200 }],
    ['72 dpi counts as unknown', metric, 6000, 4000, 72, 72, { w: 300, h: 200 }],
    ['one resolution missing counts as unknown', metric, 6000, 4000, 200, 0, { w: 300, h: 200 }],
    ['imperial sizes stay in millimetres', imperial, 4000, 5000, 0, 0, { w: 203, h: 254 }],
  ])('%s', (_name, sizes, w, h, dx, dy, expected) => {
    expect(chooseStandardSize(sizes, w, h, dx, dy)).toEqual(expected);
  });

  it.each([
    ['an empty list', [], 6000, 4000],
    ['a zero width', metric, 0, 4000],
    ['a zero height', metric, 6000, 0],
    ['a NaN size', metric, NaN, 4000],
    ['an infinite size', metric, Infinity, 4000],
  ])('gives nothing for %s', (_name, sizes, w, h) => {
    expect(chooseStandardSize(sizes, w, h)).toBeUndefined();
  });

  it('keeps the earlier size on a tie of the print-size distance', () => {
    const sizes = [
      { name: 'a', width: 300, height: 200, category: '' },
      { name: 'b', width: 200, height: 300, category: '' },
    ];
    expect(chooseStandardSize(sizes, 3000, 2000, 254, 254)).toEqual({ w: 300, h: 200 });
  });
});

describe('size tables', () => {
  const rows = (list: readonly object[]) => list.map((row) => Object.values(row).join(' | '));

  it('hold every listed metric size, in table order', () => {
    expect(rows(metric)).toEqual([
      '20 × 20 cm | 200 | 200 | Quadrat',
      '30 × 30 cm | 300 | 300 | Quadrat',
      '40 × 40 cm | 400 | 400 | Quadrat',
      '50 × 50 cm | 500 | 500 | Quadrat',
      '60 × 60 cm | 600 | 600 | Quadrat',
      '30 × 20 cm | 300 | 200 | Standard',
      '40 × 30 cm | 400 | 300 | Standard',
      '45 × 30 cm | 450 | 300 | Standard',
      '45 × 45 cm | 450 | 450 | Quadrat',
      '50 × 40 cm | 500 | 400 | Standard',
      '60 × 40 cm | 600 | 400 | Standard',
      '60 × 45 cm | 600 | 450 | Standard',
      '70 × 50 cm | 700 | 500 | Standard',
      '75 × 50 cm | 750 | 500 | Standard',
      '80 × 60 cm | 800 | 600 | Groß',
      '90 × 60 cm | 900 | 600 | Groß',
      '100 × 70 cm | 1000 | 700 | Groß',
      '100 × 75 cm | 1000 | 750 | Groß',
      '120 × 80 cm | 1200 | 800 | XL',
      '120 × 90 cm | 1200 | 900 | XL',
      '150 × 100 cm | 1500 | 1000 | XL',
      '180 × 120 cm | 1800 | 1200 | XXL',
      '200 × 150 cm | 2000 | 1500 | XXL',
      '30 × 90 cm | 300 | 900 | Panorama',
      '40 × 120 cm | 400 | 1200 | Panorama',
      '50 × 150 cm | 500 | 1500 | Panorama',
      '60 × 180 cm | 600 | 1800 | Panorama',
    ]);
  });

  it('hold every listed imperial size in millimetres, in table order', () => {
    expect(rows(imperial)).toEqual([
      '8 × 8" | 203 | 203 | Square',
      '12 × 12" | 305 | 305 | Square',
      '8 × 10" | 203 | 254 | Standard',
      '11 × 14" | 279 | 356 | Standard',
      '16 × 20" | 406 | 508 | Medium',
      '18 × 24" | 457 | 610 | Medium',
      '20 × 30" | 508 | 762 | Large',
      '24 × 36" | 610 | 914 | Large',
      '30 × 40" | 762 | 1016 | XL',
      '36 × 48" | 914 | 1219 | XL',
      '12 × 36" | 305 | 914 | Panoramic',
      '20 × 60" | 508 | 1524 | Panoramic',
    ]);
  });

  it('hold the frame depths with their recommended sizes and notes', () => {
    expect(rows(STANDARD_SIZES.frameDepths)).toEqual([
      'Study (18mm) | 18 | 800 | Für kleinere Formate bis 80cm',
      'Standard (20mm) | 20 | 1200 | Standardstärke bis 120cm',
      'Galerie (38mm) | 38 | 1600 | Professioneller Look, bis 160cm',
      'Galerie (40mm) | 40 | 1600 | Europäischer Standard Galerie',
      'XL (60mm) | 60 | 2500 | Für Großformate über 160cm',
    ]);
  });

  it('recognises a standard size in either orientation', () => {
    expect(isStandardSize(metric, 400, 300)).toBe(true);
    expect(isStandardSize(metric, 300, 400)).toBe(true);
    expect(isStandardSize(metric, 410, 300)).toBe(false);
  });
});
