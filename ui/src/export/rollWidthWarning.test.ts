import { describe, expect, it } from 'vitest';
import type { CanvasConfig } from '../core/types';
import { rollWidthWarning } from './rollWidthWarning';

// The print file adds 2 × (40 + 10) mm to each side of the face.
const canvas = (widthMm: number, heightMm: number): CanvasConfig => ({
  widthMm,
  heightMm,
  frameDepthMm: 40,
  overlapMm: 0,
  backMarginMm: 10,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
});
const flat = { factorLength: 1, factorWidth: 1 };

describe('roll-width warning', () => {
  it('names the print size when the one image is too wide both ways', () => {
    expect(rollWidthWarning(flat, 600, [], canvas(800, 600))).toEqual({
      kind: 'single',
      printWidthMm: 900,
      printHeightMm: 700,
      rollWidthMm: 600,
    });
  });

  it.each([
    ['fits one way', flat, 700, [], canvas(800, 600)],
    ['the width factor brings it under', { factorLength: 0.9, factorWidth: 0.9 }, 650, [], canvas(800, 600)],
    ['no profile', null, 600, [], canvas(800, 600)],
    ['an anisotropic profile asks instead', { factorLength: 1.02, factorWidth: 1 }, 600, [], canvas(800, 600)],
    ['no roll width', flat, null, [], canvas(800, 600)],
    ['a roll width of 0', flat, 0, [], canvas(800, 600)],
  ])('is not shown when %s', (_, profile, roll, strip, current) => {
    expect(rollWidthWarning(profile, roll, strip, current)).toBeNull();
  });

  it('counts every strip image with its own canvas, whatever is selected or current', () => {
    const strip = [canvas(800, 600), canvas(300, 200), null, canvas(1000, 900)];
    expect(rollWidthWarning(flat, 600, strip, canvas(100, 100))).toEqual({ kind: 'batch', count: 2, rollWidthMm: 600 });
    expect(rollWidthWarning(flat, 600, [canvas(300, 200), canvas(200, 200)], canvas(2000, 2000))).toBeNull();
  });

  it('a single strip image tests the current canvas', () => {
    expect(rollWidthWarning(flat, 600, [canvas(100, 100)], canvas(800, 600))?.kind).toBe('single');
  });
});
