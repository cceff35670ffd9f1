// The register's rules: the rating grid, the seeding report, and the count of
// missing starter objectives read from a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import type { RiskLevel } from '../../client/conventions/value-sets';
import { useDevhost } from '../../tests/use-devhost';
import { groupByComponent } from '../../kit/sqm-groups';
import { missingObjectiveCount, riskRating, seedSuccessText } from './risk-rules';

useDevhost();
const client = createDatabaseClient();

describe('risk rating', () => {
  // Likelihood, impact, rating: the whole grid.
  it.each<[RiskLevel, RiskLevel, RiskLevel]>([
    ['Low', 'Low', 'Low'],
    ['Low', 'Medium', 'Low'],
    ['Low', 'High', 'Medium'],
    ['Medium', 'Low', 'Low'],
    ['Medium', 'Medium', 'Medium'],
    ['Medium', 'High', 'High'],
    ['High', 'Low', 'Medium'],
    ['High', 'Medium', 'High'],
    ['High', 'High', 'High'],
  ])('%s likelihood × %s impact is %s', (likelihood, impact, rating) => {
    expect(riskRating(likelihood, impact)).toBe(rating);
  });
});

describe('seeding report', () => {
  it.each([
    [30, 0, 'Added 30 GAGAS objectives.'],
    [1, 29, 'Added 1 GAGAS objective (29 already present).'],
    [2, 28, 'Added 2 GAGAS objectives (28 already present).'],
    [0, 30, 'Added 0 GAGAS objectives (30 already present).'],
  ])('%i added, %i skipped', (added, skipped, text) => {
    expect(seedSuccessText(added, skipped)).toBe(text);
  });
});

describe('missing starter objectives', () => {
  it('counts the pack rows whose code is not in the register; own objectives and edits do not count', async () => {
    expect(missingObjectiveCount(await client.listQualityObjectives())).toBe(30);
    await client.createQualityObjective({ component: 'Resources', text: 'Our own objective' });
    expect(missingObjectiveCount(await client.listQualityObjectives())).toBe(30);

    await client.seedQmgStarterPack();
    const seeded = await client.listQualityObjectives();
    expect(missingObjectiveCount(seeded)).toBe(0);

    const byCode = (code: string) => seeded.find((objective) => objective.code === code)!;
    // An edited starter objective keeps its code and stays present.
    await client.updateQualityObjective(byCode('GOV-1').id, { text: 'Reworded', component: 'Resources' });
    await client.deleteQualityObjective(byCode('ENG-4').id);
    await client.deleteQualityObjective(byCode('RAP-2').id);
    expect(missingObjectiveCount(await client.listQualityObjectives())).toBe(2);
  });

  it('groups by component in component order, each group in list order', async () => {
    const groups = groupByComponent(await client.listQualityObjectives());
    expect(groups.map((group) => group.component.key)).toEqual([
      'RiskAssessmentProcess',
      'GovernanceLeadership',
      'EthicsIndependence',
      'AcceptanceContinuance',
      'EngagementPerformance',
      'Resources',
      'InformationCommunication',
      'MonitoringRemediation',
    ]);
    const resources = groups.find((group) => group.component.key === 'Resources')!;
    // The own objective came first; the moved starter objective sits in its new group by sort order.
    expect(resources.rows.map((row) => row.code)).toEqual([null, 'GOV-1', 'RES-1', 'RES-2', 'RES-3', 'RES-4']);
    expect(groupByComponent([])).toEqual([]);
  });
});
