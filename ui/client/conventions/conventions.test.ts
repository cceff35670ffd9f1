import { afterEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { dayText, isPast, isValidDateText, parseDayText, todayDate, todayText } from './dates';
import { newId, randomUuid } from './ids';
import { readJsonColumn } from './json-column';
import { translateUnique } from './unique';
import { ValidationError, validateRecord } from './validation';

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('calendar dates', () => {
  it.each(['America/Los_Angeles', 'Pacific/Honolulu', 'UTC', 'Asia/Tokyo', 'Pacific/Kiritimati'])(
    'a day picked in %s is stored as UTC midnight of that day',
    (zone) => {
      process.env.TZ = zone;
      expect(parseDayText('2026-03-10')?.toISOString()).toBe('2026-03-10T00:00:00.000Z');
    },
  );

  it.each([
    // late evening west of UTC: the UTC date is already tomorrow
    { zone: 'America/Los_Angeles', now: '2026-03-11T05:30:00.000Z', today: '2026-03-10' },
    // early morning east of UTC: the UTC date is still yesterday
    { zone: 'Asia/Tokyo', now: '2026-03-10T20:00:00.000Z', today: '2026-03-11' },
    { zone: 'UTC', now: '2026-12-31T23:59:59.999Z', today: '2026-12-31' },
  ])('today is the local calendar date in $zone', ({ zone, now, today }) => {
    process.env.TZ = zone;
    vi.useFakeTimers({ now: new Date(now), toFake: ['Date'] });
    expect(todayText()).toBe(today);
    expect(todayDate().toISOString()).toBe(`${today}T00:00:00.000Z`);
  });

  it('today is not past, yesterday is', () => {
    const today = todayDate();
    expect(isPast(today)).toBe(false);
    expect(isPast(new Date(today.getTime() - 86_400_000))).toBe(true);
    expect(isPast(new Date(today.getTime() + 86_400_000))).toBe(false);
  });

  it.each([
    ['2026-03-10', true],
    ['2024-02-29', true],
    ['2026-02-29', false],
    ['2026-13-01', false],
    ['2026-04-31', false],
    ['', false],
    ['   ', false],
    ['not a date', false],
    ['2026-03-10T00:00:00.000Z', true],
  ])('isValidDateText(%j) is %s', (text, valid) => {
    expect(isValidDateText(text)).toBe(valid);
  });

  it('shows the stored day whatever the zone', () => {
    process.env.TZ = 'America/Los_Angeles';
    expect(dayText(new Date('2026-03-10T00:00:00.000Z'))).toBe('2026-03-10');
  });
});

describe('ids', () => {
  it('are a prefix and a random version-4 UUID', () => {
    const id = newId('stf');
    expect(id).toMatch(/^stf_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(Array.from({ length: 1000 }, randomUuid)).size).toBe(1000);
  });
});

describe('JSON columns', () => {
  it.each([null, undefined, ''])('%j reads as the default without a warning', (text) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(readJsonColumn(text, [], 'staff stf_1 roles_json')).toEqual([]);
    expect(warn).not.toHaveBeenCalled();
  });

  it('broken JSON reads as the default with one warning naming the row', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(readJsonColumn('{', [], 'staff stf_1 roles_json')).toEqual([]);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('corrupt JSON in staff stf_1 roles_json; showing a safe default for that row');
  });

  it('well-formed JSON of another shape is returned as it is', () => {
    expect(readJsonColumn('{"a":1}', [], 'ctx')).toEqual({ a: 1 });
  });
});

describe('unique-constraint translation', () => {
  it.each([
    'error returned from database: (code: 2067) UNIQUE constraint failed: independence_affirmation.staff_id',
    'unique constraint failed',
  ])('turns %j into the friendly message, keeping the cause', async (message) => {
    const original = new Error(message);
    const failure = await translateUnique(() => Promise.reject(original), 'already recorded').catch((e: Error) => e);
    expect(failure.message).toBe('already recorded');
    expect(failure.cause).toBe(original);
  });

  it('lets every other error through unchanged', async () => {
    const original = new Error('error returned from database: (code: 787) FOREIGN KEY constraint failed');
    await expect(translateUnique(() => Promise.reject(original), 'already recorded')).rejects.toBe(original);
  });
});

describe('record validation', () => {
  const schema = z.object({ id: z.string().min(1), minutes: z.number().int().min(1) });

  it('keeps only the named fields', () => {
    expect(validateRecord(schema, { id: 'a', minutes: 3, extra: true }, 'CPE event')).toEqual({ id: 'a', minutes: 3 });
  });

  it('names every failing field', () => {
    const failure = (() => {
      try {
        validateRecord(schema, { id: '', minutes: 0.5 }, 'CPE event');
      } catch (error) {
        return error as ValidationError;
      }
      throw new Error('expected a validation error');
    })();
    expect(failure).toBeInstanceOf(ValidationError);
    expect(failure.message).toMatch(/^invalid CPE event: /);
    expect(failure.problems.map((p) => p.split(':')[0])).toEqual(['id', 'minutes']);
  });
});
