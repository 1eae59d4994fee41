// The canvas an image brings or is given: the size an image of the collage maker was made for,
// with its order number on the edge label, or else the standard size whose shape fits it best.

import type { ImageInfo, Units } from '../core/types';
import { aspectOf, centeredCrop, clampCrop } from '../geometry/crop';
import { chooseStandardSize, STANDARD_SIZES } from '../geometry/sizes';
import type { ImageSettings } from './jobSettings';

/** The settings adjusted to the image's order size, or null when the image carries none. */
export function withOrderSize<T extends ImageSettings>(settings: T, info: ImageInfo): T | null {
  const w = info.collageMakerWidth;
  const h = info.collageMakerHeight;
  if (!w || !h) return null;
  const label = settings.edgeLabelConfig;
  return {
    ...settings,
    config: { ...settings.config, widthMm: w, heightMm: h },
    crop: centeredCrop(info.width, info.height, aspectOf(w, h)),
    edgeLabelConfig: {
      ...label,
      enabled: true,
      customText: `${info.collageMakerOrder ?? ''}/${info.collageMakerItem ?? ''}`,
      fields: label.fields.includes('customText') ? label.fields : [...label.fields, 'customText'],
    },
  };
}

/** The settings with the standard size (of the unit's list) that fits the image and its centred crop. */
export function withStandardSize<T extends ImageSettings>(settings: T, info: ImageInfo, units: Units): T | null {
  const list = units === 'imperial' ? STANDARD_SIZES.imperial : STANDARD_SIZES.metric;
  const size = chooseStandardSize(list, info.width, info.height, info.dpiX, info.dpiY);
  if (!size) return null;
  return {
    ...settings,
    config: { ...settings.config, widthMm: size.w, heightMm: size.h },
    crop: centeredCrop(info.width, info.height, aspectOf(size.w, size.h)),
  };
}

/**
 * The settings an image shows, and so prints, with: its own crop kept inside it, or, never
 * cropped, the size it carries or else the standard size that fits it. Unchanged while its
 * information is not loaded.
 */
export function fittedSettings<T extends ImageSettings>(settings: T, info: ImageInfo | null, units: Units): T {
  if (!info) return settings;
  if (settings.crop) {
    const { widthMm, heightMm } = settings.config;
    return { ...settings, crop: clampCrop(settings.crop, info.width, info.height, aspectOf(widthMm, heightMm)) };
  }
  return withOrderSize(settings, info) ?? withStandardSize(settings, info, units) ?? settings;
}
