import { describe, expect, it } from 'vitest';
import { discardQuestion, recordKindOf } from './unsaved-typing';

describe('the record a form is about, from its caption', () => {
  it.each([
    ['New finding', 'finding'],
    ['Edit finding F-001', 'finding'],
    ['Edit finding 2026-004', 'finding'],
    ['New staff member', 'staff member'],
    ['New CPE exemption', 'CPE exemption'],
    ['Record an inspection', 'inspection'],
    ['Record a peer review', 'peer review'],
    ['Record a deficiency', 'deficiency'],
    ['Add a 2026 plan activity', 'plan activity'],
    ['Record the affirmation of Ann Auditor', 'affirmation'],
    ['Record the statement of Dana Reyes 2', 'statement'],
    ['Edit quality objective', 'quality objective'],
    ['Record communication', 'communication'],
    ['', 'entry'],
  ])('%j names %j', (caption, kind) => {
    expect(recordKindOf(caption)).toBe(kind);
  });

  it('asks in the words of the record', () => {
    expect(discardQuestion(recordKindOf('New finding'))).toBe('Discard the finding you were writing?');
    expect(discardQuestion('CPE entry')).toBe('Discard the CPE entry you were writing?');
  });
});
