import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import type { RunningDevhost } from '../ui/tests/devhost';
import { hostCommands } from '../ui/client/host-commands';
import { expect, storeSetting, test } from './fixtures';
import { answerCommands } from './host-replies';
import { EvaluationModel } from './models/evaluation-model';
import { changeStoredRows, hostClient, storedRows } from './host-records';

// Local noon on a fixed day: audit year 2026.
const TODAY = new Date('2026-03-10T12:00:00');
const EXCEPT_FOR_STATEMENT =
  'Except for the matters described in the identified deficiencies, the system of quality management provides ' +
  'reasonable assurance that the objectives of the system are being achieved.';

/** One objective with a risk and a response, and a second objective of its own component. */
async function seedRegister(devhost: RunningDevhost) {
  const client = hostClient(devhost);
  const people = await client.createQualityObjective({ component: 'Resources', text: 'Staff have the competence the work needs.' });
  const risk = await client.createQualityRisk({
    objectiveId: people.id,
    description: 'CPE hours lapse unnoticed.',
    likelihood: 'Medium',
    impact: 'High',
  });
  await client.createQualityResponse({ riskId: risk.id, description: 'Quarterly CPE standing review.' });
  const review = await client.createQualityObjective({ component: 'EngagementPerformance', text: 'Work papers are reviewed before issue.' });
  return { client, people, risk, review };
}

/** A signed FY2026 with one open deficiency, through the app's own client. */
async function seedSigned(devhost: RunningDevhost, basis = 'Two inspections and the peer review.') {
  const client = hostClient(devhost);
  const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
  await client.createQualityDeficiency({
    evaluationId: evaluation.id,
    component: 'EngagementPerformance',
    severity: 'Deficiency',
    description: 'Supervisory review undocumented on one engagement.',
  });
  await client.signQualityEvaluation(evaluation.id, {
    conclusion: 'AchievesExceptFor',
    conclusionBasis: basis,
    signedByName: 'Dana Reyes',
    signedByTitle: 'Chief Auditor',
  });
  return evaluation;
}

function pdfText(pdf: Buffer, name: string): string {
  const file = test.info().outputPath(`${name}.pdf`);
  writeFileSync(file, pdf);
  execFileSync('pdftoppm', ['-png', '-r', '60', file, test.info().outputPath(name)]);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

const pdfPages = (text: string): number => text.split('\f').filter((sheet) => sheet.trim() !== '').length;

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('an evaluation from start to signing', () => {
  test('start, record deficiencies, sign; afterwards only remediation moves', async ({ devhost, page, shell }) => {
    await seedRegister(devhost);
    await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
    await storeSetting(devhost, 'organizationHead', 'Dana Reyes');
    const view = new EvaluationModel(shell);
    await view.open();
    await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Annual Evaluation');
    await expect(view.main.locator('.orv-page')).toHaveCSS('max-width', '820px');
    await expect(view.emptyCard).toContainText('No annual evaluation yet');

    await view.emptyCard.getByRole('button', { name: 'Start evaluation for FY2026' }).click();
    await expect(view.row('FY2026')).toHaveAttribute('aria-pressed', 'true');
    await expect(view.row('FY2026')).toContainText('Draft');
    await expect(view.deficiencies).toContainText(
      'No deficiencies recorded \u2014 the SQM is concluded to operate without exception.',
    );

    // A description is the one required text; the form keeps what was typed.
    await view.addDeficiency({ description: '   ', rootCause: 'Kept' });
    await expect(view.deficiencyForm.getByRole('alert')).toHaveText('Describe the deficiency.');
    await expect(view.deficiencyForm.getByRole('textbox', { name: 'Root cause' })).toHaveValue('Kept');
    await view.deficiencyForm.getByRole('button', { name: 'Cancel' }).click();

    await view.addDeficiency({
      component: 'Resources',
      severity: 'Severe deficiency',
      description: 'Two auditors fell short of 80 CPE hours.',
      rootCause: 'No one tracked hours between cycles.',
      action: 'Quarterly CPE standing review.',
    });
    await expect(view.deficiencyForm).toHaveCount(0);
    await view.addDeficiency({ description: 'Engagement letter unsigned.' });
    await view.addDeficiency({ component: 'Resources', description: 'Recorded by mistake.' });

    const listing = view.deficiencies;
    await expect(listing.locator('.eval-group-label')).toHaveText(['Governance & leadership', 'Resources']);
    await view
      .listed(listing)
      .filter({ hasText: 'Recorded by mistake.' })
      .getByRole('button', { name: 'Remove' })
      .click();
    await expect(view.listed(listing)).toHaveCount(2);
    const severe = view.listed(listing).filter({ hasText: 'Two auditors' });
    await expect(severe.locator('.eval-severity')).toHaveText('Severe deficiency');
    await expect(severe.locator('.eval-severity')).toHaveCSS('color', 'rgb(179, 53, 40)');
    await expect(severe).toContainText('Root cause: No one tracked hours between cycles.');
    await expect(severe).toContainText('Corrective action: Quarterly CPE standing review.');
    await expect(severe).toContainText('Remediation open');

    // The button waits for the box; the basis is checked before the name.
    await expect(view.signButton).toBeDisabled();
    await expect(view.signing.getByRole('textbox', { name: 'Signed by' })).toHaveValue('Dana Reyes');
    await expect(view.signing.getByRole('textbox', { name: 'Title' })).toHaveValue('Audit organization head');
    await view.fillSigning({ conclusion: 'Reasonable assurance except for', name: '' });
    await view.understood.check();
    await view.signButton.click();
    await expect(view.signing.getByRole('alert')).toHaveText('A written basis for the conclusion is required.');
    await view.fillSigning({ basis: 'Inspection of three engagements; CPE review.' });
    await view.signButton.click();
    await expect(view.signing.getByRole('alert')).toHaveText('Enter the name of the person signing.');
    await view.fillSigning({ name: '  Dana Reyes ', title: 'Chief Auditor' });
    await view.signButton.click();

    await expect(view.main.getByText('Signed March 10, 2026 \u2014 locked. Use Print to save the QC report as a PDF.')).toBeVisible();
    await expect(view.row('FY2026')).toContainText('SignedReasonable assurance except for');
    // Nothing of the draft's editing is left.
    for (const gone of [view.deleteDraft, view.signing, view.deficiencies, view.main.getByRole('button', { name: 'Remove' })]) {
      await expect(gone).toHaveCount(0);
    }
    await expect(view.report.locator('.eval-report-conclusion')).toHaveText(
      `Reasonable assurance except for. ${EXCEPT_FOR_STATEMENT}`,
    );
    await expect(view.report).toContainText('Harlow County Office of the Auditor \u00b7 Period: FY2026');
    await expect(view.report).toContainText('Basis: Inspection of three engagements; CPE review.');
    await expect(view.report.locator('.eval-signer')).toHaveText('Dana Reyes');
    await expect(view.report.locator('.eval-signer-line')).toHaveText('Chief Auditor \u00b7 March 10, 2026');

    // The data layer holds the lock too.
    const [evaluation] = await hostClient(devhost).listQualityEvaluations();
    await expect(
      hostClient(devhost).createQualityDeficiency({ evaluationId: evaluation!.id, component: 'Resources', severity: 'Deficiency', description: 'x' }),
    ).rejects.toThrow('cannot add deficiencies to a signed evaluation');
    await expect(hostClient(devhost).deleteQualityEvaluation(evaluation!.id)).rejects.toThrow('signed evaluations cannot be deleted');

    // Remediation: stamps today, reopens, and a second marking stamps its own day.
    const tracked = view.trackingRow('Two auditors');
    // Recorded order here, unlike the report's grouping by component.
    await expect(view.tracking.locator('.eval-tracking-text')).toHaveText([
      'Resources: Two auditors fell short of 80 CPE hours.',
      'Governance & leadership: Engagement letter unsigned.',
    ]);
    await expect(view.report.locator('.eval-group-label').first()).toHaveText('Governance & leadership');
    await expect(tracked.locator('.orv-badge')).toHaveText('Open');
    await tracked.getByRole('button', { name: 'Mark remediated' }).click();
    await expect(tracked.locator('.orv-badge')).toHaveText('Remediated March 10, 2026');
    await expect(view.listed(view.report).filter({ hasText: 'Two auditors' })).toContainText('Remediated March 10, 2026');
    await tracked.getByRole('button', { name: 'Reopen' }).click();
    await expect(tracked.locator('.orv-badge')).toHaveText('Open');
    await expect(view.listed(view.report).filter({ hasText: 'Two auditors' })).toContainText('Remediation open');
    await page.clock.setFixedTime(new Date('2026-03-14T12:00:00'));
    await tracked.getByRole('button', { name: 'Mark remediated' }).click();
    await expect(tracked.locator('.orv-badge')).toHaveText('Remediated March 14, 2026');

    // The signature itself never moved.
    const [row] = await storedRows<{ signed_at: string; conclusion: string; signed_by_name: string }>(
      devhost,
      'SELECT signed_at, conclusion, signed_by_name FROM quality_evaluation',
    );
    expect(row).toEqual({ signed_at: '2026-03-10T00:00:00.000Z', conclusion: 'AchievesExceptFor', signed_by_name: 'Dana Reyes' });
  });

  test('a draft without deficiencies signs with the no-deficiency line in its report', async ({ devhost, shell }) => {
    const view = new EvaluationModel(shell);
    await view.open();
    await view.emptyCard.getByRole('button', { name: 'Start evaluation for FY2026' }).click();
    await view.fillSigning({ basis: 'Clean inspections.', name: 'Sam Ortiz' });
    await view.understood.check();
    // A double click signs once and reports no refusal of the second.
    await view.signButton.dblclick();
    await expect(view.main.getByText(/^Signing failed/)).toHaveCount(0);
    await expect(view.report.locator('.eval-report-conclusion')).toHaveText(
      'Provides reasonable assurance. The system of quality management provides reasonable assurance that the objectives of the system are being achieved.',
    );
    await expect(view.report).toContainText('No deficiencies recorded \u2014 the SQM is concluded to operate without exception.');
    await expect(view.report).toContainText('Your organization \u00b7 Period: FY2026');
    await expect(view.report).toContainText('No quality objectives recorded.');
    await expect(view.tracking).toHaveCount(0);
    expect(await storedRows(devhost, 'SELECT status FROM quality_evaluation')).toEqual([{ status: 'Signed' }]);
  });
});

test.describe('the frozen register', () => {
  test('a register changed after signing leaves the appendix as it was signed', async ({ devhost, shell }) => {
    const { client, people, risk, review } = await seedRegister(devhost);
    await seedSigned(devhost);
    await client.updateQualityRisk(risk.id, { description: 'Changed after signing.' });
    await client.deleteQualityObjective(review.id);
    await client.createQualityObjective({ component: 'Resources', text: 'Added after signing.' });
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();

    const appendix = view.report.getByRole('region', { name: 'Appendix' });
    await expect(appendix.getByRole('heading')).toHaveText(/^Appendix \u2014 System of Quality Management register \(as of signing, \w+ \d+, \d{4}\)$/);
    await expect(appendix.locator('.eval-group-label')).toHaveText(['Engagement performance', 'Resources']);
    await expect(appendix).toContainText('Work papers are reviewed before issue.');
    await expect(appendix).toContainText('Risk: CPE hours lapse unnoticed.');
    await expect(appendix).toContainText('Response: Quarterly CPE standing review.');
    await expect(appendix).not.toContainText('Changed after signing.');
    await expect(appendix).not.toContainText('Added after signing.');
    // Likelihood and impact stay off the report.
    await expect(appendix).not.toContainText('Medium');
    expect(people.code).toBeNull();
  });

  test('an evaluation signed before snapshots were kept shows the live register, without the as-of note', async ({ devhost, shell }) => {
    const { client, risk } = await seedRegister(devhost);
    const evaluation = await seedSigned(devhost);
    await devhost.invoke(hostCommands.execute, {
      db: 'sqlite:tarnwick.db',
      query: 'UPDATE quality_evaluation SET register_snapshot_json = NULL WHERE id = $1',
      values: [evaluation.id],
    });
    await client.updateQualityRisk(risk.id, { description: 'Changed after signing.' });
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    const appendix = view.report.getByRole('region', { name: 'Appendix' });
    await expect(appendix.getByRole('heading')).toHaveText('Appendix \u2014 System of Quality Management register');
    await expect(appendix).toContainText('Risk: Changed after signing.');
  });
});

test.describe('list and failures', () => {
  test('a second evaluation for the same year is refused until the header year moves', async ({ devhost, shell }) => {
    const signed = await seedSigned(devhost);
    // Seeded at the machine's time; older than the page's pinned day, so the list order is known.
    await devhost.invoke(hostCommands.execute, {
      db: 'sqlite:tarnwick.db',
      query: "UPDATE quality_evaluation SET created_at = '2026-01-05T09:00:00.000Z' WHERE id = $1",
      values: [signed.id],
    });
    const view = new EvaluationModel(shell);
    await view.open();
    await expect(view.row('FY2026')).toHaveAttribute('aria-pressed', 'false');
    await view.newButton.click();
    await expect(view.actionError).toHaveText('An evaluation for FY2026 already exists \u2014 select it in the list above.');
    await expect(view.rows).toHaveCount(1);
    await shell.auditYear.selectOption('2027');
    await view.main.getByRole('button', { name: '+ New evaluation for FY2027' }).click();
    await expect(view.rows.locator('.eval-period')).toHaveText(['FY2027', 'FY2026']);
    await expect(view.row('FY2027')).toHaveAttribute('aria-pressed', 'true');
    await expect(view.actionError).toHaveCount(0);
  });

  test('deleting the only draft takes its deficiencies and brings back the empty card', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const draft = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    await client.createQualityDeficiency({ evaluationId: draft.id, component: 'Resources', severity: 'Deficiency', description: 'One' });
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    await view.deleteDraft.click();
    await expect(view.emptyCard).toBeVisible();
    expect(await storedRows(devhost, 'SELECT id FROM quality_deficiency')).toEqual([]);
  });

  test('failed writes say what failed and keep what was entered', async ({ devhost, page, shell }) => {
    const client = hostClient(devhost);
    const draft = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    await client.createQualityDeficiency({ evaluationId: draft.id, component: 'Resources', severity: 'Deficiency', description: 'One' });
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();

    const failing = (pattern: RegExp) =>
      answerCommands(page, (command, query) => command === hostCommands.execute && pattern.test(query), { error: 'database is locked' });

    await failing(/^INSERT INTO quality_deficiency/);
    await view.addDeficiency({ description: 'Two' });
    await expect(view.deficiencyForm.getByRole('alert')).toHaveText('Save failed: database is locked');
    await expect(view.deficiencyForm.getByRole('textbox', { name: 'Description' })).toHaveValue('Two');
    await page.unrouteAll();
    await view.deficiencyForm.getByRole('button', { name: 'Cancel' }).click();

    await failing(/^DELETE FROM quality_deficiency/);
    await view.listed(view.deficiencies).getByRole('button', { name: 'Remove' }).click();
    await expect(view.actionError).toHaveText('Couldn\u2019t remove the deficiency: database is locked');
    await expect(view.listed(view.deficiencies)).toHaveCount(1);
    await page.unrouteAll();

    await failing(/^DELETE FROM quality_evaluation/);
    await view.deleteDraft.click();
    await expect(view.actionError).toHaveText('Couldn\u2019t delete the draft: database is locked');
    await page.unrouteAll();

    await failing(/^UPDATE quality_evaluation/);
    await view.fillSigning({ basis: 'Basis kept', name: 'Dana Reyes' });
    await view.understood.check();
    await view.signButton.click();
    await expect(view.signing.getByRole('alert')).toHaveText('Signing failed: database is locked');
    await expect(view.signing.getByRole('textbox', { name: 'Basis for the conclusion' })).toHaveValue('Basis kept');
    await page.unrouteAll();
    expect(await storedRows(devhost, 'SELECT status FROM quality_evaluation')).toEqual([{ status: 'Draft' }]);

    // Signed elsewhere meanwhile (a second window): this card's signing is refused.
    await client.signQualityEvaluation(draft.id, { conclusion: 'Achieves', conclusionBasis: 'b', signedByName: 'n', signedByTitle: 't' });
    await view.signButton.click();
    await expect(view.signing.getByRole('alert')).toHaveText('Signing failed: evaluation is already signed (or was not found)');
  });

  test('failed remediation changes and a failed start show their messages', async ({ devhost, page, shell }) => {
    await seedSigned(devhost);
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    await answerCommands(page, (command, query) => command === hostCommands.execute && /^UPDATE quality_deficiency/.test(query), {
      error: 'disk I/O error',
    });
    await view.tracking.getByRole('button', { name: 'Mark remediated' }).click();
    await expect(view.actionError).toHaveText('Couldn\u2019t mark the deficiency remediated: disk I/O error');
    await expect(view.tracking.locator('.orv-badge')).toHaveText('Open');
    await page.unrouteAll();

    await answerCommands(page, (command, query) => command === hostCommands.execute && /^INSERT INTO quality_evaluation/.test(query), {
      error: 'disk I/O error',
    });
    await shell.auditYear.selectOption('2027');
    await view.main.getByRole('button', { name: '+ New evaluation for FY2027' }).click();
    await expect(view.actionError).toHaveText('Couldn\u2019t start the evaluation: disk I/O error');
    await expect(view.rows).toHaveCount(1);
  });

  test('a failed read says the records are intact and offers only the empty card', async ({ devhost, page, shell }) => {
    await seedSigned(devhost);
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM quality_evaluation\b/.test(query), {
      error: 'database is locked',
    });
    const view = new EvaluationModel(shell);
    await view.open();
    await expect(view.readFailure).toHaveText(
      'Couldn\u2019t read the evaluation data \u2014 your records (including any signed evaluation) are intact. Close and reopen the ' +
        'app before creating anything new; if this persists, check that no backup or antivirus tool is holding the database file.',
    );
    await expect(view.emptyCard).toBeVisible();
    // A signed evaluation may well be stored: starting another waits until the records are read.
    await expect(view.emptyCard.getByRole('button', { name: /^Start evaluation for / })).toBeDisabled();
  });
});

test.describe('the printed report', () => {
  test('prints alone over several sheets, with the frozen register and the signature', async ({ devhost, page, shell }) => {
    const client = hostClient(devhost);
    await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
    // A long register: enough to run over several sheets.
    for (let index = 1; index <= 24; index += 1) {
      const objective = await client.createQualityObjective({
        component: index % 2 === 0 ? 'Resources' : 'EngagementPerformance',
        text: `Objective ${index}: the organisation keeps a documented, reviewed and current procedure for this area of work.`,
      });
      const risk = await client.createQualityRisk({ objectiveId: objective.id, description: `Risk for objective ${index}.`, likelihood: 'Low', impact: 'Low' });
      await client.createQualityResponse({ riskId: risk.id, description: `Response to risk ${index}.` });
    }
    await seedSigned(devhost, 'Inspection of three engagements and the external peer review.');
    await client.deleteQualityObjective((await client.listQualityObjectives())[0]!.id);

    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    // While printing, the page carries the report's title and period: the file name a "Save as PDF" offers.
    await page.evaluate(() => {
      const titles: string[] = [];
      (window as unknown as { printedTitles: string[] }).printedTitles = titles;
      window.print = () => titles.push(document.title);
    });
    await view.printButton.click();
    // The stored record is hashed afresh before the print dialog opens.
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles))
      .toEqual(['Quality Control Report FY2026']);
    // The page keeps the report's name while the report is shown, so the window has it long before a print.
    await expect(page).toHaveTitle('Quality Control Report FY2026');

    const text = pdfText(await page.pdf({ format: 'Letter' }), 'qc-report');
    expect(pdfPages(text)).toBeGreaterThan(1);
    const flat = text.replace(/\s+/g, ' ');
    for (const wanted of [
      'Quality Control Report',
      'Harlow County Office of the Auditor \u00b7 Period: FY2026',
      'Framework: GAGAS 2024 (Yellow Book)',
      `Reasonable assurance except for. ${EXCEPT_FOR_STATEMENT}`,
      'Basis: Inspection of three engagements and the external peer review.',
      'Supervisory review undocumented on one engagement.',
      'Remediation open',
      'Appendix \u2014 System of Quality Management register (as of signing,',
      // Deleted after signing, still in the frozen appendix.
      'Objective 1: the organisation',
      'Objective 24: the organisation',
      'Risk: Risk for objective 24.',
      'Response: Response to risk 24.',
      'I have evaluated the system of quality management',
      'Dana Reyes',
      'Chief Auditor \u00b7',
      'Generated by Brellwick',
    ]) {
      expect(flat).toContain(wanted);
    }
    for (const unwanted of [
      'Staff & CPE',
      'Annual Evaluation',
      'brellwick.com',
      'Print / Save as PDF',
      'Remediation tracking',
      'Mark remediated',
      'New evaluation for',
      'locked. Use Print',
      'The 2024 Yellow Book requires',
    ]) {
      expect(flat).not.toContain(unwanted);
    }
  });
});

test.describe('the content digest', () => {
  const DIGEST_LINE = /Content digest \(SHA-256\): ((?:[0-9a-f]{8} ){7}[0-9a-f]{8})/;

  test('sign, print, verify the printed digest; a signed row changed in SQLite shows as changed', async ({ devhost, page, shell }) => {
    await seedRegister(devhost);
    await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
    const view = new EvaluationModel(shell);
    await view.open();
    await view.emptyCard.getByRole('button', { name: 'Start evaluation for FY2026' }).click();
    await view.addDeficiency({
      component: 'Resources',
      severity: 'Severe deficiency',
      description: 'Two auditors fell short of 80 CPE hours.',
      rootCause: 'No one tracked hours between cycles.',
    });
    await view.fillSigning({ conclusion: 'Reasonable assurance except for', basis: 'Inspection of two engagements.', name: 'Dana Reyes' });
    await view.understood.check();
    await view.signButton.click();
    await expect(view.verifyCard).toBeVisible();

    const [row] = await storedRows<{ id: string; content_digest: string }>(devhost, 'SELECT id, content_digest FROM quality_evaluation');
    expect(row!.content_digest).toMatch(/^[0-9a-f]{64}$/);

    // The footer of the printout carries the stored digest; the verify card is not printed.
    const text = pdfText(await page.pdf({ format: 'Letter' }), 'qc-report-digest');
    const flat = text.replace(/\s+/g, ' ');
    const printed = DIGEST_LINE.exec(flat)?.[1];
    expect(printed?.replace(/ /g, '')).toBe(row!.content_digest);
    expect(flat).toContain('Generated by Brellwick');
    expect(flat).not.toContain('Verify a printed report');

    // Typed back from the paper, in capitals and split anyhow.
    await view.verify(`  ${printed!.toUpperCase().replace(/ /g, '').replace(/(.{16})/g, '$1 - ')}`);
    await expect(view.verifyResults).toContainText('Matches');
    await expect(view.verifyResults).toContainText('The printed digest matches this signed evaluation.');
    await expect(view.verifyResults).toContainText('Record intact');

    // Screen-only: the signed view with its verify card, in both themes.
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await view.verifyCard.scrollIntoViewIfNeeded();
      await page.screenshot({ path: test.info().outputPath(`verify-${scheme}.png`), fullPage: true });
    }
    await page.emulateMedia({ colorScheme: 'light' });

    // Another evaluation's digest, one digit off.
    const other = `${row!.content_digest.slice(0, 63)}${row!.content_digest.endsWith('0') ? '1' : '0'}`;
    await view.verify(other);
    await expect(view.verifyResults).toContainText('No match');
    await expect(view.verifyResults).toContainText('Record intact');

    await view.verify('not a digest');
    await expect(view.verifyCard.getByText('Enter the 64 hexadecimal digits printed after \u201cContent digest (SHA-256):\u201d.')).toBeVisible();
    await expect(view.verifyResults).toHaveCount(0);

    // A change behind the application's back, straight into the database file.
    await changeStoredRows(devhost, "UPDATE quality_deficiency SET severity = 'Deficiency' WHERE evaluation_id = $1", [row!.id]);
    await view.verify(printed!);
    await expect(view.verifyResults).toContainText('Matches');
    const warning = view.verifyResults.locator('.eval-verify-warning');
    await expect(warning).toContainText('Record changed');
    await expect(warning).toContainText('Warning: the stored record no longer hashes to the digest stored at signing.');
    await expect(warning).toHaveCSS('color', 'rgb(179, 53, 40)');
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.screenshot({ path: test.info().outputPath('verify-changed-dark.png'), fullPage: true });
  });

  test('remediation after signing changes neither the printed digest nor the check', async ({ devhost, shell }) => {
    await seedSigned(devhost);
    const [row] = await storedRows<{ content_digest: string }>(devhost, 'SELECT content_digest FROM quality_evaluation');
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    await view.trackingRow('Supervisory review').getByRole('button', { name: 'Mark remediated' }).click();
    await expect(view.trackingRow('Supervisory review')).toContainText('Remediated');
    await expect(view.report.locator('.eval-report-digest')).toHaveText(
      `Content digest (SHA-256): ${row!.content_digest.match(/.{8}/g)!.join(' ')}`,
    );
    await view.verify(row!.content_digest);
    await expect(view.verifyResults).toContainText('Matches');
    await expect(view.verifyResults).toContainText('Record intact');
  });

  test('a signed record changed behind the application warns on the page and prints without its digest', async ({ devhost, page, shell }) => {
    const evaluation = await seedSigned(devhost);
    await changeStoredRows(devhost, "UPDATE quality_evaluation SET conclusion_basis = 'Nothing was inspected.' WHERE id = $1", [evaluation.id]);
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    const warning = view.main.getByRole('alert').filter({ hasText: 'changed after it was signed' });
    await expect(warning).toHaveText(
      'This signed evaluation was changed after it was signed: the stored record no longer matches its content digest. ' +
        'A printed copy says \u201cRecord changed after signing\u201d in place of the digest.',
    );
    await expect(warning).toHaveCSS('color', 'rgb(179, 53, 40)');
    await page.emulateMedia({ media: 'print' });
    await expect(view.report.locator('.eval-report-digest')).toHaveText(
      'Record changed after signing \u2014 this copy does not match its digest',
    );
    await expect(warning).toBeHidden();
    await page.emulateMedia({ media: 'screen' });
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.screenshot({ path: test.info().outputPath(`record-changed-${scheme}.png`), fullPage: true });
    }
  });

  test('a change behind the application while the page is open shows when printing', async ({ devhost, page, shell }) => {
    const evaluation = await seedSigned(devhost);
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    await expect(view.report.locator('.eval-report-digest')).toHaveText(/^Content digest \(SHA-256\): /);
    await changeStoredRows(devhost, "UPDATE quality_deficiency SET description = 'Nothing amiss.' WHERE evaluation_id = $1", [evaluation.id]);
    await page.evaluate(() => {
      window.print = () => {
        (window as unknown as { footer: string | null }).footer = document.querySelector('.eval-report-digest')!.textContent;
      };
    });
    await view.printButton.click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { footer?: string }).footer))
      .toBe('Record changed after signing \u2014 this copy does not match its digest');
  });

  test('an evaluation signed before digests were kept says so on paper and in the card', async ({ devhost, shell }) => {
    const evaluation = await seedSigned(devhost);
    await changeStoredRows(devhost, 'UPDATE quality_evaluation SET content_digest = NULL WHERE id = $1', [evaluation.id]);
    const view = new EvaluationModel(shell);
    await view.open();
    await view.row('FY2026').click();
    await expect(view.report.locator('.eval-report-digest')).toHaveText('Content digest: none (signed before content digests were kept)');
    await expect(view.verifyCard).toContainText(
      'This evaluation was signed before content digests were kept, so there is no digest to check a printout against.',
    );
    await expect(view.verifyCard.getByRole('textbox')).toHaveCount(0);
  });
});
