import { describe, expect, it } from 'vitest';
import type { Units } from '../../core/types';
import { formatFactorPercent } from '../../format/factorPercent';
import {
  calibrationFactor,
  defaultProfileName,
  measuredFromFactor,
  measuredIsValid,
  parseRollWidth,
  patternFileName,
  rollWidthText,
  testSize,
  toDisplay,
} from './rules';
import { DEFAULT_WIZARD_STATE, parseWizardState } from './wizardState';

describe('factors and measured values', () => {
  it.each<[string, number, string, Units, string, boolean]>([
    // name, nominal mm, typed, unit, shown percentage, may be saved
    ['shrunk 495 of 500 mm', 500, '495', 'metric', '+1.01', true],
    ['grown 505 of 500 mm', 500, '505', 'metric', '-0.99', true],
    ['exactly nominal', 300, '300', 'metric', '+0.00', true],
    ['imperial 19.8 of 20 in', 508, '19.8', 'imperial', '+1.01', true],
    ['leading number of the text', 500, '495 mm', 'metric', '+1.01', true],
    ['decimal comma reads up to the comma', 500, '495,5', 'metric', '+1.01', true],
    ['empty', 500, '', 'metric', '+0.00', false],
    ['zero', 500, '0', 'metric', '+0.00', false],
    ['negative', 500, '-495', 'metric', '+0.00', false],
    ['not a number', 500, 'abc', 'metric', '+0.00', false],
    ['infinite', 500, 'Infinity', 'metric', '+0.00', false],
    ['below half the nominal (a missing digit)', 500, '49.5', 'metric', '+910.10', false],
    ['above twice the nominal (an extra digit)', 500, '4950', 'metric', '-89.90', false],
    ['millimetres typed in inch mode', 508, '502.9', 'imperial', '-96.02', false],
    ['half the nominal is still taken', 500, '250', 'metric', '+100.00', true],
  ])('%s', (_name, nominal, typed, units, percent, valid) => {
    expect(formatFactorPercent(calibrationFactor(nominal, typed, units))).toBe(percent);
    expect(measuredIsValid(nominal, typed, units)).toBe(valid);
  });

  it('keeps the factor at full precision', () => {
    expect(calibrationFactor(500, '495', 'metric')).toBe(500 / 495);
    expect(calibrationFactor(508, '19.8', 'imperial')).toBe(508 / (19.8 * 25.4));
  });

  it.each<[number, number, Units, string]>([
    [500, 500 / 495, 'metric', '495.00'],
    [508, 508 / 502.92, 'imperial', '19.80'],
    [500, 0, 'metric', '500.00'],
    [500, -2, 'metric', '500.00'],
  ])('edit view: nominal %s with factor %s shows %s', (nominal, factor, units, shown) => {
    expect(measuredFromFactor(nominal, factor, units)).toBe(shown);
  });
});

describe('roll width', () => {
  it.each<[string, Units, number | undefined, boolean]>([
    ['', 'metric', undefined, false],
    ['   ', 'metric', undefined, false],
    ['1118', 'metric', 1118, false],
    [' 1118 ', 'metric', 1118, false],
    ['199.6', 'metric', 200, true], // red before rounding, saved rounded
    ['199.4', 'metric', undefined, true],
    ['200', 'metric', 200, false],
    ['2500', 'metric', 2500, false],
    ['2500.4', 'metric', 2500, true],
    ['2500.5', 'metric', undefined, true],
    ['0', 'metric', undefined, true],
    ['-300', 'metric', undefined, true],
    ['wide', 'metric', undefined, true],
    ['44', 'imperial', 1118, false],
    ['7.87', 'imperial', 200, true],
    ['98', 'imperial', 2489, false],
    ['99', 'imperial', undefined, true],
  ])('%j (%s) saves %s, error shown: %s', (typed, units, mm, invalid) => {
    expect(parseRollWidth(typed, units)).toEqual({ mm, invalid });
  });

  it.each<[number | null | undefined, Units, string]>([
    [1118, 'metric', '1118'],
    [1118, 'imperial', '44'],
    [1000, 'imperial', '39.4'],
    [0, 'metric', ''],
    [null, 'metric', ''],
    [undefined, 'imperial', ''],
  ])('edit view shows %s mm as %j in %s', (mm, units, shown) => {
    expect(rollWidthText(mm, units)).toBe(shown);
  });
});

describe('test sizes and names', () => {
  it.each<[Units, number, number, number, string]>([
    ['metric', 0, 300, 300, '300 × 300 mm'],
    ['metric', 3, 800, 400, '800 × 400 mm'],
    ['imperial', 1, 508, 508, '508 × 508 mm'],
    ['imperial', 3, 762, 381, '762 × 381 mm'],
    ['metric', 7, 500, 500, '500 × 500 mm'], // outside the table: entry 1
    ['metric', -1, 500, 500, '500 × 500 mm'],
  ])('%s size %s is %s × %s, named %j without a name', (units, idx, length, width, name) => {
    const test = testSize(units, idx);
    expect([test.lengthMm, test.widthMm]).toEqual([length, width]);
    expect(defaultProfileName(test)).toBe(name);
  });

  it('names the pattern file by its nominal millimetres and variant', () => {
    expect(patternFileName(testSize('metric', 1), 'realistic')).toBe('calibration-500x500-realistic.jpg');
    expect(patternFileName(testSize('imperial', 3), 'sparse')).toBe('calibration-762x381-sparse.jpg');
  });

  it.each<[number, Units, number]>([
    [500, 'metric', 500],
    [508, 'imperial', 20],
    [762, 'imperial', 30],
    [381, 'imperial', 15],
    [305, 'imperial', 12.01],
    [25.527, 'imperial', 1.01], // 1.005 in rounds half up
  ])('%s mm shows as %s in %s', (mm, units, shown) => {
    expect(toDisplay(mm, units)).toBe(shown);
  });
});

describe('stored wizard', () => {
  const full = { ...DEFAULT_WIZARD_STATE, step: 3, sizeIdx: 2, variant: 'sparse', measuredLength: '795' };
  it.each<[string, string | null, object | null]>([
    ['nothing stored', null, null],
    ['not JSON', '{step: 2', null],
    ['not an object', '[2]', null],
    ['null', 'null', null],
    ['step as text', '{"step":"2"}', null],
    ['step outside 1..4', '{"step":7}', null],
    ['step not whole', '{"step":2.5}', null],
    ['a whole state', JSON.stringify(full), full],
    ['without sizeIdx', '{"step":2}', { ...DEFAULT_WIZARD_STATE, step: 2, sizeIdx: 1 }],
    ['sizeIdx outside the table', '{"step":2,"sizeIdx":9}', { ...DEFAULT_WIZARD_STATE, step: 2 }],
    ['unknown variant', '{"step":2,"variant":"lavish"}', { ...DEFAULT_WIZARD_STATE, step: 2 }],
    [
      'fields of the wrong kind',
      '{"step":4,"name":42,"notes":null,"measuredLength":495}',
      { ...DEFAULT_WIZARD_STATE, step: 4 },
    ],
  ])('%s', (_name, stored, want) => {
    expect(parseWizardState(stored)).toEqual(want);
  });
});
