import { afterEach, describe, expect, it } from 'vitest';
import type { CpeCategory } from '../conventions/value-sets';
import {
  countUnderYearlyMinimum,
  cpeStanding,
  hoursForPacket,
  hoursTwoDecimals,
  perYearLine,
  progress,
  type CpeEntryFigures,
} from './cpe-standing';
import { hoursOneDecimal } from '../conventions/figures';

const entry = (day: string, hours: number, category: CpeCategory = 'Government'): CpeEntryFigures => ({
  eventDate: new Date(`${day}T00:00:00.000Z`),
  minutes: Math.round(hours * 60),
  category,
});
const at = (day: string) => new Date(`${day}T12:00:00`); // local noon

const seventyTen = [entry('2024-03-01', 70), entry('2025-03-01', 10)];

describe('CPE standing', () => {
  it.each([
    {
      name: '70/10 split over two finished years',
      entries: seventyTen,
      year: 2025,
      today: at('2026-06-01'),
      minutes: [4200, 600],
      states: ['met', 'short'],
      totals: [4800, 4800],
      standing: 'Below 20 h/yr',
    },
    {
      name: 'the same split while the second year is the current one',
      entries: [entry('2025-03-01', 70), entry('2026-03-01', 10)],
      year: 2026,
      today: at('2026-06-01'),
      minutes: [4200, 600],
      states: ['met', 'in progress'],
      totals: [4800, 4800],
      standing: 'On track',
    },
    {
      name: 'exactly 20 hours a year is met, the totals are not',
      entries: [entry('2024-05-01', 20), entry('2025-05-01', 20, 'General')],
      year: 2025,
      today: at('2026-01-02'),
      minutes: [1200, 1200],
      states: ['met', 'met'],
      totals: [2400, 1200],
      standing: 'Below target',
    },
    {
      name: 'one minute short of 20 hours in a finished year',
      entries: [entry('2024-05-01', 20), { ...entry('2025-05-01', 0), minutes: 1199 }],
      year: 2025,
      today: at('2026-01-02'),
      minutes: [1200, 1199],
      states: ['met', 'short'],
      totals: [2399, 2399],
      standing: 'Below target',
    },
    {
      name: '"Other" counts toward nothing',
      entries: [entry('2024-05-01', 50, 'Other'), entry('2025-05-01', 50, 'Other')],
      year: 2025,
      today: at('2026-01-02'),
      minutes: [0, 0],
      states: ['short', 'short'],
      totals: [0, 0],
      standing: 'Below target',
    },
    {
      name: 'an entry on 1 January of the next year is outside the window',
      entries: [entry('2024-05-01', 40), entry('2025-05-01', 40), entry('2026-01-01', 30)],
      year: 2025,
      today: at('2026-06-01'),
      minutes: [2400, 2400],
      states: ['met', 'met'],
      totals: [4800, 4800],
      standing: 'On track',
    },
    {
      name: 'no entries in the current year',
      entries: [],
      year: 2026,
      today: at('2026-06-01'),
      minutes: [0, 0],
      states: ['short', 'in progress'],
      totals: [0, 0],
      standing: 'Below target',
    },
    {
      name: 'a window wholly in the future is never short',
      entries: [],
      year: 2029,
      today: at('2026-06-01'),
      minutes: [0, 0],
      states: ['in progress', 'in progress'],
      totals: [0, 0],
      standing: 'Below target',
    },
  ])('$name', ({ entries, year, today, minutes, states, totals, standing }) => {
    const result = cpeStanding(entries, year, today);
    expect(result.window.map((w) => w.year)).toEqual([year - 1, year]);
    expect(result.window.map((w) => w.minutes)).toEqual(minutes);
    expect(result.window.map((w) => w.state)).toEqual(states);
    expect([result.totalMinutes, result.governmentMinutes]).toEqual(totals);
    expect(result.selectedYearHours).toBe(minutes[1]! / 60);
    expect(result.standing).toBe(standing);
  });

  describe('in a time zone west of UTC', () => {
    const original = process.env.TZ;
    afterEach(() => {
      process.env.TZ = original;
    });

    it('counts an entry of 31 December in that year', () => {
      process.env.TZ = 'America/Los_Angeles';
      const result = cpeStanding([entry('2025-12-31', 5)], 2025, at('2026-06-01'));
      expect(result.window[1].minutes).toBe(300);
    });
  });
});

describe('home count of staff under the yearly minimum', () => {
  const today = at('2026-06-01');
  it.each([
    { name: 'current staff with a short year', separationDate: null, entries: seventyTen, year: 2025, counted: 1 },
    { name: 'separated staff never', separationDate: new Date('2026-01-31T00:00:00.000Z'), entries: seventyTen, year: 2025, counted: 0 },
    { name: 'a year still in progress', separationDate: null, entries: [entry('2025-03-01', 70)], year: 2026, counted: 0 },
  ])('$name', ({ separationDate, entries, year, counted }) => {
    expect(countUnderYearlyMinimum([{ separationDate, entries }], year, today)).toBe(counted);
  });
});

describe('display', () => {
  it.each([
    [90, '1.5', '1.5', '1.50'],
    [480, '8.0', '8', '8.00'],
    [61, '1.0', '1.0', '1.02'],
    [0, '0.0', '0', '0.00'],
    // Just below a threshold stays below it.
    [1199, '19.9', '19.9', '19.98'],
    [2398, '39.9', '39.9', '39.97'],
    [4799, '79.9', '79.9', '79.98'],
  ])('%i minutes show as %s / %s / %s', (minutes, oneDecimal, packet, twoDecimals) => {
    expect(hoursOneDecimal(minutes)).toBe(oneDecimal);
    expect(hoursForPacket(minutes)).toBe(packet);
    expect(hoursTwoDecimals(minutes)).toBe(twoDecimals);
  });

  it.each([
    [40, 80, 0.5, false],
    [80, 80, 1, true],
    [120, 80, 1, true],
  ])('progress of %i against %i fills %d', (value, target, share, met) => {
    expect(progress(value, target)).toEqual({ share, met });
  });

  it('writes the per-year line with each state', () => {
    const result = cpeStanding([entry('2025-02-01', 21), entry('2026-02-01', 3)], 2026, at('2026-06-01'));
    expect(perYearLine(result).map((part) => part.text).join('')).toBe('≥20 h each year: 2025: 21.0 h ✓ · 2026: 3.0 h (in progress)');
    const short = cpeStanding([entry('2025-02-01', 2)], 2026, at('2026-06-01'));
    expect(perYearLine(short).map((part) => part.text).join('')).toBe('≥20 h each year: 2025: 2.0 h — below 20 · 2026: 0.0 h (in progress)');
  });
});
