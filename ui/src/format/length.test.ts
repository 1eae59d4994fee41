import { describe, expect, it } from 'vitest';
import { displayUnit, formatLength, toDisplayLength } from './length';

describe('display lengths', () => {
  it.each([
    [1000, 'metric', 'cm', 100, '100.0'],
    [1234, 'metric', 'cm', 123.4, '123.4'],
    [254, 'imperial', 'in', 10, '10.0'],
    [1000, 'imperial', 'in', 39.37, '39.4'],
    [1, 'imperial', 'in', 0.04, '0.0'],
  ] as const)('%f mm in %s is %f %s', (mm, units, unit, value, text) => {
    expect(displayUnit(units)).toBe(unit);
    expect(toDisplayLength(mm, units)).toBe(value);
    expect(formatLength(mm, units)).toBe(text);
  });
});
