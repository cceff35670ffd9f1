// Which engagement categories fall under GAGAS, and the finding framework that follows.
import { describe, expect, it } from 'vitest';
import { frameworkForCategory, isGagasCategory } from './engagements';

describe('GAGAS categories', () => {
  it.each([
    ['PerformanceAudit', true, 'GAGAS'],
    ['FinancialAudit', true, 'GAGAS'],
    ['AttestationEngagement', true, 'GAGAS'],
    ['NonGagasEngagement', false, 'IIA'],
    ['performanceaudit', false, 'IIA'],
    ['', false, 'IIA'],
  ])('%j is GAGAS: %s, framework %s', (category, gagas, framework) => {
    expect(isGagasCategory(category)).toBe(gagas);
    expect(frameworkForCategory(category)).toBe(framework);
  });
});
