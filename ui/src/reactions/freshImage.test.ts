// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { historyEntries } from '../history/undo';
import { settle } from '../testing/fakeCore';
import { imageInfo, resetStores } from '../testing/stores';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { applyFreshImage } from './freshImage';

const settings = () => useJobStore.getState().settings;

describe('a freshly opened image', () => {
  beforeEach(() => {
    resetStores({ check_quality: {} });
  });

  // image, units, chosen canvas
  it.each([
    ['6000 × 4000 without resolution', imageInfo(), 'metric', [300, 200]],
    ['the same at 200 dpi (762 × 508 mm)', imageInfo({ dpiX: 200, dpiY: 200 }), 'metric', [750, 500]],
    ['a portrait 4000 × 6000', imageInfo({ width: 4000, height: 6000 }), 'metric', [200, 300]],
    ['a 72 dpi image (resolution unknown)', imageInfo({ dpiX: 72, dpiY: 72 }), 'metric', [300, 200]],
    ['4000 × 5000 in inches', imageInfo({ width: 4000, height: 5000 }), 'imperial', [203, 254]],
  ] as const)('%s gets the standard size that fits, with a centred crop', (_name, info, units, [w, h]) => {
    usePreferencesStore.getState().setUnits(units);
    applyFreshImage(info);
    expect(settings().config).toMatchObject({ widthMm: w, heightMm: h });
    expect(settings().crop).not.toBeNull();
    expect(historyEntries().undo).toEqual([]);
  });

  it('an image of the collage maker gets its canvas, a centred crop and its order label', () => {
    applyFreshImage(
      imageInfo({ collageMakerWidth: 300, collageMakerHeight: 300, collageMakerOrder: 'A-17', collageMakerItem: '2' }),
    );
    expect(settings().config).toMatchObject({ widthMm: 300, heightMm: 300 });
    expect(settings().crop).toEqual({ x: 1000, y: 0, width: 4000, height: 4000 });
    expect(settings().edgeLabelConfig).toMatchObject({
      enabled: true,
      customText: 'A-17/2',
      fields: ['fileName', 'format', 'date', 'customText'],
    });
  });

  it('in collage mode keeps the canvas; the quality is still checked', async () => {
    const fake = resetStores({ check_quality: {} }, 'collage');
    useImageStore.getState().loaded('/photos/a.jpg', imageInfo({ collageMakerWidth: 300, collageMakerHeight: 300 }));
    await settle();
    expect(settings().config.widthMm).toBe(600);
    expect(fake.callsOf('check_quality')).toHaveLength(1);
  });

  it('follows a fresh load, not a restore from the image strip', () => {
    useImageStore.getState().restoreFromCache('/photos/a.jpg', imageInfo({ width: 4000, height: 6000 }), 't', 's');
    expect(settings().config.widthMm).toBe(600);
    useImageStore.getState().loaded('/photos/b.jpg', imageInfo({ width: 4000, height: 6000 }));
    expect(settings().config).toMatchObject({ widthMm: 200, heightMm: 300 });
  });
});
