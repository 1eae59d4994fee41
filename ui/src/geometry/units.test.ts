import { describe, expect, it } from 'vitest';
import { numberText, parseTypedNumber, shownLength, storedLength } from './units';

describe('lengths in the chosen unit', () => {
  it('an inch typed is stored as whole millimetres and shown again to two decimals', () => {
    const stored = storedLength(1, 'imperial');
    expect(stored).toBe(25);
    expect(numberText(shownLength(stored, 'imperial'))).toBe('0.98');
  });

  it('millimetres pass unchanged', () => {
    expect(storedLength(12.5, 'metric')).toBe(12.5);
    expect(shownLength(12.5, 'metric')).toBe(12.5);
  });

  it.each([
    ['25', 25],
    [' 12.5 ', 12.5],
    ['12,5', 12.5],
    ['.5', 0.5],
    ['-3', -3],
    ['', null],
    ['abc', null],
    ['1e3', null],
    ['12.5.1', null],
  ])('typed %j reads %j', (text, value) => {
    expect(parseTypedNumber(text)).toBe(value);
  });
});
