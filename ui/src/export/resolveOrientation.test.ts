import { describe, expect, it, vi } from 'vitest';
import type { CalibrationProfile, CanvasConfig } from '../core/types';
import {
  resolveBatchOrientations,
  resolveOrientation,
  rollWidthLimit,
  type OrientationAnswer,
  type OrientationRequest,
} from './resolveOrientation';

const profile = (patch: Partial<CalibrationProfile> = {}): CalibrationProfile => ({
  id: 'p1',
  name: 'Canvas matt',
  factorLength: 1.02,
  factorWidth: 1.0,
  testWidthMm: 500,
  testLengthMm: 500,
  defaultOrientation: null,
  rollWidthMm: null,
  notes: '',
  createdAt: '',
  ...patch,
});

// 700 × 500 mm print file: 600 × 400 face, 40 mm edges, 10 mm margin.
const config: CanvasConfig = {
  widthMm: 600,
  heightMm: 400,
  frameDepthMm: 40,
  overlapMm: 0,
  backMarginMm: 10,
  wrapMethod: { type: 'mirror' },
  outputDpi: 300,
};

function context(p: CalibrationProfile | null, rollWidthMm: number | null, answer: OrientationAnswer) {
  const ask = vi.fn(async (_: OrientationRequest) => answer);
  return { ask, ctx: { profile: p, rollWidthMm, config, ask } };
}

const commit = (...orientations: ('lengthwise' | 'crosswise')[]): OrientationAnswer => ({
  type: 'commit',
  orientations,
  persist: false,
});

describe('resolveOrientation', () => {
  it.each([
    ['no profile', null, null, 'lengthwise'],
    ['a nearly isotropic profile', profile({ factorLength: 1.0003, factorWidth: 1 }), 600, 'lengthwise'],
    ['a stored default', profile({ defaultOrientation: 'crosswise' }), null, 'crosswise'],
    ['a stored default that fits the roll', profile({ defaultOrientation: 'lengthwise' }), 800, 'lengthwise'],
    [
      'a stored default that does not fit, the other one does',
      profile({ defaultOrientation: 'lengthwise' }),
      600,
      'crosswise',
    ],
    ['a stored default when neither fits', profile({ defaultOrientation: 'crosswise' }), 400, 'crosswise'],
  ])('%s answers without the dialog', async (_, p, roll, expected) => {
    const { ask, ctx } = context(p, roll, commit('crosswise'));
    await expect(resolveOrientation(ctx)).resolves.toBe(expected);
    expect(ask).not.toHaveBeenCalled();
  });

  it('asks with the print size and the recommendation as the first choice', async () => {
    const { ask, ctx } = context(profile(), 600, commit('crosswise'));
    await expect(resolveOrientation(ctx)).resolves.toBe('crosswise');
    const request = ask.mock.calls[0][0];
    expect(request).toMatchObject({
      printWidthMm: 700,
      printHeightMm: 500,
      persistDefault: false,
      initialOrientations: ['crosswise'],
      batch: null,
      batchImages: [],
    });
    expect(request.recommendation.reason).toBe('onlyOneFits');
  });

  it('a recommendation of "none" starts the dialog lengthwise', async () => {
    const { ask, ctx } = context(profile(), 400, commit());
    await expect(resolveOrientation(ctx)).resolves.toBe('lengthwise');
    expect(ask.mock.calls[0][0].initialOrientations).toEqual(['lengthwise']);
  });

  it('the pill forces the dialog open with the remember box on, also over a stored default', async () => {
    const { ask, ctx } = context(profile({ defaultOrientation: 'crosswise' }), null, { type: 'cancelled' });
    await expect(resolveOrientation(ctx, { forceDialog: true, persistDefault: true })).resolves.toBe('cancelled');
    expect(ask.mock.calls[0][0].persistDefault).toBe(true);
  });
});

describe('resolveBatchOrientations', () => {
  const items = [
    { fileName: 'a.jpg', thumbnailUrl: 'data:a', printWidthMm: 500, printHeightMm: 800 },
    { fileName: 'b.jpg', thumbnailUrl: null, printWidthMm: 500, printHeightMm: 800 },
    { fileName: 'c.jpg', thumbnailUrl: null, printWidthMm: 1200, printHeightMm: 600 },
  ];

  it.each([
    ['no profile', null, 1000, ['lengthwise', 'lengthwise', 'lengthwise']],
    ['an isotropic profile', profile({ factorLength: 1 }), 1000, ['lengthwise', 'lengthwise', 'lengthwise']],
    [
      'a stored default without roll',
      profile({ defaultOrientation: 'lengthwise' }),
      null,
      ['lengthwise', 'lengthwise', 'lengthwise'],
    ],
    // c.jpg is 1200 wide: only crosswise fits a 1000 mm roll.
    [
      'a stored default with roll',
      profile({ defaultOrientation: 'lengthwise' }),
      1000,
      ['lengthwise', 'lengthwise', 'crosswise'],
    ],
  ])('%s answers without the dialog', async (_, p, roll, expected) => {
    const { ask, ctx } = context(p, roll, commit());
    await expect(resolveBatchOrientations(ctx, items)).resolves.toEqual(expected);
    expect(ask).not.toHaveBeenCalled();
  });

  it('asks in batch mode with the nested plan as the first choice', async () => {
    const { ask, ctx } = context(profile(), 1000, commit('crosswise', 'lengthwise', 'crosswise'));
    await expect(resolveBatchOrientations(ctx, items)).resolves.toEqual(['crosswise', 'lengthwise', 'crosswise']);
    expect(ask.mock.calls[0][0]).toMatchObject({
      persistDefault: false,
      initialOrientations: ['lengthwise', 'lengthwise', 'crosswise'],
      initialFocusedIndex: 0,
      batch: { index: 1, total: 3, fileName: 'a.jpg', thumbnailUrl: 'data:a' },
      batchImages: items.map(({ printWidthMm, printHeightMm }) => ({ printWidthMm, printHeightMm })),
      batchFileNames: ['a.jpg', 'b.jpg', 'c.jpg'],
      batchThumbnails: ['data:a', null, null],
    });
  });

  it('a cancelled dialog stops the batch', async () => {
    const { ctx } = context(profile(), 1000, { type: 'cancelled' });
    await expect(resolveBatchOrientations(ctx, items)).resolves.toBe('cancelled');
  });
});

describe('rollWidthLimit', () => {
  it.each([
    [900, 1100, 900],
    [null, 1100, 1100],
    [null, null, null],
    [null, 0, null],
    [0, 1100, 1100],
  ])('override %o over profile width %o is %o', (override, own, limit) => {
    expect(rollWidthLimit(override, { rollWidthMm: own })).toBe(limit);
  });
});
