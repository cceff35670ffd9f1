import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { hostCommands } from '../ui/client/host-commands';
import type { RunningDevhost } from '../ui/tests/devhost';
import { axeViolations } from './axe';
import { expect, storeSetting, test } from './fixtures';
import { answerCommands } from './host-replies';
import type { ShellModel } from './models/shell-model';
import { attachStored, changeStoredRows, day, hostClient } from './host-records';
import { groupedDigest } from '../ui/client/evidence/digest-text';

// Local noon on a fixed day in 2026: the packet defaults to 2024–2026.
const TODAY = new Date('2026-03-10T12:00:00');
// Set to a folder to keep screenshots of the states looked at.
const SHOTS = process.env.TESSARY_SHOTS;

const HEADINGS = [
  '1 · System of Quality Management',
  '2 · Written quality-management policies',
  '3 · Personnel & CPE (GAGAS 80/24 · ≥20 h each year · two-year window 2025–2026)',
  '4 · Independence & Objectivity (GAGAS Ch. 3)',
  '5 · Annual quality plan — planned vs. performed',
  '6 · Communications with those charged with governance',
  '7 · Engagements & Findings',
  '8 · External peer review (GAGAS 5.59–5.91)',
  '9 · Internal QC inspections (GAGAS 5.50–5.58)',
  '10 · Attached evidence',
];

/** The packet page as a user meets it. */
class PacketModel {
  readonly page: Page;
  readonly main: Locator;
  readonly packet: Locator;
  readonly period: Locator;
  readonly printButton: Locator;
  readonly readFailure: Locator;
  readonly digest: Locator;
  readonly exportButton: Locator;
  readonly exportStatus: Locator;

  constructor(readonly shell: ShellModel) {
    this.page = shell.page;
    this.main = this.page.getByRole('main');
    this.packet = this.main.locator('#packet');
    this.period = this.main.getByLabel('Period covered');
    this.printButton = this.main.getByRole('button', { name: 'Print / Save as PDF' });
    this.readFailure = this.main.getByText(/^Couldn’t read the packet data/);
    this.digest = this.packet.locator('.packet-digest');
    this.exportButton = this.main.getByRole('button', { name: 'Export packet with attachments' });
    this.exportStatus = this.main.locator('.packet-export-status');
  }

  async open(): Promise<void> {
    await this.shell.open();
    await this.shell.navEntry('Peer Review Packet').click();
  }

  section(number: number): Locator {
    return this.packet.locator('.packet-section').nth(number - 1);
  }

  /** Each body row of the section's tables as its cells' texts. */
  async rows(number: number): Promise<string[][]> {
    return this.section(number)
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent ?? '')));
  }
}

/** The print dialog stood in for: each print keeps the page's title, the file name a "Save as PDF" offers. */
async function capturePrints(page: Page): Promise<void> {
  await page.evaluate(() => {
    const titles: string[] = [];
    (window as unknown as { printedTitles: string[] }).printedTitles = titles;
    window.print = () => titles.push(document.title);
  });
}

/** A small audit shop across three years, with a separated auditor. */
async function seedShop(devhost: RunningDevhost) {
  const client = hostClient(devhost);
  await storeSetting(devhost, 'organizationName', 'Harlow County Office of the Auditor');
  await storeSetting(devhost, 'organizationHead', 'Dana Reyes');

  const dana = await client.createStaff({ email: 'dana@harlow.gov', displayName: 'Dana Reyes', roles: ['CAE', 'Manager'] });
  const omar = await client.createStaff({ email: 'omar@harlow.gov', displayName: 'Omar Ito', roles: ['Staff'] });
  await client.updateStaff(omar.id, { separationDate: day('2025-09-30') });
  await client.createCpeEvent(dana.id, { eventDate: day('2025-03-01'), topic: 'GAGAS update', minutes: 1440, category: 'Government' });
  await client.createCpeEvent(dana.id, { eventDate: day('2025-06-01'), topic: 'Data analytics', minutes: 1860, category: 'General' });
  await client.createCpeEvent(dana.id, { eventDate: day('2026-02-01'), topic: 'Fraud', minutes: 1500, category: 'General' });
  await client.createCpeEvent(omar.id, { eventDate: day('2025-04-01'), topic: 'Ethics', minutes: 90, category: 'Government' });

  const objective = await client.createQualityObjective({ component: 'Resources', code: 'RES-1', text: 'Staff have the competence the work needs.' });
  await client.createQualityRisk({ objectiveId: objective.id, description: 'CPE lapses.', likelihood: 'Medium', impact: 'High' });
  await client.createQmPolicy({ component: 'Resources', code: 'P-1', title: 'CPE policy', body: 'Every auditor keeps 80 hours.\nReviewed yearly.' });

  const payroll = await client.createEngagement({ title: 'Payroll Controls', category: 'FinancialAudit', year: 2025 });
  const outreach = await client.createEngagement({ title: 'Community Outreach Review', category: 'NonGagasEngagement', year: 2026 });
  const fleet = await client.createEngagement({ title: 'Fleet Fuel Cards', category: 'PerformanceAudit', year: 2023 });
  const assessment = await client.createIndependenceAssessment(payroll.id);
  await client.updateIndependence(assessment.id, { determination: 'Independent', status: 'Completed' });
  const lead = await client.assignEngagementStaff({ engagementId: payroll.id, staffId: dana.id, role: 'Lead' });
  await client.updateEngagementStaff(lead.id, { signedOn: day('2025-01-15') });
  await client.assignEngagementStaff({ engagementId: payroll.id, staffId: omar.id });
  await client.assignEngagementStaff({ engagementId: outreach.id, staffId: omar.id, role: 'Outreach helper' });
  await client.recordIndependenceAffirmation({ staffId: dana.id, year: 2025, receivedOn: day('2025-01-05') });
  await client.recordIndependenceAffirmation({ staffId: omar.id, year: 2023, receivedOn: day('2023-01-05') });

  await client.createQualityPlanItem({ year: 2023, activity: 'Fleet file review', category: 'Monitoring', targetDate: day('2023-05-01') });
  await client.createQualityPlanItem({ year: 2025, activity: 'Inspect two engagements', category: 'Monitoring', targetDate: day('2025-10-01') });
  await client.createCommitteeMember({ name: 'Lena Park', role: 'Chair', termStart: day('2024-01-01') });
  await client.createCommitteeComm({ commDate: day('2025-02-11'), type: 'Audit plan', subject: '2025 audit plan', method: 'Meeting' });
  await client.createCommitteeComm({ commDate: day('2022-02-11'), type: 'Audit plan', subject: '2022 audit plan' });

  await client.createFinding({ engagementId: payroll.id, title: 'Overtime approved after payment', severity: 'High', identifiedAt: day('2025-04-01'), dueDate: day('2025-08-01') });
  await client.createFinding({ engagementId: fleet.id, title: 'Cards shared between drivers', severity: 'Low', identifiedAt: day('2023-04-01') });
  await client.createPeerReview({ reviewingOrg: 'State Auditors Peer Program', reviewDate: day('2023-05-10'), rating: 'Pass' });
  await client.createInspection({ auditId: payroll.id, inspectionDate: day('2025-11-20'), inspectorName: 'Quinn Abbott' });
  await client.createInspection({ auditId: fleet.id, inspectionDate: day('2023-11-20'), inspectorName: 'Quinn Abbott' });
}

function pdfText(pdf: Buffer, name: string): string {
  const file = test.info().outputPath(`${name}.pdf`);
  writeFileSync(file, pdf);
  execFileSync('pdftoppm', ['-png', '-r', '60', '-l', '2', file, test.info().outputPath(name)]);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

const pdfPages = (text: string): number => text.split('\f').filter((sheet) => sheet.trim() !== '').length;

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(TODAY);
  await page.emulateMedia({ colorScheme: 'light' });
});

test.describe('the packet of a shop', () => {
  test('every section in order, filtered by the period as it is typed', async ({ devhost, shell }) => {
    await seedShop(devhost);
    const view = new PacketModel(shell);
    await view.open();
    await expect(shell.pageHeading).toHaveText('Peer Review Packet');
    await expect(view.period).toHaveValue('2024–2026');
    await expect(view.packet.locator('.packet-heading')).toHaveText(HEADINGS);
    await expect(view.packet.locator('header')).toContainText(
      'Harlow County Office of the Auditor · Prepared March 10, 2026' +
        'Audit organization head: Dana Reyes' +
        'Period covered: 2024–2026' +
        'Framework: GAGAS 2024 (Yellow Book) — risk-based System of Quality Management',
    );

    // The separated auditor stays in the CPE table.
    expect(await view.rows(3)).toEqual([
      ['Dana Reyes', 'CAE, Manager', '80 / 80 h', '24 / 24 h', '2025: 55 h · 2026: 25 h', 'On track'],
      // Omar left on Sep 30, 2025: 9 of 24 months are his, and 2026 asks nothing of him.
      ['Omar Ito', 'Staff', '1.5 / 30 h', '1.5 / 9 h', '2025: 1.5 h · 2026: 0 h (no minimum)', 'Below target'],
      [
        'CPE basis for Omar Ito: Full requirement. Prorated to 9 of 24 months (separated on Sep 30, 2025): 80 h → 30 h, 24 h → 9 h; ' +
          'a month counts when, on its first day, the person does GAGAS work and is not exempt; ' +
          'targets are prorated by those months out of 24 and rounded up to whole hours.',
      ],
    ]);
    expect(await view.rows(4)).toEqual([
      ['Community Outreach Review', 'Not required (non-GAGAS)', '—'],
      ['Payroll Controls', 'Independent', 'Completed'],
      ['Payroll Controls', 'Dana Reyes', 'Lead', 'Jan 15, 2025'],
      ['Payroll Controls', 'Omar Ito', '—', 'Outstanding'],
      ['Dana Reyes', '2025', 'Jan 5, 2025'],
    ]);
    expect(await view.rows(5)).toEqual([['2025', 'Inspect two engagements', '—', 'Oct 1, 2025', 'Not yet performed']]);
    expect(await view.rows(6)).toEqual([
      ['Lena Park', 'Chair', 'Jan 1, 2024 – open'],
      ['Feb 11, 2025', 'Audit plan', '2025 audit plan', 'Meeting'],
    ]);
    await expect(view.section(7)).toContainText('F-001 Overtime approved after payment — High · Open · overdue');
    await expect(view.section(7)).not.toContainText('Fleet Fuel Cards');
    await expect(view.section(8)).toContainText('Most recent review May 10, 2023 · next external peer review due May 10, 2026 (triennial).');
    expect(await view.rows(9)).toEqual([['Payroll Controls', 'Nov 20, 2025', 'Quinn Abbott', '—', 'Open']]);

    await view.period.fill('FY2023');
    await expect(view.section(3).locator('.packet-heading')).toContainText('two-year window 2022–2023');
    await expect(view.section(7)).toContainText('Fleet Fuel Cards');
    await expect(view.section(7)).not.toContainText('Payroll Controls');
    expect(await view.rows(5)).toEqual([['2023', 'Fleet file review', '—', 'May 1, 2023', 'Not yet performed']]);
    await expect(view.section(4)).not.toContainText('Engagement team independence statements');

    // No year in the text: nothing is filtered and the header loses its period line.
    await view.period.fill('');
    await expect(view.packet.locator('header')).not.toContainText('Period covered');
    await expect(view.section(6)).toContainText('2022 audit plan');
    expect((await view.rows(9)).map((row) => row[1])).toEqual(['Nov 20, 2025', 'Nov 20, 2023']);
    await expect(view.section(3).locator('.packet-heading')).toContainText('two-year window 2025–2026');
  });

  test('an empty shop says so in every section that can be empty', async ({ shell }) => {
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.packet.locator('header')).toContainText('Your organization · Prepared March 10, 2026');
    for (const text of [
      'No written policies recorded.',
      'No quality plan recorded for the period.',
      'No committee roster recorded.',
      'No communications recorded for the period.',
      'No external peer review on file.',
      'No internal inspections recorded in the period.',
      'No files attached to the records in this packet.',
    ]) {
      await expect(view.packet).toContainText(text);
    }
  });

  test('a failed read warns against printing and withholds the print button', async ({ devhost, page, shell }) => {
    await seedShop(devhost);
    // One person's CPE entries failing is enough.
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM cpe_event\b/.test(query), {
      error: 'database is locked',
    });
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.readFailure).toHaveText(
      'Couldn’t read the packet data — your records are intact, and this must not be printed as evidence. Close and reopen the app; if this persists, check that no backup or antivirus tool is holding the database file.',
    );
    await expect(view.printButton).toBeDisabled();
    await expect(view.packet).toContainText('No written policies recorded.');
    await expect(view.packet.locator('header')).toContainText('Your organization');
  });
});

test.describe('on paper', () => {
  test('the packet prints alone over several sheets, sections in order', async ({ devhost, page, shell }) => {
    await seedShop(devhost);
    const client = hostClient(devhost);
    const payroll = (await client.listEngagements()).find((engagement) => engagement.title === 'Payroll Controls')!;
    for (let index = 1; index <= 40; index += 1) {
      await client.createFinding({
        engagementId: payroll.id,
        title: `Exception ${index}: supporting documents missing for a sampled disbursement`,
        severity: index % 4 === 0 ? 'Critical' : 'Medium',
        identifiedAt: day('2025-05-01'),
      });
    }
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.packet.locator('.packet-heading')).toHaveCount(HEADINGS.length);

    // While printing, the page carries the packet's title and period: the file name a "Save as PDF" offers.
    await capturePrints(page);
    await view.printButton.click();
    // The stored record is hashed afresh before the print dialog opens.
    const period = await view.main.getByLabel('Period covered').inputValue();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles))
      .toEqual([`Peer Review Packet ${period}`]);
    // The page keeps the packet's name while the packet is shown, so the window has it long before a print.
    await expect(page).toHaveTitle(`Peer Review Packet ${period}`);

    await page.emulateMedia({ colorScheme: 'light' });
    await page.screenshot({ path: test.info().outputPath('packet-light.png') });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.screenshot({ path: test.info().outputPath('packet-dark.png') });

    const text = pdfText(await page.pdf({ format: 'Letter' }), 'packet');
    expect(pdfPages(text)).toBeGreaterThan(1);
    expect(pdfPages(text)).toBeLessThan(12);
    const flat = text.replace(/\s+/g, ' ');
    let from = 0;
    for (const heading of HEADINGS.map((heading) => heading.replace(/\s+/g, ' '))) {
      const at = flat.indexOf(heading, from);
      expect(at, heading).toBeGreaterThanOrEqual(from);
      from = at + heading.length;
    }
    for (const wanted of ['Harlow County Office of the Auditor · Prepared March 10, 2026', 'Exception 40:', 'Generated by Brellwick · March 10, 2026']) {
      expect(flat).toContain(wanted);
    }
    for (const unwanted of ['Staff & CPE', 'brellwick.com', 'Print / Save as PDF', 'A single evidence pack', 'e.g., FY2024']) {
      expect(flat).not.toContain(unwanted);
    }
  });
});

/** The shop with three files on records the packet shows, and one on a record it does not. */
async function attachEvidence(devhost: RunningDevhost) {
  await seedShop(devhost);
  const client = hostClient(devhost);
  const findings = await client.listFindings();
  const overtime = findings.find((finding) => finding.title.startsWith('Overtime'))!;
  const fleetCards = findings.find((finding) => finding.title.startsWith('Cards'))!;
  const [review] = await client.listPeerReviews();
  const fraud = (await client.listCpeEvents()).find((entry) => entry.topic === 'Fraud')!;
  const files = {
    reply: Buffer.alloc(3000, 7),
    report: Buffer.from('The published report.'),
    certificate: Buffer.alloc(2_200_000, 1),
  };
  const reply = await attachStored(devhost, 'finding', overtime.id, 'Overtime response.pdf', files.reply);
  const report = await attachStored(devhost, 'peer_review', review!.id, 'Peer review report.pdf', files.report);
  const certificate = await attachStored(devhost, 'cpe_event', fraud.id, 'Fraud certificate.png', files.certificate, 'image/png');
  // A 2023 engagement's finding: outside the period, so its file is not listed.
  await attachStored(devhost, 'finding', fleetCards.id, 'Old fleet memo.pdf', Buffer.from('memo'));
  // The signed evaluation of the period comes with its evidence; one of 2023 does not.
  const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2025' });
  const evaluationFile = await attachStored(devhost, 'quality_evaluation', evaluation.id, 'FY2025 QC report.pdf', Buffer.from('summary'));
  const signed = await client.signQualityEvaluation(evaluation.id, {
    conclusion: 'Achieves',
    conclusionBasis: 'Monitoring found no deficiency.',
    signedByName: 'Dana Reyes',
    signedByTitle: 'County Auditor',
  });
  const old = await client.createQualityEvaluation({ periodLabel: 'FY2023' });
  await attachStored(devhost, 'quality_evaluation', old.id, 'FY2023 summary.pdf', Buffer.from('old summary'));
  for (const [stored, bytes] of [[reply, files.reply], [report, files.report], [certificate, files.certificate]] as const) {
    expect(stored.sha256).toBe(createHash('sha256').update(bytes).digest('hex'));
  }
  const signedOn = signed.signedAt!.toLocaleDateString('en-US', { timeZone: 'UTC', year: 'numeric', month: 'short', day: 'numeric' });
  return { overtime, reply, report, certificate, evaluationFile, signedOn };
}

test.describe('attached evidence', () => {
  test('lists the files of the records shown, each with its SHA-256, on screen and on paper', async ({ devhost, page, shell }) => {
    const { overtime, reply, report, certificate, evaluationFile, signedOn } = await attachEvidence(devhost);

    const view = new PacketModel(shell);
    await view.open();
    await expect(view.section(10).locator('.packet-heading')).toHaveText('10 · Attached evidence');
    expect(await view.rows(10)).toEqual([
      ['01', 'CPE · Dana Reyes · Fraud (Feb 1, 2026)', 'Fraud certificate.png', '2.1 MB', groupedDigest(certificate.sha256)],
      ['02', `Finding ${overtime.shortId} Overtime approved after payment`, 'Overtime response.pdf', '3 KB', groupedDigest(reply.sha256)],
      ['03', 'Peer review · State Auditors Peer Program (May 10, 2023)', 'Peer review report.pdf', '1 KB', groupedDigest(report.sha256)],
      ['04', `Annual evaluation · FY2025 (signed ${signedOn})`, 'FY2025 QC report.pdf', '1 KB', groupedDigest(evaluationFile.sha256)],
    ]);

    const text = pdfText(await page.pdf({ format: 'Letter' }), 'packet-evidence');
    expect(text).toContain('Attached evidence');
    expect(text).toContain('Fraud certificate.png');
    expect(text).not.toContain('Old fleet memo.pdf');
    expect(text).toContain('FY2025 QC report.pdf');
    expect(text).not.toContain('FY2023 summary.pdf');
    for (const stored of [reply, report, certificate]) {
      for (const group of groupedDigest(stored.sha256).split(' ')) expect(text).toContain(group);
    }
  });

  const spoil: [mark: string, how: string, spoil: (devhost: RunningDevhost, stored: { id: string; sha256: string }) => Promise<void>][] = [
    [
      'damaged',
      'its stored bytes changed',
      async (devhost, stored) => {
        const store = join(devhost.dataDir, 'attachments.db');
        execFileSync('sqlite3', [
          store,
          `UPDATE content SET bytes = zeroblob(length(bytes)) WHERE id = (SELECT content_id FROM stored WHERE sha256 = '${stored.sha256}')`,
        ]);
      },
    ],
    [
      'missing from the store',
      'its record naming bytes the store never had',
      (devhost, stored) => changeStoredRows(devhost, 'UPDATE attachment SET sha256 = $1 WHERE id = $2', ['0'.repeat(64), stored.id]),
    ],
  ];
  for (const [mark, how, spoilIt] of spoil) {
    test(`a file with ${how} is marked “${mark}” where it is listed`, async ({ devhost, shell }) => {
      await seedShop(devhost);
      const [review] = await hostClient(devhost).listPeerReviews();
      const stored = await attachStored(devhost, 'peer_review', review!.id, 'Peer review report.pdf', Buffer.from('The published report.'));
      await spoilIt(devhost, stored);
      const view = new PacketModel(shell);
      await view.open();
      await expect(view.section(10).locator('tbody tr .orv-attachment-damaged')).toHaveText(mark);
    });
  }
  test('“Export packet with attachments” writes every listed file under its number, checked, and opens the print dialog for the packet', async ({ devhost, page, shell }) => {
    const { reply, report, certificate, evaluationFile } = await attachEvidence(devhost);
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.digest).toHaveText(/^Content digest/);
    await capturePrints(page);

    await view.exportButton.click();
    const title = `Peer Review Packet ${await view.period.inputValue()}`;
    const folder = join(devhost.dataDir, 'downloads', title);
    await expect(view.exportStatus).toHaveText(
      `The 4 attached files and SHA256SUMS.txt are in ${folder}. Save the packet there too: choose \u201cSave as PDF\u201d in the print dialog and that folder.`,
    );
    // The test host shows the page in a browser: the packet is saved from its print dialog, under the packet's title.
    await expect.poll(() => page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles)).toEqual([title]);
    const expected = [
      ['01 Fraud certificate.png', certificate.sha256],
      ['02 Overtime response.pdf', reply.sha256],
      ['03 Peer review report.pdf', report.sha256],
      ['04 FY2025 QC report.pdf', evaluationFile.sha256],
    ];
    expect(readdirSync(folder).sort()).toEqual([...expected.map(([name]) => name), 'SHA256SUMS.txt']);
    for (const [name, sha256] of expected) {
      expect(createHash('sha256').update(readFileSync(join(folder, name!))).digest('hex'), name).toBe(sha256);
    }
    expect(readFileSync(join(folder, 'SHA256SUMS.txt'), 'utf8')).toBe(expected.map(([name, sha256]) => `${sha256}  ${name}\n`).join(''));

    // The outcome reads in both themes, and the button is reached by Tab from the period field.
    const found: string[] = [];
    for (const theme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: theme });
      found.push(...(await axeViolations(page, `packet after an export, ${theme}`)));
      if (SHOTS) await view.main.screenshot({ path: join(SHOTS, `packet-exported-${theme}.png`) });
      if (SHOTS) await view.section(10).screenshot({ path: join(SHOTS, `packet-evidence-${theme}.png`) });
    }
    expect(found).toEqual([]);
    await view.period.focus();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await expect(view.exportButton).toBeFocused();
  });

  test('a damaged file stops the export, says which, and leaves nothing in Downloads', async ({ devhost, page, shell }) => {
    const { report } = await attachEvidence(devhost);
    execFileSync('sqlite3', [
      join(devhost.dataDir, 'attachments.db'),
      `UPDATE content SET bytes = zeroblob(length(bytes)) WHERE id = (SELECT content_id FROM stored WHERE sha256 = '${report.sha256}')`,
    ]);
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.digest).toHaveText(/^Content digest/);
    await capturePrints(page);
    await view.exportButton.click();
    await expect(view.main.getByRole('alert').filter({ hasText: 'not exported' })).toHaveText(
      'The packet was not exported: \u201cPeer review report.pdf\u201d is damaged: its bytes no longer match their SHA-256, so the packet was not exported.',
    );
    expect(readdirSync(join(devhost.dataDir, 'downloads'))).toEqual([]);
    expect(await page.evaluate(() => (window as unknown as { printedTitles: string[] }).printedTitles)).toEqual([]);
    await expect(view.exportButton).toBeEnabled();
  });
});

test.describe('the packet’s content digest', () => {
  const DIGEST = /^Content digest \(SHA-256\): ((?:[0-9a-f]{8} ){7}[0-9a-f]{8})$/;

  test('follows the period, is the same on a second printout, and prints in the header', async ({ devhost, page, shell }) => {
    await seedShop(devhost);
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.digest).toHaveText(DIGEST);
    const first = await view.digest.textContent();

    await view.period.fill('FY2025');
    await expect(view.digest).toHaveText(DIGEST);
    await expect(view.digest).not.toHaveText(first!);
    const oneYear = await view.digest.textContent();

    // Back to the first period: the first digest again.
    await view.period.fill('2024\u20132026');
    await expect(view.digest).toHaveText(first!);

    // Opened again a day later, unchanged records give the same digest, though the preparation date moves.
    await page.clock.setFixedTime(new Date('2026-03-11T09:00:00'));
    await view.open();
    await expect(view.packet).toContainText('Prepared March 11, 2026');
    await expect(view.digest).toHaveText(first!);

    // A record of the period changes it; printing carries it under the header.
    await hostClient(devhost).createQualityPlanItem({ year: 2025, activity: 'Added later', category: 'Monitoring', targetDate: day('2025-12-01') });
    await view.open();
    await expect(view.digest).toHaveText(DIGEST);
    await expect(view.digest).not.toHaveText(first!);
    await view.period.fill('FY2025');
    await expect(view.digest).toHaveText(DIGEST);
    await expect(view.digest).not.toHaveText(oneYear!);
    const printed = (await view.digest.textContent())!;
    await expect(view.printButton).toBeEnabled();
    const flat = pdfText(await page.pdf({ format: 'Letter' }), 'packet-digest').replace(/\s+/g, ' ');
    expect(flat).toContain(printed);
    expect(flat.indexOf(printed)).toBeLessThan(flat.indexOf('1 \u00b7 System of Quality Management'));
  });

  test('a signed evaluation of the period changed after signing replaces the digest line', async ({ devhost, page, shell }) => {
    await seedShop(devhost);
    const client = hostClient(devhost);
    const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2025' });
    await client.signQualityEvaluation(evaluation.id, {
      conclusion: 'Achieves',
      conclusionBasis: 'Two inspections.',
      signedByName: 'Dana Reyes',
      signedByTitle: 'Chief Auditor',
    });
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.digest).toHaveText(DIGEST);

    await changeStoredRows(devhost, "UPDATE quality_evaluation SET conclusion_basis = 'No inspections.' WHERE id = $1", [evaluation.id]);
    await view.open();
    const warning = view.main.getByRole('alert');
    await expect(warning).toHaveText(
      'The signed evaluation FY2025 was changed after signing: its stored record no longer matches its content digest. ' +
        'A printed packet says \u201cRecord changed after signing\u201d in place of its own digest.',
    );
    await expect(view.digest).toHaveText('Record changed after signing \u2014 this copy does not match its digest');
    const flat = pdfText(await page.pdf({ format: 'Letter' }), 'packet-changed').replace(/\s+/g, ' ');
    expect(flat).toContain('Record changed after signing \u2014 this copy does not match its digest');
    expect(flat).not.toContain('Content digest (SHA-256)');
    expect(flat).not.toContain('The signed evaluation FY2025');

    // A packet for years the evaluation is not in keeps its own digest.
    await view.period.fill('FY2026');
    await expect(view.digest).toHaveText(DIGEST);
    await expect(warning).toHaveCount(0);
  });

  test('a failed read leaves the digest out', async ({ page, shell }) => {
    await answerCommands(page, (command, query) => command === hostCommands.select && /\bFROM staff\b/.test(query), { error: 'disk I/O error' });
    const view = new PacketModel(shell);
    await view.open();
    await expect(view.readFailure).toBeVisible();
    await expect(view.digest).toHaveCount(0);
  });
});

test('a long engagement title wraps on paper; the determination and status keep whole words', async ({ devhost, page, shell }) => {
  const client = hostClient(devhost);
  const title =
    'Citywide Procurement Card Program Compliance and Internal Control Review for Fiscal Years 2025 Through 2026';
  const engagement = await client.createEngagement({ title, category: 'PerformanceAudit', year: 2026 });
  const assessment = await client.createIndependenceAssessment(engagement.id);
  await client.updateIndependence(assessment.id, { determination: 'Independent', status: 'Completed' });
  const view = new PacketModel(shell);
  await view.open();
  // About the width of a Letter sheet inside its margins.
  await page.setViewportSize({ width: 720, height: 700 });
  await page.emulateMedia({ media: 'print' });
  const row = view.packet.getByRole('row').filter({ hasText: 'Citywide Procurement' });
  // One line each: a word broken letter by letter would take several.
  for (const word of ['Independent', 'Completed']) {
    const lines = await row.getByRole('cell', { name: word, exact: true }).evaluate((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return new Set(Array.from(range.getClientRects()).map((rect) => Math.round(rect.top))).size;
    });
    expect(lines, word).toBe(1);
  }
});
