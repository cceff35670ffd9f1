import { describe, expect, it } from 'vitest';
import type { CpeFormValues } from './form-checks';
import { checkCpeForm, checkExemptionForm, checkSeparationDate, checkStaffForm, enteredHours, gagasFromWarning } from './form-checks';

const HOURS = 'Enter hours between 0.25 and 24.';
const SEPARATION = 'Enter a valid separation date (or clear it).';

describe('staff form', () => {
  it.each([
    { name: 'Jordan Lee', email: 'jordan@example.gov', error: null },
    { name: '', email: 'jordan@example.gov', error: 'Name is required.' },
    { name: '   ', email: 'jordan@example.gov', error: 'Name is required.' },
    { name: 'Jordan Lee', email: '', error: 'Email is required.' },
    { name: 'Jordan Lee', email: ' \t', error: 'Email is required.' },
    // Checked in field order: the name's failure is the one shown.
    { name: '', email: '', error: 'Name is required.' },
    // No format check on the address.
    { name: 'Jordan Lee', email: 'not an address', error: null },
  ])('name "$name", email "$email" → $error', ({ name, email, error }) => {
    expect(checkStaffForm({ name, role: 'Staff', email, cpeBasis: 'Full', gagasFrom: '' })).toBe(error);
  });

  const GAGAS_FROM = 'Enter a valid GAGAS work start date (or leave it empty).';
  it.each([
    { gagasFrom: '', incomplete: false, error: null },
    { gagasFrom: '2026-01-01', incomplete: false, error: null },
    { gagasFrom: '2026-02-30', incomplete: false, error: GAGAS_FROM },
    { gagasFrom: '1949-12-31', incomplete: false, error: GAGAS_FROM },
    // A half-typed date reads empty; it must not pass as "since before any window".
    { gagasFrom: '', incomplete: true, error: GAGAS_FROM },
  ])('GAGAS work from "$gagasFrom" (incomplete: $incomplete) → $error', ({ gagasFrom, incomplete, error }) => {
    const values = { name: 'Jordan Lee', role: 'Staff', email: 'j@example.gov', cpeBasis: 'Full' as const };
    expect(checkStaffForm({ ...values, gagasFrom, gagasFromIncomplete: incomplete })).toBe(error);
  });
});

describe('GAGAS work from after today', () => {
  const today = new Date('2026-12-18T00:00:00.000Z');
  const values = { name: 'Jordan Lee', role: 'Staff', email: 'j@example.gov', cpeBasis: 'Full' as const };
  it.each([
    { gagasFrom: '', incomplete: false, asked: false },
    { gagasFrom: '2026-12-18', incomplete: false, asked: false },
    { gagasFrom: '2027-03-01', incomplete: false, asked: true },
    { gagasFrom: '2027-03-01', incomplete: true, asked: false },
  ])('"$gagasFrom" (incomplete: $incomplete) asked about: $asked', ({ gagasFrom, incomplete, asked }) => {
    const warning = gagasFromWarning({ ...values, gagasFrom, gagasFromIncomplete: incomplete }, today);
    if (asked) expect(warning).toMatch(/^“GAGAS work from” is .*2027, after today\. Correct it, or press “Save anyway” to keep it\.$/);
    else expect(warning).toBeNull();
  });
});

describe('exemption form', () => {
  it.each([
    { from: '2025-10-01', to: '2026-03-31', reason: 'Military service', error: null },
    { from: '2025-10-01', to: '2025-10-01', reason: 'Illness', error: null },
    { from: '', to: '2026-03-31', reason: 'Illness', error: 'Enter a valid start date.' },
    { from: '2025-10-01', to: '2025-02-30', reason: 'Illness', error: 'Enter a valid end date.' },
    { from: '2025-10-01', to: '2025-09-30', reason: 'Illness', error: 'The end date must not be before the start date.' },
    { from: '2025-10-01', to: '2026-03-31', reason: '  ', error: 'Reason is required.' },
  ])('$from to $to, "$reason" → $error', (values) => {
    expect(checkExemptionForm(values)).toBe(values.error);
  });
});

describe('CPE form', () => {
  const valid: CpeFormValues = {
    date: '2026-03-10',
    hours: '8',
    category: 'Government',
    topic: 'GAGAS Update',
    provider: '',
    notes: '',
  };

  it.each([
    { change: {}, error: null },
    { change: { hours: '0.25' }, error: null },
    { change: { hours: '24' }, error: null },
    { change: { hours: String(20 / 60) }, error: null },
    { change: { hours: '0.2' }, error: HOURS },
    { change: { hours: '24.5' }, error: HOURS },
    { change: { hours: '' }, error: HOURS },
    { change: { hours: '-1' }, error: HOURS },
    { change: { hours: '1,5' }, error: HOURS },
    { change: { topic: '' }, error: 'Topic is required.' },
    { change: { topic: '  ' }, error: 'Topic is required.' },
    { change: { date: '' }, error: 'Enter a valid date.' },
    { change: { date: '2026-02-30' }, error: 'Enter a valid date.' },
    { change: { date: '10/03/2026' }, error: 'Enter a valid date.' },
    // Topic first, then hours, then date.
    { change: { topic: '', hours: '99', date: '' }, error: 'Topic is required.' },
    { change: { hours: '99', date: '' }, error: HOURS },
  ])('$change → $error', ({ change, error }) => {
    expect(checkCpeForm({ ...valid, ...change })).toBe(error);
  });

  it('reads hours as typed, an empty field as 0', () => {
    expect(enteredHours(' 1.5 ')).toBe(1.5);
    expect(enteredHours('')).toBe(0);
  });
});

describe('separation date', () => {
  const stored = new Date('2025-06-30T00:00:00.000Z');

  it.each([
    { text: '2025-06-30', stored, incomplete: false, result: { action: 'none' } },
    { text: '', stored: null, incomplete: false, result: { action: 'none' } },
    { text: '', stored, incomplete: false, result: { action: 'store', date: null } },
    { text: '2026-01-15', stored: null, incomplete: false, result: { action: 'store', date: new Date('2026-01-15T00:00:00.000Z') } },
    { text: '1950-01-01', stored, incomplete: false, result: { action: 'store', date: new Date('1950-01-01T00:00:00.000Z') } },
    { text: '1949-12-31', stored: null, incomplete: false, result: { action: 'refuse', error: SEPARATION } },
    { text: '2025-02-29', stored: null, incomplete: false, result: { action: 'refuse', error: SEPARATION } },
    { text: 'soon', stored: null, incomplete: false, result: { action: 'refuse', error: SEPARATION } },
    // A half-typed date reads as empty text; it must not end a stored separation.
    { text: '', stored, incomplete: true, result: { action: 'refuse', error: SEPARATION } },
  ])('"$text" over $stored (incomplete: $incomplete)', ({ text, stored: before, incomplete, result }) => {
    expect(checkSeparationDate(text, before, incomplete)).toEqual(result);
  });
});
