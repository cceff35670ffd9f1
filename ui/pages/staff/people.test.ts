import { describe, expect, it } from 'vitest';
import { avatarTone, deletePersonConfirmText, initials, roleChoices, shownRole } from './people';

describe('initials', () => {
  it.each([
    ['Jordan Lee', 'JL'],
    ['jordan lee', 'JL'],
    ['Mary Ann de Vries', 'MA'],
    ['  Priya   Natarajan  ', 'PN'],
    ['Cher', 'C'],
    ['Ana-Lucía Ortiz', 'AO'],
    ['Émile Zola', 'ÉZ'],
    ['\u{1D4D0}lpha Beta', '\u{1D4D0}B'],
    ['', ''],
  ])('%s → %s', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});

describe('shown role', () => {
  it.each([
    [['CAE'], 'CAE'],
    [['Senior', 'CAE'], 'Senior'],
    [[], 'Staff'],
    [['Auditor-in-charge'], 'Auditor-in-charge'],
  ])('%j → %s', (roles, expected) => {
    expect(shownRole(roles)).toBe(expected);
  });
});

describe('role choices', () => {
  it('offers the four roles in order', () => {
    expect(roleChoices('Staff')).toEqual(['CAE', 'Manager', 'Senior', 'Staff']);
  });

  it('keeps a stored role outside the four, so the drop-down shows what a save writes', () => {
    expect(roleChoices('Auditor-in-charge')).toEqual(['CAE', 'Manager', 'Senior', 'Staff', 'Auditor-in-charge']);
  });
});

describe('avatar colour', () => {
  it.each([
    ['CAE', 'lead'],
    ['Manager', 'senior'],
    ['Senior', 'senior'],
    ['Staff', 'other'],
    ['cae', 'other'],
  ])('%s → %s', (role, tone) => {
    expect(avatarTone(role)).toBe(tone);
  });
});

describe('the armed delete names what goes with the person', () => {
  it.each([
    [0, 0, 0, 'Delete + CPE history? Nothing else is recorded for them.'],
    [1, 0, 0, 'Delete + CPE history? This deletes 1 CPE entry.'],
    [3, 1, 0, 'Delete + CPE history? This deletes 3 CPE entries and 1 affirmation.'],
    [0, 2, 1, 'Delete + CPE history? This deletes 2 affirmations and 1 engagement statement.'],
    [12, 1, 4, 'Delete + CPE history? This deletes 12 CPE entries, 1 affirmation and 4 engagement statements.'],
  ])('%i entries, %i affirmations, %i statements', (entries, affirmations, statements, expected) => {
    expect(deletePersonConfirmText(entries, affirmations, statements)).toBe(expected);
  });

  it.each([
    [2, 1, 0, 1, 'Delete + CPE history? This deletes 2 CPE entries, 1 affirmation and 1 attachment.'],
    [1, 0, 1, 3, 'Delete + CPE history? This deletes 1 CPE entry, 1 engagement statement and 3 attachments.'],
  ])('%i entries, %i affirmations, %i statements and %i attached files', (entries, affirmations, statements, files, expected) => {
    expect(deletePersonConfirmText(entries, affirmations, statements, files)).toBe(expected);
  });
});
