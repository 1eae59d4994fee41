import { describe, expect, it } from 'vitest';
import type { CropRect, ImageInfo } from '../core/types';
import { imageInfo } from '../testing/stores';
import { fittedSettings } from './imageFit';
import { DEFAULT_JOB_SETTINGS, imageSettingsOf } from './jobSettings';

// A landscape 60 x 40 cm template, as images opened together start with.
const template = imageSettingsOf(DEFAULT_JOB_SETTINGS);
const portrait = imageInfo({ width: 3000, height: 4500 });
const ordered = imageInfo({
  collageMakerWidth: 500,
  collageMakerHeight: 200,
  collageMakerOrder: '17',
  collageMakerItem: '2',
});

describe('the settings an image shows', () => {
  it.each<[string, CropRect | null, ImageInfo | null, { size: [number, number]; crop: CropRect | null }]>([
    ['not loaded yet: as kept', null, null, { size: [600, 400], crop: null }],
    [
      'never cropped: the standard size of its shape',
      null,
      portrait,
      { size: [200, 300], crop: { x: 0, y: 0, width: 3000, height: 4500 } },
    ],
    [
      'never cropped, with an order size: that size',
      null,
      ordered,
      { size: [500, 200], crop: { x: 0, y: 800, width: 6000, height: 2400 } },
    ],
    [
      'its own crop: kept',
      { x: 10, y: 20, width: 1500, height: 1000 },
      portrait,
      { size: [600, 400], crop: { x: 10, y: 20, width: 1500, height: 1000 } },
    ],
    [
      'its own crop beyond the image: kept inside it',
      { x: 500, y: 0, width: 4500, height: 3000 },
      portrait,
      { size: [600, 400], crop: { x: 0, y: 0, width: 3000, height: 2000 } },
    ],
  ])('%s', (_, crop, info, expected) => {
    const fitted = fittedSettings({ ...template, crop }, info, 'metric');
    expect([fitted.config.widthMm, fitted.config.heightMm]).toEqual(expected.size);
    expect(fitted.crop).toEqual(expected.crop);
  });

  it('an order size puts the order on the edge label', () => {
    const label = fittedSettings({ ...template, crop: null }, ordered, 'metric').edgeLabelConfig;
    expect(label).toMatchObject({ enabled: true, customText: '17/2' });
    expect(label.fields).toContain('customText');
  });
});
