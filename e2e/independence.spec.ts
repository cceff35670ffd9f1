import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import type { Page, Route } from '@playwright/test';
import type { RunningDevhost } from '../ui/tests/devhost';
import { hostCommands } from '../ui/client/host-commands';
import { expect, storeSetting, test } from './fixtures';
import { IndependenceModel } from './models/independence-model';
import { day, hostClient, storedRows } from './host-records';

// Local noon on a fixed day: audit year 2026.
const TODAY = new Date('2026-05-20T12:00:00');
const PAYROLL = 'Payroll Controls Review';

interface Seeded {
  staff: Record<string, string>;
  engagements: Record<string, string>;
}

/** Ann and Bob active, Cy separated; Payroll (GAGAS, 2026) with Cy on its team, a non-GAGAS survey, and Fleet in 2025. */
async function seed(devhost: RunningDevhost): Promise<Seeded> {
  const client = hostClient(devhost);
  const staff: Record<string, string> = {};
  for (const name of ['Ann Auditor', 'Bob Reviewer', 'Cy Former']) {
    const first = name.split(' ')[0]!.toLowerCase();
    staff[name] = (await client.createStaff({ displayName: name, email: `${first}@county.gov`, roles: ['Staff'] })).id;
  }
  await client.updateStaff(staff['Cy Former']!, { separationDate: day('2026-02-28') });
  const engagements: Record<string, string> = {};
  engagements[PAYROLL] = (
    await client.createEngagement({ title: PAYROLL, entity: 'Finance Department', category: 'PerformanceAudit', year: 2026 })
  ).id;
  engagements['Vendor Survey'] = (
    await client.createEngagement({ title: 'Vendor Survey', category: 'NonGagasEngagement', year: 2026 })
  ).id;
  engagements['Fleet Audit'] = (await client.createEngagement({ title: 'Fleet Audit', category: 'FinancialAudit', year: 2025 })).id;
  await client.assignEngagementStaff({ engagementId: engagements[PAYROLL]!, staffId: staff['Cy Former']!, role: 'Staff auditor' });
  return { staff, engagements };
}

interface AssessmentRow {
  status: string;
  determination: string | null;
  performed_at: string | null;
  threats_json: string;
}

async function storedAssessment(devhost: RunningDevhost, engagementId: string) {
  const [row] = await storedRows<AssessmentRow>(
    devhost,
    'SELECT status, determination, performed_at, threats_json FROM independence_assessment WHERE audit_id = $1',
    [engagementId],
  );
  return row && { ...row, threats: JSON.parse(row.threats_json) as Record<string, { isPresent: boolean; safeguards: string | null }> };
}

/** Holds the host commands whose query matches until `release` is called; the rest pass. */
async function holdCommands(page: Page, matches: (query: string) => boolean) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let markSeen!: () => void;
  const seen = new Promise<void>((resolve) => (markSeen = resolve));
  await page.route('**/ipc', async (route: Route) => {
    const body = route.request().postDataJSON() as { args?: { query?: string } } | null;
    if (!matches(body?.args?.query ?? '')) return route.continue();
    markSeen();
    await released;
    return route.continue();
  });
  return { seen, release };
}

function pdfText(pdf: Buffer, name: string): string {
  const file = test.info().outputPath(`${name}.pdf`);
  writeFileSync(file, pdf);
  execFileSync('pdftoppm', ['-png', '-r', '60', file, test.info().outputPath(name)]);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('assessments', () => {
  test('start, mark threats, complete when ready, reopen keeping the performed date', async ({ devhost, shell }) => {
    const { engagements } = await seed(devhost);
    const view = new IndependenceModel(shell);
    await view.open();
    await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Independence & Objectivity');
    await expect(view.main.locator('.orv-page')).toHaveCSS('max-width', '800px');

    await expect(view.engagement('Vendor Survey')).toContainText(
      'Independence assessment not required \u2014 non-GAGAS engagement.',
    );
    await expect(view.engagement('Vendor Survey').getByRole('region')).toHaveCount(0);
    const payroll = view.engagement(PAYROLL);
    await expect(payroll).toContainText('Finance Department \u00b7 Performance audit');
    await expect(payroll.getByText('Not yet assessed.', { exact: true })).toBeVisible();
    await payroll.getByRole('button', { name: '+ Start assessment' }).click();

    const editor = view.editor(PAYROLL);
    await expect(editor.getByText('Editing \u2014 Draft')).toBeVisible();
    await expect(editor.getByRole('listitem')).toHaveCount(7);
    await expect(view.markCompleted(PAYROLL)).toBeDisabled();
    await expect(view.markCompleted(PAYROLL)).toHaveCSS('opacity', '0.5');
    await expect(editor).toContainText('To complete: select a determination.');

    await view.toggle(PAYROLL, 'Bias', 'Present').click();
    await expect(view.toggle(PAYROLL, 'Bias', 'Present')).toHaveAttribute('aria-pressed', 'true');
    await expect(view.toggle(PAYROLL, 'Bias', 'Present')).toHaveCSS('background-color', 'rgb(141, 97, 0)');
    await expect(view.toggle(PAYROLL, 'Bias', 'None')).toHaveCSS('background-color', 'rgb(255, 255, 255)');
    await expect(view.toggle(PAYROLL, 'Structural', 'None')).toHaveCSS('background-color', 'rgb(91, 107, 128)');
    await expect(editor).toContainText(
      'To complete: document safeguards for every present threat and select a determination.',
    );
    await expect.poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats.Bias).toEqual({
      isPresent: true,
      safeguards: null,
    });

    await view.determination(PAYROLL).selectOption({ label: 'Independent with safeguards' });
    await expect(editor).toContainText('To complete: document safeguards for every present threat.');
    // Blanks do not document a threat.
    await view.safeguards(PAYROLL, 'Bias').fill('   ');
    await view.safeguards(PAYROLL, 'Bias').blur();
    await expect(view.markCompleted(PAYROLL)).toBeDisabled();
    await view.safeguards(PAYROLL, 'Bias').fill('Lead rotated off; second-partner review');
    await view.safeguards(PAYROLL, 'Bias').blur();
    await expect(editor.getByText(/^To complete/)).toHaveCount(0);

    await view.determination(PAYROLL).selectOption({ label: 'Not independent' });
    await expect(editor.getByRole('note')).toHaveText(
      'GAGAS Ch. 3: the organization is not independent for this engagement \u2014 it must be reassigned or declined. ' +
        'Do not begin fieldwork under this determination.',
    );
    await view.determination(PAYROLL).selectOption({ label: 'Independent with safeguards' });
    await expect(editor.getByRole('note')).toHaveCount(0);
    await editor.getByLabel('Notes').fill('  Lead has a sibling in payroll.  ');
    await editor.getByLabel('Notes').blur();

    await view.markCompleted(PAYROLL).click();
    await expect(editor.getByText('Completed assessments are read-only until reopened.')).toBeVisible();
    await expect(view.toggle(PAYROLL, 'Structural', 'Present')).toBeDisabled();
    await expect(view.determination(PAYROLL)).toBeDisabled();
    await expect(view.safeguards(PAYROLL, 'Bias')).toHaveAttribute('readonly', '');
    let stored = await storedAssessment(devhost, engagements[PAYROLL]!);
    expect(stored).toMatchObject({
      status: 'Completed',
      determination: 'IndependentWithSafeguards',
      performed_at: '2026-05-20T00:00:00.000Z',
    });
    expect(stored?.threats.Bias).toEqual({ isPresent: true, safeguards: 'Lead rotated off; second-partner review' });

    await view.editorLink(PAYROLL, 'Done').click();
    await expect(payroll.getByText('Completed on May 20, 2026', { exact: true })).toBeVisible();
    await expect(payroll.locator(':scope > .orv-card-head .orv-card-tools')).toHaveText('Independent with safeguards');
    await expect(payroll).toContainText('Threats identified \u2014 safeguards required and documented below.');
    await expect(payroll.getByRole('list', { name: 'Threats' }).getByRole('listitem')).toHaveText([
      'NoneSelf-Interest',
      'NoneSelf-Review',
      'PresentBiasSafeguard Lead rotated off; second-partner review',
      'NoneFamiliarity',
      'NoneUndue Influence',
      'NoneManagement Participation',
      'NoneStructural',
    ]);
    await expect(payroll.locator('.indep-summary-notes')).toHaveText('Notes Lead has a sibling in payroll.');

    // Reopened a month later: editable again, the first completion's date kept.
    await payroll.getByRole('button', { name: 'Edit assessment' }).click();
    await view.editorLink(PAYROLL, 'Reopen to reassess').click();
    await expect(editor.getByText('Editing \u2014 Reassessed')).toBeVisible();
    await expect(view.toggle(PAYROLL, 'Structural', 'Present')).toBeEnabled();
    stored = await storedAssessment(devhost, engagements[PAYROLL]!);
    expect(stored).toMatchObject({ status: 'Reassessed', performed_at: '2026-05-20T00:00:00.000Z' });
    await view.page.clock.setFixedTime(new Date('2026-06-24T12:00:00'));
    await view.markCompleted(PAYROLL).click();
    await expect(editor.getByText('Completed assessments are read-only until reopened.')).toBeVisible();
    stored = await storedAssessment(devhost, engagements[PAYROLL]!);
    expect(stored).toMatchObject({ status: 'Completed', performed_at: '2026-05-20T00:00:00.000Z' });
  });

  test('a Present or None click redraws its own engagement from what the save returned, reading nothing else', async ({
    devhost,
    page,
    shell,
  }) => {
    const { engagements } = await seed(devhost);
    await hostClient(devhost).createIndependenceAssessment(engagements[PAYROLL]!);
    const view = new IndependenceModel(shell);
    await view.open();
    await view.engagement(PAYROLL).getByRole('button', { name: 'Edit assessment' }).click();
    const reads: string[] = [];
    page.on('request', (request) => {
      const body = request.url().endsWith('/ipc') ? (request.postDataJSON() as { cmd?: string; args?: { query?: string } }) : null;
      if (body?.cmd === hostCommands.select) reads.push(body.args?.query ?? '');
    });
    for (const choice of ['Present', 'None'] as const) {
      await view.toggle(PAYROLL, 'Bias', choice).click();
      await expect(view.toggle(PAYROLL, 'Bias', choice)).toHaveAttribute('aria-pressed', 'true');
      await expect(view.editorLink(PAYROLL, 'Done')).toBeEnabled();
      await expect.poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats.Bias?.isPresent).toBe(
        choice === 'Present',
      );
    }
    // The write reads back its own assessment; the page's other lists are not read again.
    expect(reads.filter((query) => /\bFROM (staff|engagement|engagement_staff|independence_affirmation|app_setting)\b/.test(query))).toEqual([]);
    // The summary and its pill come from the returned record too.
    await view.toggle(PAYROLL, 'Bias', 'Present').click();
    await view.determination(PAYROLL).selectOption({ label: 'Not independent' });
    await view.editorLink(PAYROLL, 'Done').click();
    await expect(view.engagement(PAYROLL).locator('.orv-badge').first()).toHaveText('Not independent');
  });

  test('"None" clears stored safeguards; "Present" brings back only what is still typed', async ({ devhost, shell }) => {
    const { engagements } = await seed(devhost);
    const client = hostClient(devhost);
    const assessment = await client.createIndependenceAssessment(engagements[PAYROLL]!);
    await client.updateIndependenceThreat(assessment.id, 'Familiarity', { isPresent: true, safeguards: 'Cooling-off year' });
    const view = new IndependenceModel(shell);
    await view.open();

    await view.engagement(PAYROLL).getByRole('button', { name: 'Edit assessment' }).click();
    await expect(view.safeguards(PAYROLL, 'Familiarity')).toHaveValue('Cooling-off year');
    await view.toggle(PAYROLL, 'Familiarity', 'None').click();
    await expect(view.safeguards(PAYROLL, 'Familiarity')).toHaveCount(0);
    await expect
      .poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats.Familiarity)
      .toEqual({ isPresent: false, safeguards: null });

    // Still typed in the open editor: "Present" stores it again.
    await view.toggle(PAYROLL, 'Familiarity', 'Present').click();
    await expect(view.safeguards(PAYROLL, 'Familiarity')).toHaveValue('Cooling-off year');
    await expect
      .poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats.Familiarity)
      .toEqual({ isPresent: true, safeguards: 'Cooling-off year' });

    // A fresh editor holds only what is stored.
    await view.toggle(PAYROLL, 'Familiarity', 'None').click();
    await expect(view.toggle(PAYROLL, 'Familiarity', 'None')).toHaveAttribute('aria-pressed', 'true');
    await expect(view.editorLink(PAYROLL, 'Done')).toBeEnabled();
    await view.editorLink(PAYROLL, 'Done').click();
    await view.engagement(PAYROLL).getByRole('button', { name: 'Edit assessment' }).click();
    await view.toggle(PAYROLL, 'Familiarity', 'Present').click();
    await expect(view.safeguards(PAYROLL, 'Familiarity')).toHaveValue('');
    await expect
      .poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats.Familiarity)
      .toEqual({ isPresent: true, safeguards: null });
  });

  test('saves reach the database in the order they were made', async ({ devhost, page, shell }) => {
    const { engagements } = await seed(devhost);
    const client = hostClient(devhost);
    const assessment = await client.createIndependenceAssessment(engagements[PAYROLL]!);
    await client.updateIndependenceThreat(assessment.id, 'SelfReview', { isPresent: true });
    await client.updateIndependence(assessment.id, { determination: 'IndependentWithSafeguards' });
    const view = new IndependenceModel(shell);
    await view.open();
    await view.engagement(PAYROLL).getByRole('button', { name: 'Edit assessment' }).click();

    // The safeguards' write is held until after the click: a status written
    // before it would be undone, as a threat change reopens a completed assessment.
    const held = await holdCommands(page, (query) => query.startsWith('UPDATE independence_assessment SET threats_json'));
    await view.safeguards(PAYROLL, 'Self-Review').fill('Prior-year work reviewed by another team');
    await view.markCompleted(PAYROLL).click();
    await held.seen;
    held.release();
    await expect(view.editor(PAYROLL).getByText('Completed assessments are read-only until reopened.')).toBeVisible();
    const stored = await storedAssessment(devhost, engagements[PAYROLL]!);
    expect(stored?.status).toBe('Completed');
    expect(stored?.threats.SelfReview).toEqual({ isPresent: true, safeguards: 'Prior-year work reviewed by another team' });

    // Typing then a toggle of another threat: both stored.
    await view.editorLink(PAYROLL, 'Reopen to reassess').click();
    await expect(view.toggle(PAYROLL, 'Bias', 'Present')).toBeEnabled();
    await view.safeguards(PAYROLL, 'Self-Review').fill('Reviewed by the CAE');
    await view.toggle(PAYROLL, 'Bias', 'Present').click();
    await expect
      .poll(async () => (await storedAssessment(devhost, engagements[PAYROLL]!))?.threats)
      .toMatchObject({
        SelfReview: { isPresent: true, safeguards: 'Reviewed by the CAE' },
        Bias: { isPresent: true, safeguards: null },
      });

    // Notes still being typed when "Done" is pressed are saved before the editor closes.
    await view.editor(PAYROLL).getByLabel('Notes').fill('Reviewed with the CAE');
    await view.editorLink(PAYROLL, 'Done').click();
    await expect(view.editor(PAYROLL)).toHaveCount(0);
    await expect(view.engagement(PAYROLL).locator('.indep-summary-notes')).toHaveText('Notes Reviewed with the CAE');
  });

  test('a failed save shows its message in the editor and the next success clears it', async ({ devhost, page, shell }) => {
    const { engagements } = await seed(devhost);
    await hostClient(devhost).createIndependenceAssessment(engagements[PAYROLL]!);
    const view = new IndependenceModel(shell);
    await view.open();
    await view.engagement(PAYROLL).getByRole('button', { name: 'Edit assessment' }).click();
    await page.route('**/ipc', async (route) => {
      const query = (route.request().postDataJSON() as { args?: { query?: string } } | null)?.args?.query ?? '';
      if (!query.startsWith('UPDATE independence_assessment')) return route.continue();
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ error: 'database is locked' }) });
    });
    await view.toggle(PAYROLL, 'Bias', 'Present').click();
    await expect(view.editor(PAYROLL).getByRole('alert')).toHaveText('Save failed: database is locked');
    // What is shown is what is stored.
    await expect(view.toggle(PAYROLL, 'Bias', 'None')).toHaveAttribute('aria-pressed', 'true');
    await page.unroute('**/ipc');
    await view.toggle(PAYROLL, 'Bias', 'Present').click();
    await expect(view.editor(PAYROLL).getByRole('alert')).toHaveCount(0);
    await expect(view.toggle(PAYROLL, 'Bias', 'Present')).toHaveAttribute('aria-pressed', 'true');
  });
});

test('records that cannot be read are not shown as missing', async ({ devhost, page, shell }) => {
  await seed(devhost);
  await page.route('**/ipc', async (route) => {
    const query = (route.request().postDataJSON() as { args?: { query?: string } } | null)?.args?.query ?? '';
    if (!query.includes('FROM engagement ')) return route.continue();
    return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ error: 'disk I/O error' }) });
  });
  const view = new IndependenceModel(shell);
  await view.open();
  await expect(view.main.getByRole('alert')).toHaveText(/^Couldn’t read the independence data — your records are intact\./);
  await expect(view.main.getByText(/^No active staff|^No engagements for/)).toHaveCount(0);
  await expect(view.affirmations).toHaveCount(0);
});

test.describe('affirmations', () => {
  test('record, refuse a duplicate or a missing date, remove', async ({ devhost, shell }) => {
    const { staff } = await seed(devhost);
    const view = new IndependenceModel(shell);
    await view.open();
    await expect(view.affirmations).toContainText(
      'Each staff member affirms independence in writing once a year; record the date the signed form came in. ' +
        'The paper stays in your files \u2014 reviewers sample these.',
    );
    // Cy, who left in February, worked part of 2026 and is listed for it too.
    await expect(view.affirmationNames).toHaveText(['Ann Auditor', 'Bob Reviewer', 'Cy Former']);
    await expect(view.affirmations.getByText('3 of 3 still outstanding for 2026.')).toBeVisible();

    await view.affirmationRow('Ann Auditor').getByRole('button', { name: '+ Record' }).click();
    await expect(view.affirmationRow('Ann Auditor').getByRole('button', { name: '+ Record' })).toHaveCount(0);
    await expect(view.affirmationForm.getByLabel('Date received')).toHaveValue('05/20/2026');
    await expect(view.affirmationForm.getByLabel('Note (optional)')).toHaveAttribute(
      'placeholder',
      'e.g., signed form in personnel file',
    );
    await view.fillRecordForm(view.affirmationForm, { date: '', note: 'x' });
    await expect(view.affirmationsError).toHaveText('Couldn\u2019t record the affirmation: enter a date');
    expect(await storedRows(devhost, 'SELECT id FROM independence_affirmation')).toEqual([]);

    await view.fillRecordForm(view.affirmationForm, { date: '2026-03-02', note: '  in personnel file  ' });
    await expect(view.affirmationForm).toHaveCount(0);
    await expect(view.affirmationsError).toHaveCount(0);
    await expect(view.affirmationRow('Ann Auditor')).toContainText('Received Mar 2, 2026');
    await expect(view.affirmationRow('Ann Auditor').locator('.indep-row-note')).toHaveText('in personnel file');
    await expect(view.affirmations.getByText('2 of 3 still outstanding for 2026.')).toBeVisible();
    expect(await storedRows(devhost, 'SELECT staff_id, year, received_on, note FROM independence_affirmation')).toEqual([
      { staff_id: staff['Ann Auditor'], year: 2026, received_on: '2026-03-02T00:00:00.000Z', note: 'in personnel file' },
    ]);

    // Recorded elsewhere while the form was open: refused with the client's message.
    await view.affirmationRow('Bob Reviewer').getByRole('button', { name: '+ Record' }).click();
    // The date stays as chosen; the note starts empty.
    await expect(view.affirmationForm.getByLabel('Date received')).toHaveValue('03/02/2026');
    await expect(view.affirmationForm.getByLabel('Note (optional)')).toHaveValue('');
    await hostClient(devhost).recordIndependenceAffirmation({
      staffId: staff['Bob Reviewer']!,
      year: 2026,
      receivedOn: day('2026-04-01'),
    });
    await view.fillRecordForm(view.affirmationForm, {});
    await expect(view.affirmationsError).toHaveText(
      'Couldn\u2019t record the affirmation: an affirmation for 2026 is already recorded for this staff member',
    );
    await expect(view.affirmationForm).toBeVisible();
    expect(await storedRows(devhost, 'SELECT id FROM independence_affirmation')).toHaveLength(2);

    await view.removeAffirmation('Ann Auditor');
    await expect(view.affirmationRow('Ann Auditor')).toContainText('Outstanding');
    expect(await storedRows(devhost, 'SELECT staff_id FROM independence_affirmation')).toEqual([
      { staff_id: staff['Bob Reviewer'] },
    ]);
  });

  test('an audit year without engagements still shows the affirmations card', async ({ devhost, shell }) => {
    await seed(devhost);
    const view = new IndependenceModel(shell);
    await view.open();
    await shell.auditYear.selectOption('2027');
    await expect(view.affirmations).toHaveAccessibleName('Annual independence affirmations \u2014 2027');
    await expect(view.affirmationNames).toHaveText(['Ann Auditor', 'Bob Reviewer']);
    await expect(view.noEngagements).toHaveText(
      'No engagements for 2027 \u2014 add one on the Engagements screen, then assess its independence here.',
    );
    // The year's engagements, from what is already loaded.
    await shell.auditYear.selectOption('2025');
    await expect(view.engagement('Fleet Audit')).toBeVisible();
    await expect(view.engagement(PAYROLL)).toHaveCount(0);
  });

  test('without active staff the card says so', async ({ shell }) => {
    const view = new IndependenceModel(shell);
    await view.open();
    await expect(view.affirmations).toContainText('No active staff \u2014 add your team on the Staff & CPE screen first.');
    await expect(view.affirmations.getByText(/still outstanding/)).toHaveCount(0);
  });
});

test.describe('teams', () => {
  test('assign, record a statement, refuse a missing date, remove; separated people stay but are not offered', async ({
    devhost,
    shell,
  }) => {
    const { staff, engagements } = await seed(devhost);
    const view = new IndependenceModel(shell);
    await view.open();
    const team = view.team(PAYROLL);
    await expect(view.teamRow(PAYROLL, 'Cy Former')).toContainText('Staff auditor');
    await expect(view.teamRow(PAYROLL, 'Cy Former')).toContainText('Outstanding');
    // Separated, still on the team: marked as the packet marks people who have left.
    await expect(view.teamRow(PAYROLL, 'Cy Former').locator('.orv-badge', { hasText: 'Former staff' })).toBeVisible();

    await team.getByRole('button', { name: '+ Assign staff' }).click();
    const form = view.assignForm(PAYROLL);
    await expect(team.getByRole('button', { name: '+ Assign staff' })).toHaveCount(0);
    await expect(form.getByLabel('Staff member').locator('option')).toHaveText([
      '\u2014 select \u2014',
      'Ann Auditor',
      'Bob Reviewer',
    ]);
    await form.getByRole('button', { name: 'Add' }).click();
    await expect(team.getByRole('alert')).toHaveText('Pick a staff member to assign.');
    await form.getByLabel('Staff member').selectOption({ label: 'Ann Auditor' });
    await form.getByLabel('Role (optional)').fill('  Lead  ');
    await form.getByRole('button', { name: 'Add' }).click();
    await expect(form).toHaveCount(0);
    await expect(team.getByRole('alert')).toHaveCount(0);
    // Rows keep assignment order, but the page's clock is pinned to May while the seeding ran at the real time.
    await expect(team.locator('.indep-row-name')).toHaveCount(2);
    await expect(view.teamRow(PAYROLL, 'Ann Auditor').locator('.indep-row-role')).toHaveText('Lead');
    await expect(view.teamRow(PAYROLL, 'Ann Auditor')).not.toContainText('Former staff');

    // Bob assigned elsewhere while the form was open.
    await team.getByRole('button', { name: '+ Assign staff' }).click();
    await form.getByLabel('Staff member').selectOption({ label: 'Bob Reviewer' });
    await hostClient(devhost).assignEngagementStaff({ engagementId: engagements[PAYROLL]!, staffId: staff['Bob Reviewer']! });
    await form.getByRole('button', { name: 'Add' }).click();
    await expect(team.getByRole('alert')).toHaveText('Couldn\u2019t assign: this person is already assigned to this engagement');
    await form.getByRole('button', { name: 'Cancel' }).click();
    await expect(form).toHaveCount(0);

    await view.teamRow(PAYROLL, 'Ann Auditor').getByRole('button', { name: '+ Record statement' }).click();
    const statement = view.statementForm(PAYROLL);
    await expect(statement.getByLabel('Date signed')).toHaveValue('05/20/2026');
    await view.fillRecordForm(statement, { date: '' });
    await expect(team.getByRole('alert')).toHaveText('Couldn\u2019t record the statement: enter a date');
    const signed = () =>
      storedRows<{ signed_on: string | null; note: string | null }>(
        devhost,
        'SELECT signed_on, note FROM engagement_staff WHERE staff_id = $1',
        [staff['Ann Auditor']],
      );
    expect(await signed()).toEqual([{ signed_on: null, note: null }]);
    await view.fillRecordForm(statement, { date: '2026-04-01', note: ' in engagement file ' });
    await expect(statement).toHaveCount(0);
    await expect(view.teamRow(PAYROLL, 'Ann Auditor')).toContainText('Statement signed Apr 1, 2026');
    await expect(view.teamRow(PAYROLL, 'Ann Auditor').locator('.indep-row-note')).toHaveText('in engagement file');
    expect(await signed()).toEqual([{ signed_on: '2026-04-01T00:00:00.000Z', note: 'in engagement file' }]);
    // Reloaded after the write: Bob is on the team, and with every active person on it there is no one to assign.
    await expect(view.teamRow(PAYROLL, 'Bob Reviewer')).toBeVisible();
    await expect(team.getByRole('button', { name: '+ Assign staff' })).toHaveCount(0);

    const cy = view.teamRow(PAYROLL, 'Cy Former');
    await cy.getByRole('button', { name: 'Remove', exact: true }).click();
    await cy.getByRole('button', { name: 'Remove from team?' }).click();
    await expect(team.locator('.indep-row-name')).toHaveText(['Ann Auditor', 'Bob Reviewer']);
  });
});

test('a date after today is asked about once, then saved as given, in both record forms', async ({ devhost, page, shell }) => {
  const { staff } = await seed(devhost);
  const view = new IndependenceModel(shell);
  await view.open();
  const cases = [
    {
      open: () => view.affirmationRow('Ann Auditor').getByRole('button', { name: '+ Record' }).click(),
      form: view.affirmationForm,
      label: 'Date received',
      stored: () => storedRows(devhost, 'SELECT received_on AS day FROM independence_affirmation WHERE staff_id = $1', [staff['Ann Auditor']]),
      shown: () => view.affirmationRow('Ann Auditor'),
      after: 'Received Jun 30, 2026',
    },
    {
      open: () => view.teamRow(PAYROLL, 'Cy Former').getByRole('button', { name: '+ Record statement' }).click(),
      form: view.statementForm(PAYROLL),
      label: 'Date signed',
      stored: () => storedRows(devhost, 'SELECT signed_on AS day FROM engagement_staff WHERE staff_id = $1 AND signed_on IS NOT NULL', [staff['Cy Former']]),
      shown: () => view.teamRow(PAYROLL, 'Cy Former'),
      after: 'Statement signed Jun 30, 2026',
    },
  ];
  for (const { open, form, label, stored, shown, after } of cases) {
    await open();
    await view.fillRecordForm(form, { date: '2026-06-29' });
    const warning = form.getByRole('alert');
    // Cy left in February: a statement of theirs dated after that is named too.
    const left = label === 'Date signed' ? 'Cy Former left on Feb 28, 2026; this statement is dated after that. ' : '';
    await expect(warning).toHaveText(`${left}\u201c${label}\u201d is Jun 29, 2026, after today. Correct it, or press \u201cSave anyway\u201d to keep it.`);
    await expect(warning).toHaveCSS('color', 'rgb(141, 97, 0)');
    await page.screenshot({ path: test.info().outputPath(`future-${label}.png`) });
    expect(await stored()).toEqual([]);
    // Another date after today is asked about afresh.
    await form.locator('.orv-date-input').fill('2026-06-30');
    await expect(warning).toHaveCount(0);
    await view.fillRecordForm(form, {});
    await expect(warning).toContainText('Jun 30, 2026');
    await form.getByRole('button', { name: 'Save anyway', exact: true }).click();
    await expect(form).toHaveCount(0);
    await expect(shown()).toContainText(after);
    expect(await stored()).toEqual([{ day: '2026-06-30T00:00:00.000Z' }]);
  }
});

test('a statement dated after its member left is asked about, even when not after today', async ({ devhost, shell }) => {
  const { staff } = await seed(devhost);
  const view = new IndependenceModel(shell);
  await view.open();
  const form = view.statementForm(PAYROLL);
  await view.teamRow(PAYROLL, 'Cy Former').getByRole('button', { name: '+ Record statement' }).click();
  await view.fillRecordForm(form, { date: '2026-03-02' });
  await expect(form.getByRole('alert')).toHaveText(
    'Cy Former left on Feb 28, 2026; this statement is dated after that. Correct it, or press \u201cSave anyway\u201d to keep it.',
  );
  const stored = () => storedRows(devhost, 'SELECT signed_on AS day FROM engagement_staff WHERE staff_id = $1 AND signed_on IS NOT NULL', [staff['Cy Former']]);
  expect(await stored()).toEqual([]);
  // On the day they left there is nothing to ask.
  await form.locator('.orv-date-input').fill('2026-02-28');
  await expect(form.getByRole('alert')).toHaveCount(0);
  await view.fillRecordForm(form, {});
  await expect(form).toHaveCount(0);
  expect(await stored()).toEqual([{ day: '2026-02-28T00:00:00.000Z' }]);
});

test('a year lists everyone employed in it: a leaver’s affirmation stays visible, a later starter is not asked', async ({ devhost, page, shell }) => {
  const { staff } = await seed(devhost);
  const client = hostClient(devhost);
  await client.recordIndependenceAffirmation({ staffId: staff['Cy Former']!, year: 2025, receivedOn: day('2025-01-12') });
  const dee = await client.createStaff({ displayName: 'Dee Newhire', email: 'dee@county.gov', roles: ['Staff'], gagasFrom: day('2026-04-01') });
  const view = new IndependenceModel(shell);
  await view.open();
  await shell.auditYear.selectOption('2025');
  const names = page.getByRole('list', { name: 'Affirmations' }).locator('.indep-row-name');
  await expect(names).toHaveText(['Ann Auditor', 'Bob Reviewer', 'Cy Former']);
  await expect(view.affirmationRow('Cy Former')).toContainText('Received Jan 12, 2025');
  await expect(view.affirmationRow('Cy Former')).toContainText('Former staff');
  await expect(page.getByText('2 of 3 still outstanding for 2025.')).toBeVisible();
  // Cy's affirmation can be removed there, as anyone's.
  await view.affirmationRow('Cy Former').getByRole('button', { name: 'Remove', exact: true }).click();
  await view.affirmationRow('Cy Former').getByRole('button', { name: 'Remove this record?' }).click();
  await expect(view.affirmationRow('Cy Former')).toContainText('Outstanding');
  expect(dee.id).toBeTruthy();
});

test.describe('blank forms', () => {
  test('a shown blank statement prints alone', async ({ devhost, page, shell }) => {
    await seed(devhost);
    await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
    const view = new IndependenceModel(shell);
    await view.open();
    await view.team(PAYROLL).getByRole('button', { name: 'Print a blank statement' }).click();
    await expect(view.team(PAYROLL).getByRole('button', { name: 'Hide blank statement' })).toBeVisible();
    await expect(view.blankStatement.getByRole('heading')).toHaveText(`Independence Statement \u2014 ${PAYROLL}`);
    await expect(view.blankStatement).toContainText('Harlow County Office of the Auditor \u00b7 Finance Department');

    await page.evaluate(() => {
      (window as unknown as { printed: number }).printed = 0;
      window.print = () => ((window as unknown as { printed: number }).printed += 1);
    });
    await view.blankStatement.getByRole('button', { name: 'Print / Save as PDF' }).click();
    // The print starts a frame later, once the window has the document's title.
    await expect.poll(() => page.evaluate(() => (window as unknown as { printed: number }).printed)).toBe(1);

    const text = pdfText(await page.pdf({ format: 'Letter' }), 'statement');
    const flat = text.replace(/\s+/g, ' ');
    for (const wanted of [
      `Independence Statement \u2014 ${PAYROLL}`,
      'Harlow County Office of the Auditor \u00b7 Finance Department',
      'I affirm that I am independent',
      'Exceptions or matters disclosed (write \u201cnone\u201d if none):',
      'Name (printed)',
      'Signature',
      'Date',
    ]) {
      expect(flat).toContain(wanted);
    }
    for (const unwanted of ['Staff & CPE', 'Brellwick', 'Annual independence affirmations', 'Print / Save as PDF', 'Hide blank']) {
      expect(flat).not.toContain(unwanted);
    }
  });

  test('the blank affirmation form prints alone, named for the organisation', async ({ devhost, page, shell }) => {
    await seed(devhost);
    const view = new IndependenceModel(shell);
    await view.open();
    // Showing one blank form puts away the other, so paper never gets two.
    await view.team(PAYROLL).getByRole('button', { name: 'Print a blank statement' }).click();
    await expect(view.blankStatement).toBeVisible();
    await view.affirmations.getByRole('button', { name: 'Print a blank affirmation form' }).click();
    await expect(view.blankStatement).toHaveCount(0);
    await expect(view.team(PAYROLL).getByRole('button', { name: 'Print a blank statement' })).toBeVisible();
    await expect(view.blankAffirmation.getByRole('heading')).toHaveText('Annual Statement of Independence \u2014 2026');
    await expect(view.blankAffirmation).toContainText('Audit organization');
    const flat = pdfText(await page.pdf({ format: 'Letter' }), 'affirmation').replace(/\s+/g, ' ');
    for (const wanted of ['Annual Statement of Independence \u2014 2026', 'Audit organization', 'Name (printed)', 'Signature', 'Date']) {
      expect(flat).toContain(wanted);
    }
    for (const unwanted of ['Staff & CPE', 'Brellwick', PAYROLL, 'Print / Save as PDF']) {
      expect(flat).not.toContain(unwanted);
    }
    await view.affirmations.getByRole('button', { name: 'Hide blank form' }).click();
    await expect(view.blankAffirmation).toHaveCount(0);
  });
});

test.describe('appearance', () => {
  test('a realistic year in both themes fits the column', async ({ devhost, page, shell }) => {
    const { staff, engagements } = await seed(devhost);
    const client = hostClient(devhost);
    await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
    await client.recordIndependenceAffirmation({ staffId: staff['Ann Auditor']!, year: 2026, receivedOn: day('2026-01-12'), note: 'Signed form in personnel file' });
    const assessment = await client.createIndependenceAssessment(engagements[PAYROLL]!);
    await client.updateIndependenceThreat(assessment.id, 'Familiarity', { isPresent: true, safeguards: 'Lead auditor rotated; a second reviewer signs off the work papers.' });
    await client.updateIndependenceThreat(assessment.id, 'SelfReview', { isPresent: true });
    await client.updateIndependence(assessment.id, { determination: 'IndependentWithSafeguards', notes: 'Discussed with the CAE on 12 May.' });
    const ann = await client.assignEngagementStaff({ engagementId: engagements[PAYROLL]!, staffId: staff['Ann Auditor']!, role: 'Lead' });
    await client.updateEngagementStaff(ann.id, { signedOn: day('2026-02-03'), note: 'Statement in the engagement file' });
    const harbor = await client.createEngagement({ title: 'Harbor Grants', entity: 'Port Authority', category: 'AttestationEngagement', year: 2026 });
    await client.createIndependenceAssessment(harbor.id);

    const view = new IndependenceModel(shell);
    await page.setViewportSize({ width: 1100, height: 1900 });
    await view.open();
    await view.affirmationRow('Bob Reviewer').getByRole('button', { name: '+ Record' }).click();
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await expect(shell.root).toHaveAttribute('data-theme', scheme);
      await page.screenshot({ path: test.info().outputPath(`page-${scheme}.png`), fullPage: true });
    }
    await view.engagement('Harbor Grants').getByRole('button', { name: 'Edit assessment' }).click();
    await view.toggle('Harbor Grants', 'Bias', 'Present').click();
    await view.determination('Harbor Grants').selectOption({ label: 'Not independent' });
    await view.team(PAYROLL).getByRole('button', { name: 'Print a blank statement' }).click();
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await view.editor('Harbor Grants').scrollIntoViewIfNeeded();
      await page.screenshot({ path: test.info().outputPath(`editor-${scheme}.png`), fullPage: true });
    }
    // Nothing pushes the page wider than its column.
    const overflow = await page.locator('.indep-page').evaluate((column) => column.scrollWidth - column.clientWidth);
    expect(overflow).toBe(0);
  });
});
