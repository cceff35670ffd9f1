// A form opened by a button, and a form's message, are where the user can see
// them in a 1100 x 700 window, even when the page puts them below the fold.
import { expect, test } from './fixtures';
import { day, hostClient } from './host-records';
import { CommitteeModel } from './models/committee-model';
import { FindingsModel } from './models/findings-model';
import { StaffModel } from './models/staff-model';

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
});

test('"+ Record communication" below a long log scrolls to its form and focuses the date', async ({ devhost, shell }) => {
  const client = hostClient(devhost);
  await client.createCommitteeMember({ name: 'Dana Whitfield', role: 'Chair' });
  for (let month = 1; month <= 12; month++) {
    await client.createCommitteeComm({ commDate: day(`2025-${String(month).padStart(2, '0')}-15`), type: 'Audit plan', subject: `Briefing ${month}` });
  }
  const committee = new CommitteeModel(shell);
  await shell.open();
  await shell.goTo('Audit Committee');
  await committee.log.getByRole('button', { name: '+ Record communication' }).click();
  const form = committee.form('Record communication');
  await expect(form.getByLabel('Date', { exact: true })).toBeFocused();
  await expect(form.getByRole('button', { name: 'Save', exact: true })).toBeInViewport();
});

test('"+ Log CPE" under a dozen staff cards scrolls to its form', async ({ devhost, shell }) => {
  const client = hostClient(devhost);
  for (let person = 1; person <= 12; person++) {
    await client.createStaff({ displayName: `Auditor ${String(person).padStart(2, '0')}`, email: `a${person}@county.gov`, roles: ['Staff'] });
  }
  const staff = new StaffModel(shell);
  await shell.open();
  await shell.goTo('Staff & CPE');
  await staff.card('Auditor 12').click();
  await staff.detailAction('+ Log CPE').click();
  await expect(staff.cpeForm.getByLabel('Date')).toBeFocused();
  await expect(staff.cpeForm.getByRole('button', { name: /^(Save|Log)/ }).last()).toBeInViewport();
});

test('a refused finding\u2019s message is brought into view', async ({ devhost, shell }) => {
  await hostClient(devhost).createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  const findings = new FindingsModel(shell);
  await findings.open();
  await findings.addButton.click();
  await findings.main.evaluate((main) => main.scrollTo(0, 0));
  await findings.addForm.getByRole('button', { name: /^Save|^Add/ }).last().evaluate((button: HTMLButtonElement) => button.click());
  await expect(findings.addForm.getByRole('alert')).toBeInViewport();
});

test('after an edit the focus goes back to that card\u2019s "Edit", not the first card\u2019s', async ({ devhost, page, shell }) => {
  const client = hostClient(devhost);
  const engagement = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  for (const title of ['Deposits late', 'Receipts unsigned', 'Drawer unlocked']) {
    await client.createFinding({ engagementId: engagement.id, title, severity: 'Medium', identifiedAt: day('2026-03-01') });
  }
  const findings = new FindingsModel(shell);
  await findings.open();
  const last = findings.cards.last();
  const lastId = (await last.locator('.finding-short-id').textContent())!;
  await findings.edit(lastId, { title: 'Drawer left unlocked' });
  await expect(findings.card(lastId).getByRole('button', { name: 'Edit', exact: true })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(findings.editForm).toBeVisible();
});
