import { describe, expect, it } from 'vitest';
import { formatFactorPercent } from './factorPercent';
import { formatFileSize } from './fileSize';
import { qualityRating } from './qualityRating';

describe('file size text', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [5_242_880, '5.0 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe('calibration factor percentage', () => {
  it.each([
    [500 / 495, '+1.01'],
    [1.25, '+25.00'],
    [1, '+0.00'],
    [500 / 505, '-0.99'],
    [0.75, '-25.00'],
    // Rounded to zero either side reads as no change, never "-0.00".
    [0.99999, '+0.00'],
    [1.00001, '+0.00'],
  ])('factor %f reads %s', (factor, text) => {
    expect(formatFactorPercent(factor)).toBe(text);
  });
});

describe('quality rating', () => {
  it.each([
    [300, 'quality.dpiOptimal', '#5ec26a'],
    [150, 'quality.dpiOptimal', '#5ec26a'],
    [149.9, 'quality.dpiAcceptable', '#7ab87f'],
    [100, 'quality.dpiAcceptable', '#7ab87f'],
    [72, 'quality.dpiWarning', '#e0a842'],
    [71, 'quality.dpiPoor', '#e55b5b'],
    [0, 'quality.dpiPoor', '#e55b5b'],
  ])('%f dpi rates "%s"', (dpi, labelKey, color) => {
    expect(qualityRating(dpi)).toMatchObject({ labelKey, color });
  });
});
