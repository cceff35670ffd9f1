import { describe, expect, it } from 'vitest';
import { avatarTone, initials, roleChoices, shownRole } from './people';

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
