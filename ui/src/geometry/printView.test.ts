import { describe, expect, it } from 'vitest';
import { visibleAreaBox, zoomStep, ZOOM_START } from './printView';

function zoomSteps(deltaY: number, n: number): number[] {
  const out: number[] = [];
  let zoom = ZOOM_START;
  for (let i = 0; i < n; i++) out.push((zoom = zoomStep(zoom, deltaY)));
  return out;
}

describe('loupe zoom', () => {
  it('steps down by 1.2 to one decimal and stops at 2', () => {
    expect(zoomSteps(1, 5)).toEqual([2.9, 2.4, 2, 2, 2]);
  });

  it('steps up and stops at 14', () => {
    expect(zoomSteps(-1, 10)).toEqual([4.2, 5, 6, 7.2, 8.6, 10.3, 12.4, 14, 14, 14]);
  });

  it('leaves the zoom on a sideways scroll', () => {
    expect(zoomSteps(0, 2)).toEqual([3.5, 3.5]);
  });
});

describe('visibleAreaBox', () => {
  const bounds = { x: 32, y: 40, w: 730, h: 530 };

  it('leaves out the frame sides and the back margin', () => {
    // 600 × 400 face, 40 mm frame, 25 mm margin: the whole print is 730 × 530 mm.
    const box = visibleAreaBox(bounds, { widthMm: 600, heightMm: 400 }, 40, 25)!;
    expect([box.x, box.y, box.w, box.h].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([97, 105, 600, 400]);
  });

  it('covers the whole picture without frame and margin', () => {
    expect(visibleAreaBox(bounds, { widthMm: 600, heightMm: 400 }, 0, 0)).toEqual(bounds);
  });

  it('is none for a print of no size', () => {
    expect(visibleAreaBox(bounds, { widthMm: 0, heightMm: 0 }, 0, 0)).toBeNull();
  });
});
