import { describe, expect, it } from 'vitest';
import { settingsFromRows } from '../../client/rules/settings-rules';
import { exportedText, identityChanged, updateCheckText } from './settings-rules';

describe('settings page rules', () => {
  const stored = { ...settingsFromRows([]), organizationName: 'Riverside Audit', organizationHead: 'Jo Park, CAE' };
  it.each([
    ['as stored', 'Riverside Audit', 'Jo Park, CAE', false],
    ['a trailing space', 'Riverside Audit ', 'Jo Park, CAE', true],
    ['another head', 'Riverside Audit', 'Sam Lee', true],
  ])('Save offered for %s: %s', (_name, organizationName, organizationHead, changed) => {
    expect(identityChanged({ organizationName, organizationHead }, stored)).toBe(changed);
  });

  it('compares with empty texts until the settings are read', () => {
    expect(identityChanged({ organizationName: '', organizationHead: '' }, null)).toBe(false);
    expect(identityChanged({ organizationName: 'x', organizationHead: '' }, null)).toBe(true);
  });

  it.each([
    [0, 'finding', 'Exported 0 finding rows to your Downloads.'],
    [1, 'CPE', 'Exported 1 CPE row to your Downloads.'],
    [31, 'register', 'Exported 31 register rows to your Downloads.'],
  ] as const)('%i %s rows', (count, kind, text) => {
    expect(exportedText(count, kind)).toBe(text);
  });

  it('says where the update check stands', () => {
    expect(updateCheckText(true)).toBe('On \u2014 the app will check at launch.');
    expect(updateCheckText(false)).toBe('Off \u2014 no online checks.');
  });
});
