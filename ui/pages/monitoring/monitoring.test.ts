// The inspection checklist as the form writes it and the card sums it up,
// through a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { qcReviewAreas } from '../../client/records/monitoring';
import { useDevhost } from '../../tests/use-devhost';
import {
  checkInspection,
  checkPeerReview,
  daysText,
  inspectionValues,
  peerReviewValues,
  qcSummary,
  qcSummaryLine,
  reviewAreasOf,
} from './monitoring-rules';

useDevhost();
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

describe('inspection checklist', () => {
  it('writes all ten areas in order; three concerns and one n/a sum up with their notes', async () => {
    const audit = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
    const values = inspectionValues(null, audit.id, '2026-05-20');
    values.inspectorName = 'Pat Quality';
    values.areas.planning = { result: 'Concern', note: ' Risk assessment not updated ' };
    values.areas.evidence = { result: 'Concern', note: '' };
    values.areas.reporting = { result: 'Concern', note: 'Late' };
    values.areas.eqcr = { result: 'NotApplicable', note: '' };
    // A note typed under a concern stays when the result changes afterwards.
    values.areas.review = { result: 'Satisfactory', note: 'typed while a concern' };
    const stored = await client.createInspection({
      auditId: audit.id,
      inspectionDate: day('2026-05-01'),
      inspectorName: 'Pat Quality',
      reviewAreas: reviewAreasOf(values),
    });
    expect(stored.reviewAreas.map((area) => area.key)).toEqual(qcReviewAreas.map((area) => area.key));
    expect(stored.reviewAreas.find((area) => area.key === 'review')?.note).toBe('typed while a concern');

    const summary = qcSummary(stored.reviewAreas)!;
    expect(qcSummaryLine(summary)).toBe('6 satisfactory \u00b7 3 concern \u00b7 1 n/a');
    expect(summary.concerns).toEqual([
      'Planning and risk assessment adequate and documented \u2014 Risk assessment not updated',
      'Findings supported by sufficient, appropriate evidence',
      'Report accurate, complete, and compliant with GAGAS \u2014 Late',
    ]);
  });

  it('shows an inspection from before the checklist as ten satisfactory areas, and sums none', async () => {
    const audit = await client.createEngagement({ title: 'Fleet', category: 'PerformanceAudit', year: 2025 });
    const old = await client.createInspection({ auditId: audit.id, inspectionDate: day('2024-02-01'), inspectorName: 'Lee' });
    expect(old.reviewAreas).toEqual([]);
    expect(qcSummary(old.reviewAreas)).toBeNull();
    const values = inspectionValues(old, '', '2026-05-20');
    expect(Object.values(values.areas).every((area) => area.result === 'Satisfactory' && area.note === '')).toBe(true);
    expect(reviewAreasOf(values)).toHaveLength(10);
  });

  it('names an area it does not know by its key, and only the concerns lead the sum when all are satisfactory', () => {
    const summary = qcSummary([
      { key: 'retired' as never, result: 'Concern', note: null },
      { key: 'planning', result: 'Satisfactory', note: null },
    ])!;
    expect(summary.concerns).toEqual(['retired']);
    expect(qcSummaryLine(qcSummary([{ key: 'planning', result: 'Satisfactory', note: null }])!)).toBe('1 satisfactory');
  });
});

describe('form checks', () => {
  it.each([
    [{ reviewingOrg: ' ' }, false, 'Name the organization that performed the review.'],
    [{ reviewDate: '' }, false, 'Enter the review date.'],
    [{}, true, 'Enter the review date.'],
    [{}, false, null],
  ])('peer review %j', (change, incomplete, message) => {
    expect(checkPeerReview({ ...peerReviewValues(null, '2026-05-20'), reviewingOrg: 'ALGA', ...change }, incomplete)).toBe(message);
  });

  it.each([
    [{ auditId: '' }, 'Choose the engagement that was inspected.'],
    [{ inspectionDate: '2026-02-30' }, 'Enter the inspection date.'],
    [{ inspectorName: '  ' }, 'Name the inspector.'],
    [{}, null],
  ])('inspection %j', (change, message) => {
    expect(checkInspection({ ...inspectionValues(null, 'eng_1', '2026-05-20'), inspectorName: 'Lee', ...change })).toBe(message);
  });

  it('says the days left or overdue, "days" for every count', () => {
    expect([daysText(0), daysText(1), daysText(-1), daysText(400)]).toEqual(['in 0 days', 'in 1 days', '1 days overdue', 'in 400 days']);
  });
});
