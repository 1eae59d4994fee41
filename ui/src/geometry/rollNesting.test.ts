import { describe, expect, it } from 'vitest';
import type { PrintOrientation } from '../core/types';
import { recommendOrientation, type PrintSize, type StretchFactors } from './orientation';
import {
  EXHAUSTIVE_LIMIT,
  evaluateBatchPlan,
  evaluatePlan,
  improveOrientationsLocally,
  isBetterPlan,
  nestStrips,
  planBatchOrientations,
  searchAllOrientations,
  type EvaluatedPlan,
} from './rollNesting';

const flat = { factorLength: 1, factorWidth: 1 };
const stretchy = { factorLength: 1.01, factorWidth: 1 };
const size = (printWidthMm: number, printHeightMm: number): PrintSize => ({ printWidthMm, printHeightMm });
const lengthwise = (n: number): PrintOrientation[] => Array.from({ length: n }, () => 'lengthwise');

describe('nestStrips', () => {
  it('places the widest first, each into the first strip with room', () => {
    // Across sizes in batch order 400, 600, 300, 500 on a 1000 mm roll.
    const images = [size(400, 100), size(600, 200), size(300, 300), size(500, 150)];
    expect(nestStrips(images, lengthwise(4), flat, 1000)).toEqual([
      { imageIndices: [1, 0], acrossUsedMm: 1000, feedLengthMm: 200 },
      { imageIndices: [3, 2], acrossUsedMm: 800, feedLengthMm: 300 },
    ]);
  });

  it('keeps batch order among equal widths and uses each image in its own orientation', () => {
    const images = [size(300, 500), size(500, 300), size(300, 400)];
    // Crosswise, image 0 is 500 across; image 1 lengthwise too: equal, so 0 comes before 1.
    const strips = nestStrips(images, ['crosswise', 'lengthwise', 'lengthwise'], flat, 800);
    expect(strips.map((s) => s.imageIndices)).toEqual([[0, 2], [1]]);
    expect(strips[0].feedLengthMm).toBe(400);
  });

  it('leaves out an image wider than the roll', () => {
    expect(nestStrips([size(1200, 100), size(500, 100)], lengthwise(2), flat, 1000)).toEqual([
      { imageIndices: [1], acrossUsedMm: 500, feedLengthMm: 100 },
    ]);
  });

  it('accepts a sum that exceeds the roll only by rounding', () => {
    const strips = nestStrips([size(0.1 + 0.2, 10), size(0.7, 10)], lengthwise(2), flat, 1);
    expect(strips).toHaveLength(1);
  });

  it.each([null, 0, -5])('without a roll width (%o) every image shares one strip', (roll) => {
    const images = [size(4000, 100), size(3000, 900), size(2000, 300)];
    const plan = evaluatePlan(images, lengthwise(3), flat, roll);
    expect(plan.strips).toHaveLength(1);
    expect(plan.totalFeedMm).toBe(900);
  });
});

describe('isBetterPlan', () => {
  const plan = (totalFeedMm: number, strips: number): EvaluatedPlan => ({
    orientations: [],
    totalFeedMm,
    strips: Array.from({ length: strips }, () => ({ imageIndices: [], acrossUsedMm: 0, feedLengthMm: 0 })),
  });
  it.each([
    ['less material', plan(99, 3), plan(100, 1), true],
    ['more material', plan(101, 1), plan(100, 3), false],
    ['less by no more than the tolerance, same strips', plan(100 - 0.0000005, 2), plan(100, 2), false],
    ['equal material, fewer strips', plan(100 + 0.0000005, 1), plan(100, 2), true],
    ['equal material, more strips', plan(100, 3), plan(100, 2), false],
    ['equal material, equal strips: the earlier stays', plan(100, 2), plan(100, 2), false],
  ])('%s', (_, candidate, best, better) => {
    expect(isBetterPlan(candidate, best)).toBe(better);
  });
});

describe('planBatchOrientations', () => {
  // Two portrait files that each feed less crosswise, but nest into one strip lengthwise.
  const pair = [size(500, 800), size(500, 800)];

  it('an empty batch has an empty plan', () => {
    expect(planBatchOrientations([], stretchy, 1000)).toEqual({
      orientations: [],
      totalFeedMm: 0,
      strips: [],
      perImage: [],
      nestingBenefit: false,
      overflowingIndices: [],
    });
  });

  it('turns images against their own recommendation when they nest better', () => {
    const plan = planBatchOrientations(pair, stretchy, 1000);
    expect(pair.map((s) => recommendOrientation(s, stretchy, 1000).recommended)).toEqual(['crosswise', 'crosswise']);
    expect(plan.orientations).toEqual(['lengthwise', 'lengthwise']);
    expect(plan.totalFeedMm).toBeCloseTo(808, 9);
    expect(plan.strips).toHaveLength(1);
    expect(plan.nestingBenefit).toBe(true);
    expect(plan.perImage.map((r) => [r.recommended, r.reason])).toEqual([
      ['lengthwise', 'batchNested'],
      ['lengthwise', 'batchNested'],
    ]);
  });

  it('a stored default orientation applies to every image, whatever nests better', () => {
    const plan = planBatchOrientations(pair, { ...stretchy, defaultOrientation: 'crosswise' }, 1000);
    expect(plan.orientations).toEqual(['crosswise', 'crosswise']);
    expect(plan.strips).toHaveLength(2);
    expect(plan.nestingBenefit).toBe(false);
    expect(plan.perImage.map((r) => [r.recommended, r.reason])).toEqual([
      ['crosswise', 'batchUserDefault'],
      ['crosswise', 'batchUserDefault'],
    ]);
  });

  it.each([
    ['an isotropic profile', pair, { factorLength: 1.0003, factorWidth: 1 }],
    ['a single image', [pair[0]], stretchy],
  ])('%s keeps each image on its own recommendation', (_, images, profile) => {
    const plan = planBatchOrientations(images, profile, 1000);
    const own = images.map((s) => recommendOrientation(s, profile, 1000));
    expect(plan.orientations).toEqual(own.map((r) => r.recommended));
    expect(plan.perImage).toEqual(own);
    expect(plan.nestingBenefit).toBe(false);
  });

  it('"none" is exported lengthwise', () => {
    const plan = planBatchOrientations([size(600, 600), size(400, 400)], flat, null);
    expect(plan.perImage.map((r) => r.recommended)).toEqual(['none', 'none']);
    expect(plan.orientations).toEqual(['lengthwise', 'lengthwise']);
  });

  it('an image too wide either way stays lengthwise, adds nothing and is reported', () => {
    const plan = planBatchOrientations([size(500, 800), size(1500, 1200), size(500, 800)], stretchy, 1000);
    expect(plan.overflowingIndices).toEqual([1]);
    expect(plan.orientations[1]).toBe('lengthwise');
    expect(plan.perImage[1].reason).toBe('neitherFits');
    expect(plan.strips.flatMap((s) => s.imageIndices)).not.toContain(1);
    expect(plan.totalFeedMm).toBeCloseTo(808, 9);
  });

  it('an image that fits only one way is never turned the other way', () => {
    // Image 0 fits only crosswise; turning it lengthwise would drop it from the roll (cost 0).
    const plan = planBatchOrientations([size(1200, 600), size(500, 800)], stretchy, 1000);
    expect(plan.orientations[0]).toBe('crosswise');
    expect(plan.perImage[0].reason).toBe('onlyOneFits');
  });

  it('among equal choices the all-lengthwise one wins', () => {
    // Square files feed the same either way: every choice costs the same.
    const plan = planBatchOrientations([size(300, 300), size(300, 300), size(300, 300)], stretchy, 1000);
    expect(plan.orientations).toEqual(lengthwise(3));
    expect(plan.nestingBenefit).toBe(false);
  });
});

describe('search effort', () => {
  const batch = (n: number) => Array.from({ length: n }, (_, i) => size(300 + 37 * i, 700 - 23 * i));
  const count = (n: number) => {
    let evaluations = 0;
    planBatchOrientations(batch(n), stretchy, 1200, { onEvaluate: () => evaluations++ });
    return evaluations;
  };

  it(`${EXHAUSTIVE_LIMIT} images take at most 4096 evaluations`, () => {
    expect(EXHAUSTIVE_LIMIT).toBe(12);
    expect(count(12)).toBeLessThanOrEqual(4096);
    expect(count(12)).toBeGreaterThan(1);
  });

  it('13 images run the local search: single flips for at most 2n passes', () => {
    const n = 13;
    expect(count(n)).toBeLessThanOrEqual(1 + 2 * n * n);
  });

  it('the exhaustive search visits every mask of the free images once', () => {
    let evaluations = 0;
    const seen = new Set<string>();
    const fixed: (PrintOrientation | null)[] = [null, 'crosswise', null, null];
    searchAllOrientations(fixed, (orientations) => {
      evaluations++;
      seen.add(orientations.join());
      expect(orientations[1]).toBe('crosswise');
      return { orientations: [...orientations], totalFeedMm: 1, strips: [] };
    });
    expect(evaluations).toBe(8);
    expect(seen.size).toBe(8);
  });

  it('the local search flips only free images and never ends worse than its start', () => {
    const images = batch(14);
    const evaluate = (o: PrintOrientation[]) => evaluatePlan(images, o, stretchy, 1200);
    const start = lengthwise(14);
    const isFree = images.map((_, i) => i % 3 !== 0);
    const best = improveOrientationsLocally(start, isFree, evaluate);
    expect(best.orientations.filter((o, i) => !isFree[i] && o !== 'lengthwise')).toEqual([]);
    expect(best.totalFeedMm).toBeLessThanOrEqual(evaluate(start).totalFeedMm);
    expect(best).toEqual(evaluate(best.orientations));
  });
});

// An independent first-fit decreasing and a plain enumeration of every allowed choice.
function bruteForceMinimum(images: PrintSize[], profile: StretchFactors, roll: number | null): number {
  const limit = roll ?? Infinity;
  const allowed = images.map((s) => {
    const rec = recommendOrientation(s, profile, roll);
    return rec.reason === 'onlyOneFits'
      ? [rec.recommended as PrintOrientation]
      : (['lengthwise', 'crosswise'] as const);
  });
  const cost = (choice: PrintOrientation[]) => {
    const pieces = choice
      .map((o, i) => {
        const [w, h] = [images[i].printWidthMm, images[i].printHeightMm];
        return o === 'lengthwise'
          ? { i, across: w * profile.factorWidth, feed: h * profile.factorLength }
          : { i, across: h * profile.factorWidth, feed: w * profile.factorLength };
      })
      .filter((p) => p.across <= limit)
      .sort((a, b) => b.across - a.across || a.i - b.i);
    const used: number[] = [];
    const feeds: number[] = [];
    for (const p of pieces) {
      const at = used.findIndex((u) => u + p.across <= limit + 1e-6);
      if (at < 0) {
        used.push(p.across);
        feeds.push(p.feed);
      } else {
        used[at] += p.across;
        feeds[at] = Math.max(feeds[at], p.feed);
      }
    }
    return feeds.reduce((a, b) => a + b, 0);
  };
  let best = Infinity;
  const walk = (i: number, choice: PrintOrientation[]) => {
    if (i === images.length) {
      best = Math.min(best, cost(choice));
      return;
    }
    for (const o of allowed[i]) walk(i + 1, [...choice, o]);
  };
  walk(0, []);
  return best;
}

function random(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('planner against brute force', () => {
  it('finds the least material over every choice on random small batches', () => {
    const next = random(18);
    for (let round = 0; round < 300; round++) {
      const n = 2 + Math.floor(next() * 6);
      const images = Array.from({ length: n }, () =>
        size(200 + Math.round(next() * 1100), 200 + Math.round(next() * 1100)),
      );
      const profile = { factorLength: 0.97 + next() * 0.06, factorWidth: 0.97 + next() * 0.06 };
      if (Math.abs(profile.factorLength - profile.factorWidth) <= 0.0005) profile.factorWidth += 0.001;
      const roll = next() < 0.15 ? null : 600 + Math.round(next() * 1400);
      const plan = planBatchOrientations(images, profile, roll);
      expect(plan.totalFeedMm).toBeCloseTo(bruteForceMinimum(images, profile, roll), 6);
      expect(plan).toMatchObject(evaluatePlan(images, plan.orientations, profile, roll));
    }
  });
});

describe('evaluateBatchPlan', () => {
  it('nests exactly the given choice and marks every fitting image as batch-nested', () => {
    const images = [size(500, 800), size(1500, 1200), size(500, 800)];
    const plan = evaluateBatchPlan(images, ['crosswise', 'crosswise', 'lengthwise'], stretchy, 1000);
    expect(plan.orientations).toEqual(['crosswise', 'crosswise', 'lengthwise']);
    expect(plan.strips.map((s) => s.imageIndices)).toEqual([[0], [2]]);
    expect(plan.perImage.map((r) => r.reason)).toEqual(['batchNested', 'neitherFits', 'batchNested']);
    expect(plan.overflowingIndices).toEqual([1]);
    expect(plan.nestingBenefit).toBe(false);
  });

  it('an image without a given orientation takes its own recommendation', () => {
    const plan = evaluateBatchPlan([size(500, 800), size(800, 500)], ['lengthwise'], stretchy, 1000);
    expect(plan.orientations).toEqual(['lengthwise', 'lengthwise']);
    expect(plan.perImage[1].recommended).toBe('lengthwise');
  });
});
