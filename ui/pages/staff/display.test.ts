import { describe, expect, it } from 'vitest';
import { barValueText, entryDateText, ringTitle } from './display';

describe('ring tooltip', () => {
  it.each([
    [750, '12.5 of 40 h CPE this year (31%)'],
    [0, '0.0 of 40 h CPE this year (0%)'],
    [2400, '40.0 of 40 h CPE this year (100%)'],
    [20, '0.3 of 40 h CPE this year (0%)'],
    // Short of the target never reads as reaching it.
    [2398, '39.9 of 40 h CPE this year (99%)'],
    [2399, '39.9 of 40 h CPE this year (99%)'],
  ])('%i minutes → %s', (minutes, text) => {
    expect(ringTitle(minutes)).toBe(text);
  });
});

describe('bar value', () => {
  it.each([
    [4800, 80, '80.0 / 80 h'],
    [90, 24, '1.5 / 24 h'],
    [4799, 80, '79.9 / 80 h'],
    [1439, 24, '23.9 / 24 h'],
  ])('%i minutes of %i h → %s', (minutes, target, text) => {
    expect(barValueText(minutes, target)).toBe(text);
  });
});

describe('entry date', () => {
  it('prints the stored UTC day in the given locale, whatever the local zone', () => {
    const newYearsEve = new Date('2025-12-31T00:00:00.000Z');
    expect(entryDateText(newYearsEve, 'en-US')).toBe('12/31/2025');
    expect(entryDateText(newYearsEve, 'en-GB')).toBe('31/12/2025');
  });
});
