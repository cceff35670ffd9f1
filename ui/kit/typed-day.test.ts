import { describe, expect, it } from 'vitest';
import { dateCharacters, readTypedDay, typedDayText } from './typed-day';

describe('a typed day', () => {
  it.each([
    ['2/28/2026', { kind: 'day', text: '2026-02-28' }],
    ['02/28/2026', { kind: 'day', text: '2026-02-28' }],
    ['02282026', { kind: 'day', text: '2026-02-28' }],
    ['2026-02-28', { kind: 'day', text: '2026-02-28' }],
    ['2026-2-8', { kind: 'day', text: '2026-02-08' }],
    ['2.28.2026', { kind: 'day', text: '2026-02-28' }],
    [' 2/29/2028 ', { kind: 'day', text: '2028-02-29' }],
    ['', { kind: 'empty' }],
    ['   ', { kind: 'empty' }],
    ['2/28', { kind: 'partial' }],
    ['0228202', { kind: 'partial' }],
    ['2/28/26', { kind: 'partial' }],
    ['022820261', { kind: 'partial' }],
    ['02/30/2026', { kind: 'impossible', text: '2026-02-30' }],
    ['2/29/2026', { kind: 'impossible', text: '2026-02-29' }],
    ['13/01/2026', { kind: 'impossible', text: '2026-13-01' }],
    ['02302026', { kind: 'impossible', text: '2026-02-30' }],
    ['2026-02-30', { kind: 'impossible', text: '2026-02-30' }],
  ] as const)('%j reads as %j', (typed, expected) => {
    expect(readTypedDay(typed)).toEqual(expected);
  });

  it('keeps only what a date is written with', () => {
    expect(dateCharacters('Feb 2/28/2026!')).toBe(' 2/28/2026');
    expect(dateCharacters('2026-02-28')).toBe('2026-02-28');
  });

  it('shows a stored day month first, and what reads back is the same day', () => {
    expect(typedDayText('2026-03-02')).toBe('03/02/2026');
    expect(readTypedDay(typedDayText('2026-03-02'))).toEqual({ kind: 'day', text: '2026-03-02' });
  });
});
