import { expect, test } from './fixtures';
import { EngagementsModel } from './models/engagements-model';
import { day, hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands, gate } from './host-replies';
import { DiscardQuestionModel } from './models/discard-question-model';

// Written out here rather than imported, so a changed colour in the app shows up.
const GREEN = 'rgb(25, 116, 70)';
const GREEN_BG = 'rgb(212, 237, 218)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const RED = 'rgb(179, 53, 40)';
const MUTED = 'rgb(92, 107, 129)';
const BRAND_TEXT = 'rgb(27, 58, 107)';
const TINT_STEEL = 'rgb(231, 238, 248)';

const GAGAS_HINT = 'GAGAS engagement \u2014 a Ch. 3 independence assessment will be required.';
const NON_GAGAS_HINT = 'Non-GAGAS engagement \u2014 no independence assessment required.';

interface StoredEngagement {
  title: string;
  entity: string | null;
  category: string;
  status: string;
  year: number;
}
const storedEngagements = (devhost: Parameters<typeof storedRows>[0]) =>
  storedRows<StoredEngagement>(devhost, 'SELECT title, entity, category, status, year FROM engagement ORDER BY title');

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('the register', () => {
  test('adding, editing and deleting engagements of the audit year', async ({ devhost, shell }) => {
    const register = new EngagementsModel(shell);
    await register.open();
    await expect(shell.pageHeading).toHaveText('Engagements');
    await expect(register.main.getByText(/^The register of audit engagements\./)).toHaveText(
      'The register of audit engagements. Each GAGAS engagement requires a Ch. 3 independence assessment before fieldwork begins.',
    );
    await expect(register.emptyText).toHaveText(
      'No engagements for 2026 yet \u2014 add your first with \u201c+ Add engagement\u201d above. New shop? Name your organization in Settings first.',
    );

    // The form's defaults, and the hint that follows the category at once.
    await register.addButton.click();
    await expect(register.addButton).toHaveCount(0);
    const form = register.addForm;
    await expect(form.getByLabel('Category').locator('option')).toHaveText([
      'Performance audit',
      'Financial audit',
      'Attestation engagement',
      'Non-GAGAS engagement',
    ]);
    await expect(form.getByLabel('Status')).toHaveValue('Planned');
    await expect(form.getByLabel('Audit year')).toHaveValue('2026');
    await expect(form.getByLabel('Audit year').locator('option')).toHaveText(
      ['2027', '2026', '2025', '2024', '2023', '2022', '2021', '2020', '2019', '2018', '2017'],
    );
    await expect(form.getByText(GAGAS_HINT)).toBeVisible();
    await register.fill(form, { category: 'Non-GAGAS engagement' });
    await expect(form.getByText(NON_GAGAS_HINT)).toBeVisible();

    // A title of spaces is refused and nothing is written.
    await register.fill(form, { title: '   ' });
    await form.getByRole('button', { name: 'Save engagement' }).click();
    await expect(form.getByRole('alert')).toHaveText('A title is required.');
    expect(await storedEngagements(devhost)).toEqual([]);
    await form.getByRole('button', { name: 'Cancel' }).click();

    await register.add({ title: '  Cash Handling  ', entity: ' Treasury ', category: 'Financial audit' });
    await register.add({ title: 'Advisory Review', category: 'Non-GAGAS engagement', status: 'Active' });
    await register.add({ title: 'Fleet Fuel Cards', year: '2025' });
    expect(await storedEngagements(devhost)).toEqual([
      { title: 'Advisory Review', entity: null, category: 'NonGagasEngagement', status: 'Active', year: 2026 },
      { title: 'Cash Handling', entity: 'Treasury', category: 'FinancialAudit', status: 'Planned', year: 2026 },
      { title: 'Fleet Fuel Cards', entity: null, category: 'PerformanceAudit', status: 'Planned', year: 2025 },
    ]);

    // Only the audit year's engagements, in title order.
    await expect(register.cards.locator('.orv-card-title')).toHaveText(['Advisory Review', 'Cash Handling']);
    await expect(register.subtitle('Cash Handling')).toHaveText('Treasury \u00b7 Financial audit');
    await expect(register.subtitle('Advisory Review')).toHaveText('\u2014 \u00b7 Non-GAGAS engagement');
    await expect(register.statusPill('Cash Handling')).toHaveText('Planned');
    await expect(register.statusPill('Cash Handling')).toHaveCSS('color', BRAND_TEXT);
    await expect(register.statusPill('Cash Handling')).toHaveCSS('background-color', TINT_STEEL);
    await expect(register.statusPill('Advisory Review')).toHaveCSS('color', GREEN);
    await expect(register.statusPill('Advisory Review')).toHaveCSS('background-color', GREEN_BG);
    await expect(register.card('Cash Handling').locator('.engagement-independence')).toHaveText('Independence \u2014 Not yet assessed');
    await expect(register.independenceLabel('Cash Handling')).toHaveCSS('color', AMBER_DEEP);
    await expect(register.independenceLabel('Advisory Review')).toHaveText('Not required');
    await expect(register.independenceLabel('Advisory Review')).toHaveCSS('color', MUTED);

    // The header year re-filters.
    await shell.auditYear.selectOption('2025');
    await expect(register.cards.locator('.orv-card-title')).toHaveText(['Fleet Fuel Cards']);
    await shell.auditYear.selectOption('2024');
    await expect(register.emptyText).toHaveText(/^No engagements for 2024 yet/);
    await shell.auditYear.selectOption('2026');

    // Editing in place: an emptied entity is cleared; a GAGAS category brings the assessment in.
    await register.card('Advisory Review').getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = register.editForm;
    await expect(edit.getByLabel('Title')).toHaveValue('Advisory Review');
    await expect(edit.getByText(NON_GAGAS_HINT)).toBeVisible();
    await register.fill(edit, { category: 'Attestation engagement', entity: 'Water Utility' });
    await expect(edit.getByText(GAGAS_HINT)).toBeVisible();
    // The add form can be open beside an edit.
    await register.addButton.click();
    await expect(register.addForm).toBeVisible();
    await edit.getByRole('button', { name: 'Save changes' }).click();
    await expect(edit).toHaveCount(0);
    await expect(register.addForm).toBeVisible();
    await register.addForm.getByRole('button', { name: 'Cancel' }).click();
    await expect(register.subtitle('Advisory Review')).toHaveText('Water Utility \u00b7 Attestation engagement');
    await expect(register.independenceLabel('Advisory Review')).toHaveText('Not yet assessed');
    await register.edit('Cash Handling', { entity: '' , status: 'Closed' });
    await expect(register.subtitle('Cash Handling')).toHaveText('\u2014 \u00b7 Financial audit');
    await expect(register.statusPill('Cash Handling')).toHaveText('Closed');
    await expect(register.statusPill('Cash Handling')).toHaveCSS('color', MUTED);

    // Moving an engagement to another year takes it off this year's list.
    await register.edit('Cash Handling', { year: '2025' });
    await expect(register.cards.locator('.orv-card-title')).toHaveText(['Advisory Review']);

    // Two steps to delete.
    await register.card('Advisory Review').getByRole('button', { name: 'Delete', exact: true }).click();
    await expect(register.cards).toHaveCount(1);
    await register.card('Advisory Review').getByRole('button', { name: 'Confirm?', exact: true }).click();
    await expect(register.emptyText).toBeVisible();
    expect((await storedEngagements(devhost)).map((row) => row.title)).toEqual(['Cash Handling', 'Fleet Fuel Cards']);
  });

  test('the independence line follows the first assessment recorded', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const audit = await client.createEngagement({ title: 'Payroll', category: 'PerformanceAudit', year: 2026 });
    const assessment = await client.createIndependenceAssessment(audit.id);
    const register = new EngagementsModel(shell);
    await register.open();
    await expect(register.independenceLabel('Payroll')).toHaveText('Draft');
    await expect(register.independenceLabel('Payroll')).toHaveCSS('color', MUTED);

    await client.updateIndependence(assessment.id, { determination: 'NotIndependent' });
    await shell.goTo('Home');
    await shell.goTo('Engagements');
    await expect(register.independenceLabel('Payroll')).toHaveText('Not independent \u2014 reassign or decline (GAGAS Ch. 3)');
    await expect(register.independenceLabel('Payroll')).toHaveCSS('color', RED);
  });
});

test.describe('failures', () => {
  test('an engagement with a finding or an inspection is not deleted, and says why', async ({ devhost, shell }) => {
    const client = hostClient(devhost);
    const audit = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
    const finding = await client.createFinding({ engagementId: audit.id, title: 'Unreconciled deposits', severity: 'High', identifiedAt: day('2026-03-01') });
    await client.createInspection({ auditId: audit.id, inspectionDate: day('2026-04-01'), inspectorName: 'Pat Quality' });
    const register = new EngagementsModel(shell);
    await register.open();

    await register.delete('Cash Handling');
    await expect(register.pageError).toHaveText('Delete failed: this engagement has findings \u2014 delete them first');
    await expect(register.pageError).toHaveCSS('color', RED);
    await expect(register.pageError).toHaveCSS('font-size', '12px');
    await expect(register.card('Cash Handling')).toBeVisible();

    await client.deleteFinding(finding.id);
    await register.delete('Cash Handling');
    await expect(register.pageError).toHaveText(
      'Delete failed: this engagement has QC inspections \u2014 delete them on the Monitoring screen first',
    );
    expect(await storedRows(devhost, 'SELECT title FROM engagement')).toEqual([{ title: 'Cash Handling' }]);
  });

  test('a failed save keeps the form and its input; a failed read says so until a good load', async ({ page, devhost, shell }) => {
    const register = new EngagementsModel(shell);
    await register.open();
    const release = gate();
    const insert = await answerCommands(
      page,
      (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO engagement'),
      { error: 'disk I/O error' },
      release.opened,
    );
    await register.addButton.click();
    await register.fill(register.addForm, { title: 'Cash Handling' });
    await register.addForm.getByRole('button', { name: 'Save engagement' }).click();
    await insert.seen;
    await expect(register.addForm.getByRole('button', { name: 'Saving…' })).toBeDisabled();
    release.open();
    await expect(register.addForm.getByRole('alert')).toHaveText('Save failed: disk I/O error');
    await expect(register.addForm.getByLabel('Title')).toHaveValue('Cash Handling');
    expect(await storedEngagements(devhost)).toEqual([]);
    await page.unrouteAll();

    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM engagement\b/.test(query), {
      error: 'database is locked',
    });
    await shell.goTo('Home');
    // The failed save left the typing in its form: leaving asks first.
    await new DiscardQuestionModel(page).discard.click();
    await shell.goTo('Engagements');
    await expect(register.readFailure).toHaveText(
      'Couldn\u2019t read the engagement data \u2014 your records are intact. Close and reopen the app; if this persists, check that ' +
        'no backup or antivirus tool is holding the database file.',
    );
    await expect(register.emptyText).toHaveCount(0);
    await page.unrouteAll();
    await register.add({ title: 'Cash Handling' });
    await expect(register.readFailure).toHaveCount(0);
    await expect(register.card('Cash Handling')).toBeVisible();
  });
});
