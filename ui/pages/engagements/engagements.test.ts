// The engagement register's rules: the independence line read from records in
// a real database, and the form's choices and check.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import { categoryLabel, entityLine } from '../../kit/engagement-labels';
import { categoryHint, checkEngagementForm, newEngagementValues, yearChoices } from './engagement-form-values';
import { assessmentOf, independenceLine } from './independence-line';

useDevhost();
const client = createDatabaseClient();

describe('independence line', () => {
  it('reads the oldest assessment of the engagement, through every determination and status', async () => {
    const audit = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
    const other = await client.createEngagement({ title: 'Fleet', category: 'PerformanceAudit', year: 2026 });
    const line = async () => independenceLine(audit.category, assessmentOf(audit.id, await client.listIndependence()));

    expect(await line()).toEqual({ label: 'Not yet assessed', tone: 'amber' });
    // Another engagement's assessment is not this one's.
    await client.createIndependenceAssessment(other.id);
    expect(await line()).toEqual({ label: 'Not yet assessed', tone: 'amber' });

    const first = await client.createIndependenceAssessment(audit.id);
    expect(await line()).toEqual({ label: 'Draft', tone: 'muted' });
    // A later assessment never takes the first one's place.
    const second = await client.createIndependenceAssessment(audit.id);
    await client.updateIndependence(second.id, { determination: 'NotIndependent' });
    expect(await line()).toEqual({ label: 'Draft', tone: 'muted' });

    const cases = [
      ['Independent', { label: 'Independent', tone: 'green' }],
      ['IndependentWithSafeguards', { label: 'Independent with safeguards', tone: 'amber' }],
      ['NotIndependent', { label: 'Not independent \u2014 reassign or decline (GAGAS Ch. 3)', tone: 'red' }],
    ] as const;
    for (const [determination, expected] of cases) {
      await client.updateIndependence(first.id, { determination });
      expect(await line()).toEqual(expected);
    }
    await client.updateIndependence(first.id, { determination: null, status: 'Completed' });
    expect(await line()).toEqual({ label: 'Completed', tone: 'muted' });
  });

  it('is "Not required" for a non-GAGAS engagement, whatever was assessed', async () => {
    const review = await client.createEngagement({ title: 'Consulting', category: 'NonGagasEngagement', year: 2026 });
    const assessment = await client.createIndependenceAssessment(review.id);
    await client.updateIndependence(assessment.id, { determination: 'NotIndependent' });
    const found = assessmentOf(review.id, await client.listIndependence());
    expect(found?.id).toBe(assessment.id);
    expect(independenceLine(review.category, found)).toEqual({ label: 'Not required', tone: 'muted' });
    expect(independenceLine('SomethingElse', undefined)).toEqual({ label: 'Not required', tone: 'muted' });
  });
});

describe('labels', () => {
  it.each([
    ['PerformanceAudit', 'Performance audit'],
    ['FinancialAudit', 'Financial audit'],
    ['AttestationEngagement', 'Attestation engagement'],
    ['NonGagasEngagement', 'Non-GAGAS engagement'],
    ['Advisory', 'Advisory'],
  ])('%s reads "%s"', (category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });

  it('puts a dash where no entity is stored', () => {
    expect(entityLine({ entity: 'Parks & Recreation', category: 'FinancialAudit' })).toBe('Parks & Recreation \u00b7 Financial audit');
    expect(entityLine({ category: 'PerformanceAudit' })).toBe('\u2014 \u00b7 Performance audit');
  });
});

describe('engagement form', () => {
  it('offers next year down to nine years back, and a starting year outside them in its place', () => {
    expect(yearChoices(2026, 2026)).toEqual([2027, 2026, 2025, 2024, 2023, 2022, 2021, 2020, 2019, 2018, 2017]);
    expect(yearChoices(2026, 2029)).toEqual([2029, 2027, 2026, 2025, 2024, 2023, 2022, 2021, 2020, 2019, 2018, 2017]);
    expect(yearChoices(2026, 2010).at(-1)).toBe(2010);
  });

  it.each([
    ['PerformanceAudit', 'GAGAS engagement \u2014 a Ch. 3 independence assessment will be required.'],
    ['AttestationEngagement', 'GAGAS engagement \u2014 a Ch. 3 independence assessment will be required.'],
    ['NonGagasEngagement', 'Non-GAGAS engagement \u2014 no independence assessment required.'],
  ])('hints for %s', (category, hint) => {
    expect(categoryHint(category)).toBe(hint);
  });

  it('needs a title that is more than spaces', () => {
    const values = newEngagementValues(2026);
    expect(values).toEqual({ title: '', entity: '', category: 'PerformanceAudit', status: 'Planned', year: 2026 });
    expect(checkEngagementForm({ ...values, title: '   ' })).toBe('A title is required.');
    expect(checkEngagementForm({ ...values, title: ' Audit ' })).toBeNull();
  });
});
