import { afterEach, describe, expect, it } from 'vitest';
import type { CpeCategory } from '../conventions/value-sets';
import {
  FULL_REQUIREMENT,
  countUnderYearlyMinimum,
  cpeStanding,
  requirementBasisText,
  noHoursRequiredText,
  type CpeSetting,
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
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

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
    const result = cpeStanding(entries, year, today, FULL_REQUIREMENT);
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
      const result = cpeStanding([entry('2025-12-31', 5)], 2025, at('2026-06-01'), FULL_REQUIREMENT);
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
    expect(countUnderYearlyMinimum([{ separationDate, setting: FULL_REQUIREMENT, entries }], year, today)).toBe(counted);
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
    const result = cpeStanding([entry('2025-02-01', 21), entry('2026-02-01', 3)], 2026, at('2026-06-01'), FULL_REQUIREMENT);
    expect(perYearLine(result).map((part) => part.text).join('')).toBe('≥20 h each year: 2025: 21.0 h ✓ · 2026: 3.0 h (in progress)');
    const short = cpeStanding([entry('2025-02-01', 2)], 2026, at('2026-06-01'), FULL_REQUIREMENT);
    expect(perYearLine(short).map((part) => part.text).join('')).toBe('≥20 h each year: 2025: 2.0 h — below 20 · 2026: 0.0 h (in progress)');
  });
});

// The person's setting, over the window 2025–2026 (month 1 is January 2025,
// month 13 January 2026), viewed once both years have ended.
describe('CPE standing by the person’s setting', () => {
  const after = at('2027-03-01');
  const setting = (fields: Partial<CpeSetting>): CpeSetting => ({ ...FULL_REQUIREMENT, ...fields });
  const exempt = (from: string, to: string, reason = 'Military service') => ({
    fromDate: new Date(`${from}T00:00:00.000Z`),
    toDate: new Date(`${to}T00:00:00.000Z`),
    reason,
  });
  const evenly = [entry('2025-04-01', 12), entry('2025-05-01', 18, 'General'), entry('2026-04-01', 12), entry('2026-05-01', 18, 'General')];
  const fortyIn2026 = [entry('2026-03-01', 12), entry('2026-09-01', 28, 'General')];

  it.each([
    { name: 'full requirement', setting: setting({}), entries: evenly, months: 24, targets: [80, 24], minimums: [20, 20], states: ['met', 'met'], standing: 'Below target' },
    {
      name: 'government hours only: no total and no yearly minimum',
      setting: setting({ cpeBasis: 'GovernmentOnly' }),
      entries: [entry('2026-06-01', 24)],
      months: 24,
      targets: [0, 24],
      minimums: [0, 0],
      states: ['not required', 'not required'],
      standing: 'On track',
    },
    {
      name: 'not subject, with nothing logged',
      setting: setting({ cpeBasis: 'NotSubject' }),
      entries: [],
      months: 24,
      targets: [0, 0],
      minimums: [0, 0],
      states: ['not required', 'not required'],
      standing: 'Not subject',
    },
    { name: 'assigned at month 1', setting: setting({ gagasFrom: day('2025-01-01') }), entries: evenly, months: 24, targets: [80, 24], minimums: [20, 20], states: ['met', 'met'], standing: 'Below target' },
    { name: 'assigned at month 7', setting: setting({ gagasFrom: day('2025-07-01') }), entries: evenly, months: 18, targets: [60, 18], minimums: [20, 20], states: ['met', 'met'], standing: 'On track' },
    {
      name: 'assigned at month 13 with 40 qualifying hours',
      setting: setting({ gagasFrom: day('2026-01-01') }),
      entries: fortyIn2026,
      months: 12,
      targets: [40, 12],
      minimums: [0, 20],
      states: ['not required', 'met'],
      standing: 'On track',
    },
    {
      name: 'assigned at month 23: 80 h × 2/24 rounds up to 7, and so does the year’s minimum',
      setting: setting({ gagasFrom: day('2026-11-01') }),
      entries: [entry('2026-12-01', 7)],
      months: 2,
      targets: [7, 2],
      minimums: [0, 7],
      states: ['not required', 'met'],
      standing: 'On track',
    },
    {
      name: 'assigned on the 15th: that month is not whole and does not count',
      setting: setting({ gagasFrom: day('2026-01-15') }),
      entries: fortyIn2026,
      months: 11,
      targets: [37, 11],
      minimums: [0, 20],
      states: ['not required', 'met'],
      standing: 'On track',
    },
    {
      name: 'an exemption across the year boundary (October to March)',
      setting: setting({ cpeExemptions: [exempt('2025-10-01', '2026-03-31')] }),
      entries: evenly,
      months: 18,
      targets: [60, 18],
      minimums: [20, 20],
      states: ['met', 'met'],
      standing: 'On track',
    },
    {
      name: 'an exemption overlapping the assignment date takes out only months after it; 2025 keeps 3 months, so 10 h',
      setting: setting({ gagasFrom: day('2025-07-01'), cpeExemptions: [exempt('2025-06-01', '2025-09-30', 'Parental leave')] }),
      entries: evenly,
      months: 15,
      targets: [50, 15],
      minimums: [10, 20],
      states: ['met', 'met'],
      standing: 'On track',
    },
    {
      name: 'both years partly exempt (a leave from the 15th leaves that month in)',
      setting: setting({ cpeExemptions: [exempt('2025-03-01', '2025-05-31', 'Illness'), exempt('2026-08-15', '2026-12-31')] }),
      entries: evenly,
      months: 17,
      targets: [57, 17],
      minimums: [20, 20],
      states: ['met', 'met'],
      standing: 'On track',
    },
    {
      name: 'a year with no assignment has no 20-hour minimum',
      setting: setting({ gagasFrom: day('2026-01-01') }),
      entries: [entry('2026-02-01', 20)],
      months: 12,
      targets: [40, 12],
      minimums: [0, 20],
      states: ['not required', 'met'],
      standing: 'Below target',
    },
    {
      name: 'separated on June 30: the months after leaving do not count (18 of 24)',
      setting: setting({ separationDate: day('2026-06-30') }),
      entries: evenly,
      months: 18,
      targets: [60, 18],
      minimums: [20, 20],
      states: ['met', 'met'],
      standing: 'On track',
    },
    {
      name: 'separated on July 1: July counts, its first day being on or before the separation date',
      setting: setting({ separationDate: day('2026-07-01') }),
      entries: evenly,
      months: 19,
      targets: [64, 19],
      minimums: [20, 20],
      states: ['met', 'met'],
      standing: 'Below target',
    },
    {
      name: 'hired at month 7 and separated at month 18: both ends prorate',
      setting: setting({ gagasFrom: day('2025-07-01'), separationDate: day('2026-06-30') }),
      entries: evenly,
      months: 12,
      targets: [40, 12],
      minimums: [20, 20],
      states: ['met', 'met'],
      standing: 'On track',
    },
    {
      name: 'separated before the window: nothing is owed',
      setting: setting({ separationDate: day('2024-12-31') }),
      entries: [],
      months: 0,
      targets: [0, 0],
      minimums: [0, 0],
      states: ['not required', 'not required'],
      standing: 'On track',
    },
    {
      name: 'a window wholly before the person’s GAGAS work asks for nothing',
      setting: setting({ gagasFrom: day('2027-02-01') }),
      entries: [],
      months: 0,
      targets: [0, 0],
      minimums: [0, 0],
      states: ['not required', 'not required'],
      standing: 'On track',
    },
  ])('$name', ({ setting: given, entries, months, targets, minimums, states, standing }) => {
    const result = cpeStanding(entries, 2026, after, given);
    expect(result.requirement.months).toBe(months);
    expect([result.requirement.totalMinutes, result.requirement.governmentMinutes]).toEqual(targets.map((h) => h * 60));
    expect(result.window.map((year) => year.minimumMinutes)).toEqual(minimums.map((h) => h * 60));
    expect(result.window.map((year) => year.state)).toEqual(states);
    expect(result.standing).toBe(standing);
  });

  it('counts on the home page only those whose own minimum was missed', () => {
    const nothing2025 = [entry('2026-02-01', 40)];
    const people = [
      { separationDate: null, setting: setting({}), entries: nothing2025 },
      { separationDate: null, setting: setting({ gagasFrom: day('2026-01-01') }), entries: nothing2025 },
      { separationDate: null, setting: setting({ cpeBasis: 'NotSubject' }), entries: [] },
      { separationDate: null, setting: setting({ cpeBasis: 'GovernmentOnly' }), entries: [] },
    ];
    expect(countUnderYearlyMinimum(people, 2026, after)).toBe(1);
  });

  it.each([
    ['the full requirement says nothing', setting({}), null],
    ['not subject', setting({ cpeBasis: 'NotSubject' }), 'Not subject to GAGAS CPE under the organization’s CPE policy; no hours are required.'],
    [
      'assigned at month 13',
      setting({ gagasFrom: day('2026-01-01') }),
      'Full requirement. Prorated to 12 of 24 months (GAGAS work from 2026-01-01): 80 h → 40 h, 24 h → 12 h; ' +
        'a month counts when, on its first day, the person does GAGAS work and is not exempt; ' +
        'targets are prorated by those months out of 24 and rounded up to whole hours.',
    ],
    [
      'government only with an exemption',
      setting({ cpeBasis: 'GovernmentOnly', cpeExemptions: [exempt('2025-01-01', '2025-06-30', 'Military service'), exempt('2020-01-01', '2020-12-31', 'Old leave')] }),
      'Government hours only: only the 24 h government-related requirement applies; no 80 h total or yearly minimum. ' +
        'Prorated to 18 of 24 months (exempt 2025-01-01 to 2025-06-30 (Military service)): 24 h → 18 h; ' +
        'a month counts when, on its first day, the person does GAGAS work and is not exempt; ' +
        'targets are prorated by those months out of 24 and rounded up to whole hours.',
    ],
  ])('explains the basis: %s', (_, given, text) => {
    const result = cpeStanding([], 2026, after, given);
    expect(requirementBasisText(result.requirement, given)).toBe(text);
  });

  it.each([
    { name: 'left before today: the year is over at separation', separated: '2026-06-30', today: at('2026-12-18'), states: ['met', 'short'] },
    { name: 'leaving later this year: still in progress', separated: '2026-12-31', today: at('2026-12-18'), states: ['met', 'in progress'] },
    { name: 'leaving today: still in progress', separated: '2026-12-18', today: at('2026-12-18'), states: ['met', 'in progress'] },
    { name: 'left last year: this year asks for nothing', separated: '2025-12-31', today: at('2026-12-18'), states: ['met', 'not required'] },
  ])('year state of a separated person, $name', ({ separated, today, states }) => {
    const entries = [entry('2025-04-01', 24), entry('2026-02-01', 5)];
    const result = cpeStanding(entries, 2026, today, setting({ separationDate: day(separated) }));
    expect(result.window.map((year) => year.state)).toEqual(states);
    expect(perYearLine(result).map((part) => part.text).join('').includes('(in progress)')).toBe(states[1] === 'in progress');
  });

  it('says in the basis text where the separation date cut the window', () => {
    const given = setting({ gagasFrom: day('2025-07-01'), separationDate: day('2026-06-30') });
    const result = cpeStanding([], 2026, after, given);
    expect(requirementBasisText(result.requirement, given)).toBe(
      'Full requirement. Prorated to 12 of 24 months (GAGAS work from 2025-07-01; separated on 2026-06-30): 80 h → 40 h, 24 h → 12 h; ' +
        'a month counts when, on its first day, the person does GAGAS work and is not exempt; ' +
        'targets are prorated by those months out of 24 and rounded up to whole hours.',
    );
  });

  it.each([
    ['GAGAS work from after the window', setting({ gagasFrom: day('2027-03-01') }), 'No hours required: GAGAS work from 2027-03-01'],
    ['separated before the window', setting({ separationDate: day('2024-12-31') }), 'No hours required: separated on 2024-12-31'],
    ['exempt for the whole window', setting({ cpeExemptions: [exempt('2025-01-01', '2026-12-31', 'Leave')] }), 'No hours required: exempt 2025-01-01 to 2026-12-31 (Leave)'],
    ['hours owed', setting({ gagasFrom: day('2026-12-01') }), null],
    ['not subject, which says so in its own words', setting({ cpeBasis: 'NotSubject' }), null],
  ])('names why no hours are required: %s', (_, given, text) => {
    const result = cpeStanding([], 2026, after, given);
    expect(noHoursRequiredText(result.requirement, given)).toBe(text);
  });

  it('names a smaller or absent yearly minimum in the per-year line', () => {
    const result = cpeStanding([entry('2026-12-01', 3)], 2026, after, setting({ gagasFrom: day('2026-11-01') }));
    expect(perYearLine(result).map((part) => part.text).join('')).toBe('Each year: 2025: 0.0 h (no minimum) · 2026: 3.0 h of 7 h minimum — below 7');
  });
});
