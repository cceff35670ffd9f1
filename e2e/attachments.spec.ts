// Files kept with their records, through the real host: chosen with the file
// input the "Attach file" button opens, or dropped on the record; listed under
// it; opened through the opener with a temporary copy; saved as a download;
// removed with the two-step delete; refused in the host's words.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import type { AttachableTable } from '../ui/client/records/attachments';
import type { RunningDevhost } from '../ui/tests/devhost';
import { expect, test } from './fixtures';
import { attachStored, day, hostClient, storedRows } from './host-records';
import { AttachmentsModel } from './models/attachments-model';
import type { ShellModel } from './models/shell-model';
import { StaffModel } from './models/staff-model';

const YEAR = new Date().getFullYear();
const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');
const pdf = (name: string, size = 1500, fill = 1) => ({ name, mimeType: 'application/pdf', buffer: Buffer.alloc(size, fill) });

interface Shop {
  findingName: string;
  findingId: string;
}

/** One record of every kind that takes files, in the audit year the pages open on. */
async function seedRecords(devhost: RunningDevhost): Promise<Record<AttachableTable, string> & Shop> {
  const client = hostClient(devhost);
  const dana = await client.createStaff({ displayName: 'Dana Whitcombe', email: 'dana@calder.example', roles: ['CAE'] });
  const cpe = await client.createCpeEvent(dana.id, { eventDate: day(`${YEAR}-02-10`), topic: 'Yellow Book 2024', minutes: 480, category: 'Government' });
  const cash = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: YEAR });
  const affirmation = await client.recordIndependenceAffirmation({ staffId: dana.id, year: YEAR, receivedOn: day(`${YEAR}-01-15`) });
  const team = await client.assignEngagementStaff({ engagementId: cash.id, staffId: dana.id, role: 'Lead' });
  const assessment = await client.createIndependenceAssessment(cash.id);
  const finding = await client.createFinding({ engagementId: cash.id, title: 'Unreconciled deposits', severity: 'High', identifiedAt: day(`${YEAR}-03-01`) });
  const review = await client.createPeerReview({ reviewingOrg: 'State Auditors Peer Program', reviewDate: day(`${YEAR - 1}-05-10`), rating: 'Pass' });
  const inspection = await client.createInspection({ auditId: cash.id, inspectionDate: day(`${YEAR}-04-20`), inspectorName: 'Quinn Abbott' });
  const evaluation = await client.createQualityEvaluation({ periodLabel: `FY${YEAR}` });
  return {
    cpe_event: cpe.id,
    independence_affirmation: affirmation.id,
    engagement_staff: team.id,
    independence_assessment: assessment.id,
    finding: finding.id,
    peer_review: review.id,
    qc_inspection: inspection.id,
    quality_evaluation: evaluation.id,
    findingName: `${finding.shortId} Unreconciled deposits`,
    findingId: finding.id,
  };
}

async function openPage(shell: ShellModel, label: string): Promise<void> {
  await shell.open();
  await shell.goTo(label);
  await expect(shell.page.getByText('Loading…', { exact: true })).toHaveCount(0);
}

const storedFiles = (devhost: RunningDevhost) =>
  storedRows<{ record_table: string; record_id: string; file_name: string; size: number; sha256: string }>(
    devhost,
    'SELECT record_table, record_id, file_name, size, sha256 FROM attachment ORDER BY attached_at, file_name',
  );

/** Each kind of record: where it is, what it is called in its labels, and how its page is brought to show it. */
const places: [table: AttachableTable, page: string, record: (shop: Shop) => string, show?: (page: Page) => Promise<void>][] = [
  ['cpe_event', 'Staff & CPE', () => `CPE entry Yellow Book 2024, 2/10/${YEAR}`, (page) => page.getByRole('main').getByText('Dana Whitcombe', { exact: true }).first().click()],
  ['independence_affirmation', 'Independence & Objectivity', () => `Dana Whitcombe\u2019s ${YEAR} affirmation`],
  ['engagement_staff', 'Independence & Objectivity', () => 'Dana Whitcombe\u2019s statement for Cash Handling'],
  ['independence_assessment', 'Independence & Objectivity', () => 'Cash Handling assessment'],
  ['finding', 'Findings', (shop) => shop.findingName],
  ['peer_review', 'Monitoring', () => 'State Auditors Peer Program'],
  ['qc_inspection', 'Monitoring', () => 'Cash Handling inspection'],
  ['quality_evaluation', 'Annual Evaluation', () => `evaluation FY${YEAR}`, (page) => page.getByRole('main').getByRole('button', { name: new RegExp(`^FY${YEAR}`) }).click()],
];

test.describe('every kind of record takes files', () => {
  for (const [table, label, record, show] of places) {
    test(`a ${table.replace(/_/g, ' ')} on ${label}`, async ({ devhost, page, shell }) => {
      const shop = await seedRecords(devhost);
      const files = new AttachmentsModel(page);
      await openPage(shell, label);
      await show?.(page);
      const name = record(shop);
      await expect(files.attachButton(name)).toBeVisible();
      await files.attach(name, [pdf('Signed copy.pdf', 1500), { name: 'Scan.png', mimeType: 'image/png', buffer: Buffer.alloc(3_300_000, 9) }]);
      await expect(files.names(name)).toHaveText(['Signed copy.pdf', 'Scan.png']);
      await expect(files.item(name, 'Signed copy.pdf')).toContainText('1 KB');
      await expect(files.item(name, 'Scan.png')).toContainText('3.1 MB');
      await expect(files.item(name, 'Scan.png')).toContainText(/attached \w{3} \d{1,2}, \d{4}/);
      const stored = await storedFiles(devhost);
      expect(stored.map((row) => [row.record_table, row.record_id, row.file_name])).toEqual([
        [table, shop[table], 'Signed copy.pdf'],
        [table, shop[table], 'Scan.png'],
      ]);
      expect(stored[1]!.sha256).toBe(sha256(Buffer.alloc(3_300_000, 9)));
    });
  }
});

test.describe('a finding’s files', () => {
  test('opened with a temporary copy, saved as a download, removed in two steps', async ({ devhost, page, shell }) => {
    const shop = await seedRecords(devhost);
    const files = new AttachmentsModel(page);
    await openPage(shell, 'Findings');
    const name = shop.findingName;
    const reply = pdf('Management reply.pdf', 40_000, 4);
    await files.attach(name, [reply]);
    await expect(files.names(name)).toHaveText(['Management reply.pdf']);

    await files.open(name, 'Management reply.pdf').click();
    await expect.poll(async () => (await devhost.opened()).files.length).toBe(1);
    const [copy] = (await devhost.opened()).files;
    expect(copy).toMatch(/[/\\]Management reply\.pdf$/);
    expect(sha256(readFileSync(copy!))).toBe(sha256(reply.buffer));

    const download = page.waitForEvent('download');
    await files.saveCopy(name, 'Management reply.pdf').click();
    const saved = await download;
    expect(saved.suggestedFilename()).toBe('Management reply.pdf');
    expect(sha256(readFileSync(await saved.path()))).toBe(sha256(reply.buffer));
    // The page says where the copy went, as the other downloads do.
    await expect(page.getByRole('main').getByRole('region', { name }).getByRole('status')).toHaveText(
      'Saved a copy of \u201cManagement reply.pdf\u201d to your Downloads.',
    );

    await files.remove(name, 'Management reply.pdf');
    await expect(files.list(name)).toHaveCount(0);
    expect(await storedFiles(devhost)).toEqual([]);
  });

  test('deleting the finding says how many files go with it, and takes them', async ({ devhost, page, shell }) => {
    const shop = await seedRecords(devhost);
    const files = new AttachmentsModel(page);
    await openPage(shell, 'Findings');
    await files.attach(shop.findingName, [pdf('One.pdf', 10, 1), pdf('Two.pdf', 10, 2)]);
    await expect(files.names(shop.findingName)).toHaveCount(2);
    const card = page.getByRole('main').getByRole('region', { name: shop.findingName });
    await card.getByRole('button', { name: 'Delete finding' }).click();
    await card.getByRole('button', { name: 'Delete + 2 attachments?' }).click();
    await expect(card).toHaveCount(0);
    expect(await storedFiles(devhost)).toEqual([]);
  });

  test('a file dropped on the card is attached to it, with a hint while it is dragged over', async ({ devhost, page, shell }) => {
    const shop = await seedRecords(devhost);
    const files = new AttachmentsModel(page);
    await openPage(shell, 'Findings');
    const card = page.getByRole('main').getByRole('region', { name: shop.findingName });
    const dropped = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['bank statement'], 'Bank statement.pdf', { type: 'application/pdf' }));
      return transfer;
    });
    await card.dispatchEvent('dragenter', { dataTransfer: dropped });
    await expect(card.getByText(`Drop to attach to ${shop.findingName}`)).toBeVisible();
    await expect(card).toHaveClass(/orv-attach-drop-active/);
    await card.dispatchEvent('drop', { dataTransfer: dropped });
    await expect(files.names(shop.findingName)).toHaveText(['Bank statement.pdf']);
    await expect(card).not.toHaveClass(/orv-attach-drop-active/);
    expect((await storedFiles(devhost)).map((row) => row.sha256)).toEqual([sha256(Buffer.from('bank statement'))]);
  });

  test('an empty file or one over 50 MB is refused in plain words, and nothing is kept', async ({ devhost, page, shell }) => {
    test.setTimeout(60_000);
    const shop = await seedRecords(devhost);
    const files = new AttachmentsModel(page);
    await openPage(shell, 'Findings');
    const large = test.info().outputPath('Scanned binder.tiff');
    writeFileSync(large, Buffer.alloc(50 * 1024 * 1024 + 1, 2));
    await files.attach(shop.findingName, [pdf('Empty.pdf', 0)]);
    await expect(files.error(shop.findingName)).toHaveText('\u201cEmpty.pdf\u201d is empty: there is nothing to attach.');
    await files.attach(shop.findingName, large);
    await expect(files.error(shop.findingName)).toHaveText('\u201cScanned binder.tiff\u201d is 50.1 MB; a file attached here may be at most 50 MB.');
    await expect(files.list(shop.findingName)).toHaveCount(0);
    expect(await storedFiles(devhost)).toEqual([]);
  });

  test('the button opens the system’s file chooser for several files', async ({ devhost, page, shell }) => {
    const shop = await seedRecords(devhost);
    const files = new AttachmentsModel(page);
    await openPage(shell, 'Findings');
    const chooser = page.waitForEvent('filechooser');
    await files.attachButton(shop.findingName).focus();
    await page.keyboard.press('Enter');
    const opened = await chooser;
    expect(opened.isMultiple()).toBe(true);
    await opened.setFiles([pdf('Chosen.pdf')]);
    await expect(files.names(shop.findingName)).toHaveText(['Chosen.pdf']);
  });
});

test('deleting a person says how many files of theirs go with them, and takes them', async ({ devhost, page, shell }) => {
  const shop = await seedRecords(devhost);
  for (const table of ['cpe_event', 'independence_affirmation', 'engagement_staff'] as const) {
    await attachStored(devhost, table, shop[table], `${table}.pdf`, Buffer.from(table));
  }
  // A file of a record that stays: not counted, and kept.
  await attachStored(devhost, 'finding', shop.findingId, 'Kept.pdf', Buffer.from('kept'));
  const staff = new StaffModel(shell);
  await staff.open();
  await staff.card('Dana Whitcombe').click();
  await staff.detailAction('Delete').click();
  await expect(staff.detailAction(/^Delete \+ CPE history\?/)).toHaveText(
    'Delete + CPE history? This deletes 1 CPE entry, 1 affirmation, 1 engagement statement and 3 attachments.',
  );
  await staff.detailAction(/^Delete \+ CPE history\?/).click();
  await expect(staff.card('Dana Whitcombe')).toHaveCount(0);
  expect((await storedFiles(devhost)).map((row) => row.file_name)).toEqual(['Kept.pdf']);
});
