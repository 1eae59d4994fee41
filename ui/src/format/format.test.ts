import { describe, expect, it } from 'vitest';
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

describe('quality rating', () => {
  it.each([
    [300, 'Optimale Qualität', '#5ec26a'],
    [150, 'Optimale Qualität', '#5ec26a'],
    [149.9, 'Ausreichend', '#7ab87f'],
    [100, 'Ausreichend', '#7ab87f'],
    [72, 'Kritisch', '#e0a842'],
    [71, 'Sehr schlecht', '#e55b5b'],
    [0, 'Sehr schlecht', '#e55b5b'],
  ])('%f dpi rates "%s"', (dpi, label, color) => {
    expect(qualityRating(dpi)).toMatchObject({ label, color });
  });
});
