// The year's views over the page's lists, built from records in a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import { useDevhost } from '../../tests/use-devhost';
import {
  affirmationRows,
  assessmentOf,
  assignableStaff,
  engagementsOfYear,
  loadIndependenceData,
  outstandingCount,
  teamOf,
  teamsByEngagement,
  withAssessment,
} from './independence-data';

useDevhost();
const client = createDatabaseClient();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

describe('the independence lists of one audit year', () => {
  it('affirmations, teams and assessments as the page shows them', async () => {
    const ann = await client.createStaff({ email: 'ann@county.gov', displayName: 'Ann Auditor', roles: ['CAE'] });
    const bob = await client.createStaff({ email: 'bob@county.gov', displayName: 'Bob Reviewer', roles: ['Staff'] });
    const cy = await client.createStaff({ email: 'cy@county.gov', displayName: 'Cy Former', roles: ['Staff'] });
    const dee = await client.createStaff({ email: 'dee@county.gov', displayName: 'Dee Newhire', roles: ['Staff'] });
    await client.updateStaff(cy.id, { separationDate: day('2026-01-31') });

    const payroll = await client.createEngagement({ title: 'Payroll', category: 'PerformanceAudit', year: 2026 });
    await client.createEngagement({ title: 'Fleet', category: 'FinancialAudit', year: 2025 });
    await client.assignEngagementStaff({ engagementId: payroll.id, staffId: cy.id });
    await client.assignEngagementStaff({ engagementId: payroll.id, staffId: ann.id, role: 'Lead' });
    const first = await client.createIndependenceAssessment(payroll.id);
    await client.createIndependenceAssessment(payroll.id);

    await client.recordIndependenceAffirmation({ staffId: ann.id, year: 2026, receivedOn: day('2026-01-15') });
    await client.recordIndependenceAffirmation({ staffId: bob.id, year: 2025, receivedOn: day('2025-01-20') });
    await client.recordIndependenceAffirmation({ staffId: cy.id, year: 2026, receivedOn: day('2026-01-10') });

    const data = await loadIndependenceData(client);

    expect(engagementsOfYear(data, 2026).map((engagement) => engagement.title)).toEqual(['Payroll']);
    // The first assessment recorded is the engagement's.
    expect(assessmentOf(data, payroll.id)?.id).toBe(first.id);

    // Everyone employed in some part of the year is listed: Cy, who left in January, with the affirmation recorded for 2026.
    const rows = affirmationRows(data, 2026);
    expect(rows.map((row) => [row.person.displayName, row.affirmation?.receivedOn ?? null])).toEqual([
      ['Ann Auditor', day('2026-01-15')],
      ['Bob Reviewer', null],
      ['Cy Former', day('2026-01-10')],
      ['Dee Newhire', null],
    ]);
    expect(outstandingCount(rows)).toEqual({ outstanding: 2, active: 4 });
    expect(outstandingCount(affirmationRows(data, 2025))).toEqual({ outstanding: 3, active: 4 });
    // Gone before 2027 began: not asked for that year.
    expect(affirmationRows(data, 2027).map((row) => row.person.displayName)).toEqual(['Ann Auditor', 'Bob Reviewer', 'Dee Newhire']);

    // A separated person stays on the team but is not offered again; neither is anyone already on it.
    const team = teamOf(data, payroll.id);
    expect(team.map((row) => row.staffId)).toEqual([cy.id, ann.id]);
    expect(assignableStaff(data.staff, team).map((person) => person.displayName)).toEqual(['Bob Reviewer', 'Dee Newhire']);
    expect(teamsByEngagement(data.teams).get(payroll.id)).toEqual(team);

    // A save's returned assessment replaces the loaded one; every other record stays the same object, so
    // only its engagement is drawn again.
    const saved = await client.updateIndependenceThreat(first.id, 'Bias', { isPresent: true, safeguards: 'Rotated' });
    const after = withAssessment(data, saved);
    expect(assessmentOf(after, payroll.id)).toBe(saved);
    expect(after.assessments.filter((assessment) => assessment !== saved)).toEqual(
      data.assessments.filter((assessment) => assessment.id !== first.id),
    );
    expect(after.assessments.find((assessment) => assessment.id !== first.id)).toBe(
      data.assessments.find((assessment) => assessment.id !== first.id),
    );
    expect([after.engagements, after.staff, after.teams, after.affirmations]).toEqual([data.engagements, data.staff, data.teams, data.affirmations]);
    expect(after.teams).toBe(data.teams);
  });
});

describe('outstanding counts', () => {
  it('no active staff: nothing outstanding', () => {
    expect(outstandingCount([])).toEqual({ outstanding: 0, active: 0 });
  });
});
