import { test } from './fixtures';
import { EngagementsModel } from './models/engagements-model';
import { hostClient } from './models/staff-model';

test('shots', async ({ page, devhost, shell }) => {
  await page.setViewportSize({ width: 1100, height: 760 });
  const client = hostClient(devhost);
  const rows = [
    ['FY2026 Cash Handling Audit', 'Treasury', 'FinancialAudit', 'Active'],
    ['Fleet Fuel Card Controls', 'Public Works', 'PerformanceAudit', 'Planned'],
    ['Grant Compliance Attestation', 'Community Development', 'AttestationEngagement', 'Closed'],
    ['IT Governance Advisory', null, 'NonGagasEngagement', 'Cancelled'],
    ['Parks Concessions Revenue', 'Parks & Recreation', 'PerformanceAudit', 'Active'],
  ] as const;
  const made = [];
  for (const [title, entity, category, status] of rows) made.push(await client.createEngagement({ title, entity, category, status, year: 2026 }));
  const a = await client.createIndependenceAssessment(made[0]!.id);
  await client.updateIndependence(a.id, { determination: 'Independent', status: 'Completed' });
  const b = await client.createIndependenceAssessment(made[2]!.id);
  await client.updateIndependence(b.id, { determination: 'NotIndependent' });
  await client.createIndependenceAssessment(made[4]!.id);
  const register = new EngagementsModel(shell);
  for (const scheme of ['light', 'dark'] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await register.open();
    await register.card('Fleet Fuel Card Controls').getByRole('button', { name: 'Edit', exact: true }).click();
    await register.addButton.click();
    await page.screenshot({ path: `/tmp/shots/engagements-${scheme}.png`, fullPage: false });
  }
});
