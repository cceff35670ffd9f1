import { expect, test } from './fixtures';
import { QualityModel } from './models/quality-model';
import { hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands, gate } from './host-replies';

// Written out here rather than imported, so a changed text or colour in the app shows up.
const RED = 'rgb(179, 53, 40)';
const RED_BG = 'rgb(250, 219, 216)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const AMBER_BG = 'rgb(255, 243, 204)';
const GREEN = 'rgb(25, 116, 70)';
const GREEN_BG = 'rgb(212, 237, 218)';
const HEADING = 'Quality Management \u2014 Risk Assessment';

const count = async (devhost: Parameters<typeof storedRows>[0], table: string): Promise<number> =>
  (await storedRows<{ n: number }>(devhost, `SELECT COUNT(*) AS n FROM ${table}`))[0]!.n;

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('starter pack', () => {
  test('loads into an empty register, then offers and adds only what was deleted', async ({ devhost, shell }) => {
    const register = new QualityModel(shell);
    await register.open();
    await expect(shell.pageHeading).toHaveText(HEADING);
    await expect(register.main.locator('.orv-page-intro')).toHaveText(
      'The 2024 Yellow Book requires a risk-based system of quality management: state your quality objectives across the eight SQM ' +
        'components, the risks to achieving them, and the responses that address each risk. This register is organization-wide and ' +
        'spans all years \u2014 the audit-year selector in the header doesn\u2019t filter it.',
    );
    await expect(register.emptyCard).toContainText(
      'Load the GAGAS starter pack to populate all eight SQM components with the 2024 Yellow Book\u2019s quality objectives \u2014 ' +
        'then add your own risks and responses. Or build the register from scratch.',
    );
    await expect(register.addMissingButton).toHaveCount(0);

    await register.emptyCard.getByRole('button', { name: 'Load GAGAS starter pack (30 objectives)' }).click();
    await expect(register.seedSuccess).toHaveText('Added 30 GAGAS objectives.');
    await expect(register.seedSuccess).toHaveCSS('color', GREEN);
    await expect(register.emptyCard).toHaveCount(0);
    await expect(register.objectives).toHaveCount(30);
    await expect(register.addMissingButton).toHaveCount(0);
    await expect(register.groupLabels).toHaveText([
      'Risk assessment process',
      'Governance & leadership',
      'Ethics & independence',
      'Acceptance & continuance',
      'Engagement performance',
      'Resources',
      'Information & communication',
      'Monitoring & remediation',
    ]);
    await expect(register.group('Risk assessment process').locator('.orv-code-chip')).toHaveText(['RAP-1', 'RAP-2', 'RAP-3']);
    expect(await count(devhost, 'quality_objective')).toBe(30);

    // Two starter objectives deleted: the header offers exactly those two.
    for (const code of ['ENG-4', 'RAP-2']) {
      const card = register.objectives.filter({ has: register.page.locator('.orv-code-chip', { hasText: code }) });
      await card.getByRole('button', { name: 'Delete', exact: true }).click();
      await card.getByRole('button', { name: 'Confirm?', exact: true }).click();
      await expect(card).toHaveCount(0);
      // The load's message went with the next action.
      await expect(register.seedSuccess).toHaveCount(0);
    }
    await expect(register.addMissingButton).toHaveText('Add missing GAGAS objectives (2)');
    await register.addMissingButton.click();
    await expect(register.seedSuccess).toHaveText('Added 2 GAGAS objectives (28 already present).');
    await expect(register.addMissingButton).toHaveCount(0);
    expect(await count(devhost, 'quality_objective')).toBe(30);
    // Back at the end of their groups.
    await expect(register.group('Risk assessment process').locator('.orv-code-chip')).toHaveText(['RAP-1', 'RAP-3', 'RAP-2']);
    await register.page.getByRole('button', { name: '+ Add quality objective' }).click();
    await expect(register.seedSuccess).toHaveCount(0);
  });

  test('a failed seeding says why and changes nothing; the button waits while it runs', async ({ devhost, page, shell }) => {
    await hostClient(devhost).createQualityObjective({ component: 'Resources', text: 'Staff hold current credentials' });
    const register = new QualityModel(shell);
    await register.open();
    await expect(register.addMissingButton).toHaveText('Add missing GAGAS objectives (30)');

    const hold = gate();
    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO quality_objective'), {
      error: 'database is locked',
    }, hold.opened);
    await register.addMissingButton.click();
    await expect(register.addMissingButton).toHaveText('Adding\u2026');
    await expect(register.addMissingButton).toBeDisabled();
    hold.open();
    await expect(register.errorLines).toHaveText('Couldn\u2019t load the starter pack: database is locked');
    await expect(register.errorLines).toHaveCSS('color', RED);
    await expect(register.addMissingButton).toHaveText('Add missing GAGAS objectives (30)');
    await expect(register.objectives).toHaveCount(1);
    expect(await count(devhost, 'quality_objective')).toBe(1);
  });
});

test.describe('objectives, risks and responses', () => {
  test('building a register by hand, with the rating of each risk', async ({ devhost, shell }) => {
    const register = new QualityModel(shell);
    await register.open();
    await register.emptyCard.getByRole('button', { name: 'Add one manually' }).click();
    await expect(register.emptyCard).toHaveCount(0);
    await expect(register.addObjectiveButton).toHaveCount(0);
    const form = register.newObjectiveForm;
    await expect(form.getByLabel('SQM component')).toHaveValue('RiskAssessmentProcess');
    await expect(form.getByLabel('SQM component').locator('option')).toHaveCount(8);
    await expect(form.getByLabel('Objective')).toHaveAttribute('placeholder', 'e.g., Personnel are competent and current\u2026');
    await form.getByLabel('Objective').fill('   ');
    await form.getByRole('button', { name: 'Save objective' }).click();
    await expect(form.getByRole('alert')).toHaveText('State the quality objective.');
    await form.getByRole('button', { name: 'Cancel' }).click();
    expect(await count(devhost, 'quality_objective')).toBe(0);

    await register.addObjective('Resources', '  Staff hold current credentials  ');
    await expect(register.groupLabels).toHaveText(['Resources']);
    await expect(register.group('Resources').locator('.orv-sqm-group-hint')).toHaveText(
      'Human, technological, and intellectual resources to perform quality engagements.',
    );
    const objective = register.objective('Staff hold current credentials');
    await expect(objective.locator('.orv-code-chip')).toHaveCount(0);
    await expect(objective.getByText('No risks recorded for this objective.')).toBeVisible();

    // The risk form's defaults rate High; whitespace is refused.
    await objective.getByRole('button', { name: '+ Add risk' }).click();
    const riskForm = objective.getByRole('form', { name: 'New risk' });
    await expect(riskForm.getByLabel('Likelihood')).toHaveValue('Medium');
    await expect(riskForm.getByLabel('Impact')).toHaveValue('High');
    await expect(riskForm.getByLabel('Impact').locator('option')).toHaveText(['Low', 'Medium', 'High']);
    await riskForm.getByLabel('Risk').fill('  ');
    await riskForm.getByRole('button', { name: 'Save risk' }).click();
    await expect(riskForm.getByRole('alert')).toHaveText('Describe the risk.');
    await riskForm.getByRole('button', { name: 'Cancel' }).click();

    const risks = [
      ['Licences lapse unnoticed', undefined, undefined, 'High', RED, RED_BG],
      ['Training budget cut', 'Low', 'High', 'Medium', AMBER_DEEP, AMBER_BG],
      ['Key reviewer leaves', 'High', 'Low', 'Medium', AMBER_DEEP, AMBER_BG],
      ['CPE tracker outage', 'Medium', 'Low', 'Low', GREEN, GREEN_BG],
    ] as const;
    for (const [description, likelihood, impact, rating, color, background] of risks) {
      await register.addRisk('Staff hold current credentials', { description, likelihood, impact });
      const badge = register.risk(description).locator('.quality-rating');
      await expect(badge).toHaveText(rating);
      await expect(badge).toHaveCSS('color', color);
      await expect(badge).toHaveCSS('background-color', background);
    }
    await expect(register.risk('Licences lapse unnoticed').locator('.quality-risk-levels')).toHaveText('Likelihood: Medium \u00b7 Impact: High');
    await expect(objective.getByText('No risks recorded for this objective.')).toHaveCount(0);

    await register.addResponse('Licences lapse unnoticed', 'Quarterly licence check by the admin');
    const response = register.risk('Licences lapse unnoticed').locator('.quality-response');
    await expect(response.locator('p')).toHaveText('Response Quarterly licence check by the admin');
    await expect(response).toHaveCSS('border-left-color', GREEN);

    // Editing a risk re-rates it; editing a response keeps it under its risk.
    await register.risk('CPE tracker outage').getByRole('button', { name: 'Edit', exact: true }).click();
    const riskEdit = objective.getByRole('form', { name: 'Edit risk' });
    await expect(riskEdit.getByLabel('Risk')).toHaveValue('CPE tracker outage');
    await riskEdit.getByLabel('Likelihood').selectOption('High');
    await riskEdit.getByLabel('Impact').selectOption('Medium');
    await riskEdit.getByRole('button', { name: 'Save changes' }).click();
    await expect(register.risk('CPE tracker outage').locator('.quality-rating')).toHaveText('High');
    await response.getByRole('button', { name: 'Edit', exact: true }).click();
    const responseEdit = objective.getByRole('form', { name: 'Edit response' });
    await responseEdit.getByRole('textbox', { name: 'Response' }).fill('Monthly licence check');
    await responseEdit.getByRole('button', { name: 'Save changes' }).click();
    await expect(response.locator('p')).toHaveText('Response Monthly licence check');

    expect(
      await storedRows(devhost, 'SELECT description, likelihood, impact FROM quality_risk ORDER BY rowid'),
    ).toEqual([
      { description: 'Licences lapse unnoticed', likelihood: 'Medium', impact: 'High' },
      { description: 'Training budget cut', likelihood: 'Low', impact: 'High' },
      { description: 'Key reviewer leaves', likelihood: 'High', impact: 'Low' },
      { description: 'CPE tracker outage', likelihood: 'High', impact: 'Medium' },
    ]);

    // Moving the objective to another component moves its group.
    await objective.getByRole('button', { name: 'Edit', exact: true }).first().click();
    await expect(register.editObjectiveForm.getByLabel('SQM component')).toHaveValue('Resources');
    await register.editObjectiveForm.getByLabel('SQM component').selectOption({ label: 'Engagement performance' });
    await register.editObjectiveForm.getByRole('button', { name: 'Save changes' }).click();
    await expect(register.groupLabels).toHaveText(['Engagement performance']);
    await expect(register.group('Engagement performance').locator('.quality-risk')).toHaveCount(4);
  });

  test('only one new-risk or new-response form is open at a time', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const first = await client.createQualityObjective({ component: 'Resources', text: 'First objective' });
    await client.createQualityObjective({ component: 'Resources', text: 'Second objective' });
    await client.createQualityRisk({ objectiveId: first.id, description: 'A risk', likelihood: 'Low', impact: 'Low' });
    const register = new QualityModel(shell);
    await register.open();
    const newRisk = register.main.getByRole('form', { name: 'New risk' });
    const newResponse = register.main.getByRole('form', { name: 'New response' });

    await register.objective('First objective').getByRole('button', { name: '+ Add risk' }).click();
    await register.objective('Second objective').getByRole('button', { name: '+ Add risk' }).click();
    await expect(newRisk).toHaveCount(1);
    await expect(register.objective('Second objective').getByRole('form', { name: 'New risk' })).toBeVisible();

    await register.risk('A risk').getByRole('button', { name: '+ Add response' }).click();
    await expect(newRisk).toHaveCount(0);
    await expect(newResponse).toHaveCount(1);
    await register.objective('First objective').getByRole('button', { name: '+ Add risk' }).click();
    await expect(newResponse).toHaveCount(0);
    await expect(newRisk).toHaveCount(1);
  });

  test('deleting an objective with risks asks first and takes its risks and responses along', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const kept = await client.createQualityObjective({ component: 'Resources', text: 'Kept objective' });
    const doomed = await client.createQualityObjective({ component: 'Resources', text: 'Doomed objective' });
    for (const [objective, name] of [[doomed, 'Doomed risk one'], [doomed, 'Doomed risk two'], [kept, 'Kept risk']] as const) {
      const risk = await client.createQualityRisk({ objectiveId: objective.id, description: name, likelihood: 'High', impact: 'High' });
      await client.createQualityResponse({ riskId: risk.id, description: `${name} response` });
    }
    const register = new QualityModel(shell);
    await register.open();

    // A risk with responses names what goes with it; a response alone just confirms.
    const keptRisk = register.risk('Kept risk');
    await keptRisk.getByRole('button', { name: 'Delete risk' }).click();
    await expect(keptRisk.getByRole('button', { name: 'Delete + responses?' })).toBeVisible();
    const responseDelete = keptRisk.locator('.quality-response').getByRole('button', { name: 'Delete response' });
    await responseDelete.click();
    await expect(keptRisk.locator('.quality-response').getByRole('button', { name: 'Confirm?' })).toBeVisible();

    const card = register.objective('Doomed objective');
    await card.getByRole('button', { name: 'Delete', exact: true }).click();
    await card.getByRole('button', { name: 'Delete + risks?', exact: true }).click();
    await expect(card).toHaveCount(0);
    expect(await storedRows(devhost, 'SELECT description FROM quality_risk')).toEqual([{ description: 'Kept risk' }]);
    expect(await storedRows(devhost, 'SELECT description FROM quality_response')).toEqual([{ description: 'Kept risk response' }]);
  });
});

test.describe('failures', () => {
  test('a read failure shows the message over an empty register; a later visit recovers', async ({ devhost, page, shell }) => {
    await hostClient(devhost).createQualityObjective({ component: 'Resources', text: 'Stored objective' });
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM quality_risk\b/.test(query), {
      error: 'database is locked',
    });
    const register = new QualityModel(shell);
    await register.open();
    await expect(register.readFailure).toHaveText(
      'Couldn\u2019t read the register \u2014 your records are intact. Close and reopen the app; if this persists, check that ' +
        'no backup or antivirus tool is holding the database file.',
    );
    await expect(register.readFailure).toHaveCSS('color', RED);
    await expect(register.readFailure).toHaveCSS('font-weight', '700');
    await expect(register.emptyCard).toBeVisible();
    // The register may well be stored: nothing on the empty card may add to it until it is read.
    await expect(register.emptyCard.getByRole('button')).toHaveCount(2);
    for (const button of await register.emptyCard.getByRole('button').all()) await expect(button).toBeDisabled();
    await expect(register.main.getByRole('button', { name: '+ Add quality objective' })).toBeDisabled();
    await page.unrouteAll();
    await shell.goTo('Home');
    await shell.goTo('Risk Assessment');
    await expect(register.objective('Stored objective')).toBeVisible();
    await expect(register.readFailure).toHaveCount(0);
  });

  test('a failed save keeps the form and its input; a failed delete keeps the card', async ({ devhost, page, shell }) => {
    await hostClient(devhost).createQualityObjective({ component: 'Resources', text: 'Stored objective' });
    const register = new QualityModel(shell);
    await register.open();

    await answerCommands(page, (command, query) => command === hostCommands.execute && /^(INSERT INTO|DELETE FROM) quality_/.test(query), {
      error: 'disk I/O error',
    });
    const objective = register.objective('Stored objective');
    await objective.getByRole('button', { name: '+ Add risk' }).click();
    const form = objective.getByRole('form', { name: 'New risk' });
    await form.getByLabel('Risk').fill('Unsaved risk');
    await form.getByRole('button', { name: 'Save risk' }).click();
    await expect(form.getByRole('alert')).toHaveText('Save failed: disk I/O error');
    await expect(form.getByRole('alert')).toHaveCSS('color', RED);
    await expect(form.getByLabel('Risk')).toHaveValue('Unsaved risk');

    await objective.getByRole('button', { name: 'Delete', exact: true }).click();
    await objective.getByRole('button', { name: 'Confirm?', exact: true }).click();
    await expect(register.errorLines).toHaveText('Delete failed: disk I/O error');
    await expect(objective).toBeVisible();
    expect(await count(devhost, 'quality_objective')).toBe(1);
    expect(await count(devhost, 'quality_risk')).toBe(0);
  });
});
