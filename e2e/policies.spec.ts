import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { expect, test } from './fixtures';
import { PoliciesModel } from './models/policies-model';
import { hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands, gate } from './host-replies';

// Written out here rather than imported, so a changed text or colour in the app shows up.
const RED = 'rgb(179, 53, 40)';
const AMBER_DEEP = 'rgb(141, 97, 0)';
const AMBER_BG = 'rgb(255, 243, 204)';
const GREEN = 'rgb(25, 116, 70)';
const GREEN_BG = 'rgb(212, 237, 218)';
const HEADING = 'Quality Management \u2014 Written Policies';
const TODAY = new Date('2026-05-20T12:00:00');

const OWN_BODY = 'Purpose. Keep audit files for seven years.\n\nPolicy. Files are archived once the report is out.\nEach file lists its owner.\n\nScope. Every engagement.';

function pdfText(pdf: Buffer, name: string): string {
  const file = test.info().outputPath(`${name}.pdf`);
  writeFileSync(file, pdf);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

type Devhost = Parameters<typeof storedRows>[0];
const setReviewed = (devhost: Devhost, code: string, day: string | null) =>
  devhost.invoke(hostCommands.execute, {
    db: 'sqlite:tarnwick.db',
    query: 'UPDATE qm_policy SET last_reviewed_at = $1 WHERE code = $2',
    values: [day === null ? null : `${day}T00:00:00.000Z`, code],
  });

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('starter pack', () => {
  test('loads from the empty page, then offers only a deleted policy, which returns at the end of its group', async ({ devhost, shell }) => {
    const policies = new PoliciesModel(shell);
    await policies.open();
    await expect(shell.pageHeading).toHaveText(HEADING);
    await expect(policies.main.locator('.orv-page-intro')).toHaveText(
      'The written policies behind your SQM register \u2014 the first thing a peer reviewer asks for. The starter policies are drawn ' +
        'from the Yellow Book (GAGAS 2024); shops on another framework can adopt them and modify the language to their purpose. Each ' +
        'policy is fully editable; Mark reviewed stamps the annual-review date reviewers look for. Policies print in the Peer Review Packet.',
    );
    await expect(policies.emptyCard).toContainText(
      'Load the starter pack \u2014 eight complete, adoptable quality-management policies, one per SQM component, written for a Yellow ' +
        'Book shop standing up its quality system. Then tailor the text to how your shop actually works.',
    );
    await expect(policies.addButton).toHaveCount(0);
    await expect(policies.addMissingButton).toHaveCount(0);
    await expect(policies.banner).toHaveCount(0);

    await policies.emptyCard.getByRole('button', { name: 'Load the policy starter pack (8 policies)' }).click();
    await expect(policies.cards).toHaveCount(8);
    await expect(policies.emptyCard).toHaveCount(0);
    await expect(policies.addMissingButton).toHaveCount(0);
    await expect(policies.addButton).toBeVisible();
    await expect(policies.banner).toHaveText('None of your policies have a review date yet \u2014 read each one, tailor it, then Mark reviewed.');
    await expect(policies.banner).toHaveCSS('color', AMBER_DEEP);
    await expect(policies.banner).toHaveCSS('background-color', AMBER_BG);
    await expect(policies.groupLabels).toHaveCount(8);
    await expect(policies.cards.locator('.orv-code-chip')).toHaveText([
      'POL-RAP', 'POL-GOV', 'POL-ETH', 'POL-ACC', 'POL-ENG', 'POL-RES', 'POL-IC', 'POL-MON',
    ]);
    await expect(policies.cards.first().locator('.policy-review')).toHaveText('Not yet reviewed');

    // An own policy in the same component, then the starter one deleted and re-added.
    await policies.add('Engagement performance', 'Workpaper sign-off', 'Reviewers sign every workpaper.');
    const engagementGroup = policies.main.getByRole('region', { name: 'Engagement performance', exact: true });
    const engTitle = engagementGroup.locator('.policy-title');
    await expect(engTitle).toHaveCount(2);
    const starterTitle = (await engTitle.first().textContent())!;
    await policies.expand(starterTitle);
    await policies.card(starterTitle).getByRole('button', { name: 'Delete', exact: true }).click();
    await policies.card(starterTitle).getByRole('button', { name: 'Really delete this policy?', exact: true }).click();
    await expect(engTitle).toHaveText(['Workpaper sign-off']);
    await expect(policies.addMissingButton).toHaveText('Add missing starter policies (1)');
    await policies.addMissingButton.click();
    await expect(policies.addMissingButton).toHaveCount(0);
    await expect(engTitle).toHaveText(['Workpaper sign-off', starterTitle]);
    expect(await storedRows(devhost, "SELECT COUNT(*) AS n FROM qm_policy WHERE code = 'POL-ENG'")).toEqual([{ n: 1 }]);
  });

  test('a starter policy keeps its code when its title is edited, so it is not offered again', async ({ devhost, shell }) => {
    await hostClient(devhost).seedQmPolicyPack();
    const policies = new PoliciesModel(shell);
    await policies.open();
    const title = (await policies.cards.first().locator('.policy-title').textContent())!;
    await policies.expand(title);
    await policies.card(title).getByRole('button', { name: 'Edit', exact: true }).click();
    const form = policies.editForm;
    await expect(form.getByLabel('Title')).toHaveValue(title);
    await form.getByLabel('Title').fill('   ');
    await form.getByRole('button', { name: 'Save policy' }).click();
    await expect(form.getByRole('alert')).toHaveText('The policy needs a title.');
    await form.getByLabel('Title').fill('Our risk assessment policy');
    await form.getByRole('textbox', { name: 'Policy text' }).fill(' \n ');
    await form.getByRole('button', { name: 'Save policy' }).click();
    await expect(form.getByRole('alert')).toHaveText('The policy needs body text.');
    await form.getByRole('textbox', { name: 'Policy text' }).fill('Short text.');
    await form.getByRole('button', { name: 'Save policy' }).click();
    await expect(form).toHaveCount(0);
    await expect(policies.card('Our risk assessment policy').locator('.orv-code-chip')).toHaveText('POL-RAP');
    await expect(policies.body('Our risk assessment policy')).toHaveText('Short text.');
    await expect(policies.addMissingButton).toHaveCount(0);
  });
});

test.describe('reviews', () => {
  test('badges around the one-year mark, the banner counts, and a stamp today turns a policy green', async ({ devhost, shell }) => {
    await hostClient(devhost).seedQmPolicyPack();
    // Today is 20 May 2026.
    const reviews = [
      ['POL-RAP', '2025-04-20'], // thirteen months
      ['POL-GOV', '2025-05-19'], // 366 days
      ['POL-ETH', '2025-05-20'], // 365 days: the same day a year back
      ['POL-ACC', '2025-05-21'], // 364 days
      ['POL-ENG', '2025-06-20'], // eleven months
    ] as const;
    for (const [code, day] of reviews) await setReviewed(devhost, code, day);
    const policies = new PoliciesModel(shell);
    await policies.open();
    await expect(policies.banner).toHaveText('3 policies have no review date yet.');

    const badges = policies.cards.locator('.policy-review');
    await expect(badges).toHaveText([
      'Reviewed Apr 20, 2025',
      'Reviewed May 19, 2025',
      'Reviewed May 20, 2025',
      'Reviewed May 21, 2025',
      'Reviewed Jun 20, 2025',
      'Not yet reviewed',
      'Not yet reviewed',
      'Not yet reviewed',
    ]);
    for (const [index, stale] of [[0, true], [1, true], [2, true], [3, false], [4, false], [5, true]] as const) {
      await expect(badges.nth(index)).toHaveCSS('color', stale ? AMBER_DEEP : GREEN);
      await expect(badges.nth(index)).toHaveCSS('background-color', stale ? AMBER_BG : GREEN_BG);
    }

    // Stamping the thirteen-month-old review.
    const first = policies.cards.first();
    await first.getByRole('button', { name: 'Read', exact: true }).click();
    const mark = first.getByRole('button', { name: 'Mark reviewed today' });
    await expect(mark).toHaveAttribute('title', 'Stamp today as the annual policy review date');
    await mark.click();
    await expect(badges.first()).toHaveText('Reviewed May 20, 2026');
    await expect(badges.first()).toHaveCSS('color', GREEN);
    expect(await storedRows(devhost, "SELECT last_reviewed_at FROM qm_policy WHERE code = 'POL-RAP'")).toEqual([
      { last_reviewed_at: '2026-05-20T00:00:00.000Z' },
    ]);

    for (const code of ['POL-RES', 'POL-IC']) await setReviewed(devhost, code, '2026-01-05');
    await shell.goTo('Home');
    await shell.goTo('QM Policies');
    await expect(policies.banner).toHaveText('1 policy has no review date yet.');
  });

  test('a failed stamp or delete is said on the page and nothing changes', async ({ devhost, page, shell }) => {
    await hostClient(devhost).seedQmPolicyPack();
    const policies = new PoliciesModel(shell);
    await policies.open();
    const first = policies.cards.first();
    await first.getByRole('button', { name: 'Read', exact: true }).click();

    const hold = gate();
    await answerCommands(page, (command, query) => command === hostCommands.execute && /^(UPDATE|DELETE FROM) qm_policy/.test(query), {
      error: 'database is locked',
    }, hold.opened);
    await first.getByRole('button', { name: 'Mark reviewed today' }).click();
    // Busy: the card's actions wait.
    await expect(first.getByRole('button', { name: 'Mark reviewed today' })).toBeDisabled();
    await expect(first.getByRole('button', { name: 'Edit', exact: true })).toBeDisabled();
    hold.open();
    await expect(policies.actionError).toHaveText('Couldn\u2019t mark the policy reviewed: database is locked');
    await expect(policies.actionError).toHaveCSS('color', RED);
    await expect(first.locator('.policy-review')).toHaveText('Not yet reviewed');

    await first.getByRole('button', { name: 'Delete', exact: true }).click();
    await first.getByRole('button', { name: 'Really delete this policy?', exact: true }).click();
    await expect(policies.actionError).toHaveText('Couldn\u2019t delete the policy: database is locked');
    await expect(policies.cards).toHaveCount(8);
  });
});

test.describe('own policies', () => {
  test('a body with blank lines is shown and printed as typed', async ({ devhost, page, shell }) => {
    const policies = new PoliciesModel(shell);
    await policies.open();
    await policies.emptyCard.getByRole('button', { name: 'or write your own from scratch' }).click();
    const form = policies.newForm;
    await expect(form.getByLabel('SQM component')).toHaveValue('GovernanceLeadership');
    await expect(form.getByLabel('Title')).toHaveAttribute('placeholder', 'e.g., Records retention policy');
    await expect(form.getByRole('textbox', { name: 'Policy text' })).toHaveAttribute('placeholder', 'Purpose. \u2026\n\nPolicy. \u2026');
    await form.getByLabel('Title').fill('Records retention policy');
    await form.getByRole('button', { name: 'Add policy' }).click();
    await expect(form.getByRole('alert')).toHaveText('A title and the policy text are both required.');

    await form.getByLabel('SQM component').selectOption({ label: 'Engagement performance' });
    await form.getByRole('textbox', { name: 'Policy text' }).fill(`  ${OWN_BODY}\n\n`);
    await form.getByRole('button', { name: 'Add policy' }).click();
    await expect(form).toHaveCount(0);
    expect(await storedRows(devhost, 'SELECT component, code, title, body, last_reviewed_at FROM qm_policy')).toEqual([
      { component: 'EngagementPerformance', code: null, title: 'Records retention policy', body: OWN_BODY, last_reviewed_at: null },
    ]);
    await expect(policies.banner).toHaveText('None of your policies have a review date yet \u2014 read each one, tailor it, then Mark reviewed.');
    await expect(policies.addMissingButton).toHaveText('Add missing starter policies (8)');

    // The title opens and closes; "Read" and "Collapse" only that.
    const card = policies.card('Records retention policy');
    await card.locator('.policy-title').click();
    await expect(card.getByRole('button', { name: 'Collapse' })).toBeVisible();
    expect(await policies.body('Records retention policy').evaluate((element) => (element as HTMLElement).innerText)).toBe(OWN_BODY);

    // The page's own button opens the print dialog, under the document's title and the day printed:
    // the file name a "Save as PDF" offers. The button itself is not printed.
    await page.evaluate(() => {
      const titles: string[] = [];
      (window as unknown as { printedTitles: string[] }).printedTitles = titles;
      window.print = () => titles.push(document.title);
    });
    await policies.main.getByRole('button', { name: 'Print / Save as PDF', exact: true }).click();
    const today = await page.evaluate(() => {
      const now = new Date();
      return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
    });
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles))
      .toEqual([`Written Policies ${today}`]);
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.screenshot({ path: test.info().outputPath(`policies-print-button-${scheme}.png`) });
    }
    await page.emulateMedia({ colorScheme: 'light' });

    const text = pdfText(await page.pdf({ format: 'Letter' }), 'policy');
    // Blank lines between paragraphs stay; lines within a paragraph stay together.
    const lines = text
      .split('\n')
      .map((line) => line.trim())
      .filter((line, index, all) => line !== '' || all[index - 1] !== '');
    const start = lines.indexOf('Purpose. Keep audit files for seven years.');
    expect(lines.slice(start, start + 6)).toEqual([
      'Purpose. Keep audit files for seven years.',
      '',
      'Policy. Files are archived once the report is out.',
      'Each file lists its owner.',
      '',
      'Scope. Every engagement.',
    ]);
    expect(text).toContain(HEADING);
    for (const unwanted of ['Mark reviewed today', 'Audit year', 'Staff & CPE', '+ Add policy', 'Print / Save as PDF']) {
      expect(text).not.toContain(unwanted);
    }

    await card.locator('.policy-title').click();
    await expect(policies.body('Records retention policy')).toHaveCount(0);
    // Closed on screen, the policy still prints whole.
    const closed = pdfText(await page.pdf({ format: 'Letter' }), 'policy-closed').replace(/\s+/g, ' ');
    expect(closed).toContain('Records retention policy');
    expect(closed).toContain('Purpose. Keep audit files for seven years.');
    expect(closed).toContain('Scope. Every engagement.');
    // Leaving the page gives the window its own title back.
    await shell.goTo('Home');
    await expect(page).toHaveTitle('Brellwick');
  });

  test('one policy open at a time; leaving edit mode by the title; a failed save keeps the form', async ({ devhost, page, shell }) => {
    const client = hostClient(devhost);
    await client.createQmPolicy({ component: 'Resources', title: 'First policy', body: 'First text.' });
    await client.createQmPolicy({ component: 'Resources', title: 'Second policy', body: 'Second text.' });
    const policies = new PoliciesModel(shell);
    await policies.open();
    await policies.expand('First policy');
    await policies.expand('Second policy');
    // On screen only the open one shows its text (paper gets both).
    await expect(policies.main.locator('.policy-body').filter({ visible: true })).toHaveText(['Second text.']);

    await policies.card('Second policy').getByRole('button', { name: 'Edit', exact: true }).click();
    await expect(policies.editForm).toBeVisible();
    await policies.card('Second policy').locator('.policy-title').click();
    await expect(policies.editForm).toHaveCount(0);
    await expect(policies.card('Second policy').getByRole('button', { name: 'Read' })).toBeVisible();

    await policies.expand('Second policy');
    await policies.card('Second policy').getByRole('button', { name: 'Edit', exact: true }).click();
    await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('UPDATE qm_policy'), {
      error: 'disk I/O error',
    });
    await policies.editForm.getByRole('textbox', { name: 'Policy text' }).fill('Changed text.');
    await policies.editForm.getByRole('button', { name: 'Save policy' }).click();
    await expect(policies.editForm.getByRole('alert')).toHaveText('Save failed: disk I/O error');
    await expect(policies.editForm.getByRole('textbox', { name: 'Policy text' })).toHaveValue('Changed text.');
    expect(await storedRows(devhost, "SELECT body FROM qm_policy WHERE title = 'Second policy'")).toEqual([{ body: 'Second text.' }]);
  });

  test('a read failure shows the message and the starter offer; a later visit recovers', async ({ devhost, page, shell }) => {
    await hostClient(devhost).createQmPolicy({ component: 'Resources', title: 'Stored policy', body: 'Text.' });
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM qm_policy\b/.test(query), {
      error: 'database is locked',
    });
    const policies = new PoliciesModel(shell);
    await policies.open();
    await expect(policies.readFailure).toHaveText(
      'Couldn\u2019t read the policies \u2014 your records are intact. Close and reopen the app; if this persists, check that no ' +
        'backup or antivirus tool is holding the database file.',
    );
    await expect(policies.readFailure).toHaveCSS('color', RED);
    await expect(policies.readFailure).toHaveCSS('font-weight', '700');
    await expect(policies.emptyCard).toBeVisible();
    // The policies may well be stored: nothing on the empty card may add to them until they are read.
    await expect(policies.emptyCard.getByRole('button')).toHaveCount(2);
    for (const button of await policies.emptyCard.getByRole('button').all()) await expect(button).toBeDisabled();
    await expect(policies.main.getByRole('button', { name: 'Print / Save as PDF' })).toBeDisabled();
    await page.unrouteAll();
    await shell.goTo('Home');
    await shell.goTo('QM Policies');
    await expect(policies.card('Stored policy')).toBeVisible();
    await expect(policies.readFailure).toHaveCount(0);
  });
});
