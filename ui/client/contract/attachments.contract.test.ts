// Attachments through both data clients: a file goes in, is listed with its
// record, reads back byte for byte with its SHA-256, is kept once however
// often it is attached, goes with its record, and is refused in the host's
// words when it cannot be kept. The database block checks the host's own
// refusals, which the client's early checks would otherwise hide.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { clientKinds, contractTargets, type ClientKind } from '../../tests/contract';
import type { DataClient } from '../data-client';
import { hostCommands } from '../host-commands';
import {
  ATTACHMENT_GONE,
  MAX_ATTACHMENT_BYTES,
  RECORD_GONE,
  SUMS_FILE_NAME,
  attachableTables,
  type AttachableTable,
  type EvidenceExport,
} from '../records/attachments';

const targets = contractTargets();
const DB = 'sqlite:tarnwick.db';
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const mark = (): string => Math.random().toString(36).slice(2, 10);

/** A file whose bytes differ from every other test's, so de-duplication is only ever deliberate. */
function fileOf(name: string, size: number, type = 'application/pdf', fill = mark()): File {
  const bytes = new Uint8Array(size);
  const seed = new TextEncoder().encode(fill);
  for (let index = 0; index < size; index += 1) bytes[index] = (seed[index % seed.length]! + index * 31) & 0xff;
  return new File([bytes], name, { type });
}

async function sha256Of(blob: Blob): Promise<string> {
  return createHash('sha256').update(new Uint8Array(await blob.arrayBuffer())).digest('hex');
}

interface Made {
  id: string;
  /** Deletes the record the way its page does (for an assessment: with its engagement). */
  remove(): Promise<void>;
}

/** One record of each kind that takes attachments, made fresh. */
async function makeRecord(client: DataClient, table: AttachableTable): Promise<Made> {
  const person = async () => client.createStaff({ displayName: `Pat ${mark()}`, email: `${mark()}@example.gov`, roles: ['Staff'] });
  const engagement = () => client.createEngagement({ title: `Audit ${mark()}`, category: 'PerformanceAudit', status: 'Active', year: 2026 });
  switch (table) {
    case 'cpe_event': {
      const staff = await person();
      const entry = await client.createCpeEvent(staff.id, { eventDate: day('2026-02-10'), topic: 'Ethics', hours: 2, category: 'Government' });
      return { id: entry.id, remove: () => client.deleteCpeEvent(entry.id) };
    }
    case 'independence_affirmation': {
      const staff = await person();
      const affirmation = await client.recordIndependenceAffirmation({ staffId: staff.id, year: 2026, receivedOn: day('2026-01-15') });
      return { id: affirmation.id, remove: () => client.deleteIndependenceAffirmation(affirmation.id) };
    }
    case 'engagement_staff': {
      const [staff, work] = [await person(), await engagement()];
      const team = await client.assignEngagementStaff({ engagementId: work.id, staffId: staff.id, role: 'Lead' });
      return { id: team.id, remove: () => client.removeEngagementStaff(team.id) };
    }
    case 'independence_assessment': {
      const work = await engagement();
      const assessment = await client.createIndependenceAssessment(work.id);
      return { id: assessment.id, remove: () => client.deleteEngagement(work.id) };
    }
    case 'finding': {
      const finding = await client.createFinding({ title: `Late ${mark()}`, severity: 'High', identifiedAt: day('2026-03-01') });
      return { id: finding.id, remove: () => client.deleteFinding(finding.id) };
    }
    case 'peer_review': {
      const review = await client.createPeerReview({ reviewingOrg: `Board ${mark()}`, reviewDate: day('2024-09-15'), rating: 'Pass' });
      return { id: review.id, remove: () => client.deletePeerReview(review.id) };
    }
    case 'qc_inspection': {
      const work = await engagement();
      const inspection = await client.createInspection({ auditId: work.id, inspectionDate: day('2026-05-12'), inspectorName: 'Dana' });
      return { id: inspection.id, remove: () => client.deleteInspection(inspection.id) };
    }
    case 'quality_evaluation': {
      const evaluation = await client.createQualityEvaluation({ periodLabel: `FY ${mark()}` });
      return { id: evaluation.id, remove: () => client.deleteQualityEvaluation(evaluation.id) };
    }
  }
}

/** The folder an export wrote: on the desktop as it is; the preview's .zip opened by Python's own reader. */
async function exportedFolder(exported: EvidenceExport, folderName: string): Promise<string> {
  if (!exported.download) return exported.location;
  const into = mkdtempSync(join(tmpdir(), 'tessary-export-'));
  const zip = join(into, exported.download.fileName);
  writeFileSync(zip, new Uint8Array(await exported.download.bytes.arrayBuffer()));
  execFileSync('python3', ['-c', 'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nz.extractall(sys.argv[2])', zip, into]);
  return join(into, folderName);
}

const ofRecord = async (client: DataClient, table: AttachableTable, id: string) =>
  (await client.listAttachments(table)).filter((attachment) => attachment.recordId === id);

describe.each(clientKinds)('attachments on the %s client', (kind: ClientKind) => {
  it('keeps a file with its record: listed, read back byte for byte, checked, then removed', async () => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'finding');
    const file = fileOf('Working papers.pdf', 3000);
    const before = Date.now();
    const attachment = await client.attachFile('finding', record.id, file);

    expect(attachment).toMatchObject({
      recordTable: 'finding',
      recordId: record.id,
      fileName: 'Working papers.pdf',
      mediaType: 'application/pdf',
      size: 3000,
      sha256: await sha256Of(file),
    });
    expect(attachment.id).toMatch(/^att_/);
    expect(attachment.attachedAt.getTime()).toBeGreaterThanOrEqual(before - 1000);
    expect(await ofRecord(client, 'finding', record.id)).toEqual([attachment]);
    expect((await client.listAttachments()).map((a) => a.id)).toContain(attachment.id);
    expect((await client.listAttachments('peer_review')).map((a) => a.id)).not.toContain(attachment.id);

    const copy = await client.readAttachment(attachment.id);
    expect(copy.size).toBe(3000);
    expect(copy.type).toBe('application/pdf');
    expect(await sha256Of(copy)).toBe(attachment.sha256);
    expect(await client.checkAttachment(attachment.id)).toBe('ok');

    await client.removeAttachment(attachment.id);
    expect(await ofRecord(client, 'finding', record.id)).toEqual([]);
    await expect(client.removeAttachment(attachment.id)).resolves.toBeUndefined();
    await expect(client.readAttachment(attachment.id)).rejects.toThrow(ATTACHMENT_GONE);
  });

  it('sends a file of several chunks, telling its progress up to the whole, and lists a record’s files by time attached', async () => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'peer_review');
    const size = 2 * 1024 * 1024 + 12345;
    const file = fileOf('report.pdf', size);
    const told: number[] = [];
    const first = await client.attachFile('peer_review', record.id, file, (sent, total) => {
      expect(total).toBe(size);
      told.push(sent);
    });
    expect(told[0]).toBe(0);
    expect(told.at(-1)).toBe(size);
    expect([...told].sort((a, b) => a - b)).toEqual(told);
    if (kind === 'database') expect(told).toEqual([0, 1048576, 2097152, size]);
    expect(await sha256Of(await client.readAttachment(first.id))).toBe(await sha256Of(file));

    const second = await client.attachFile('peer_review', record.id, fileOf('a letter.txt', 10, ''));
    expect(second.mediaType).toBe('application/octet-stream');
    expect((await ofRecord(client, 'peer_review', record.id)).map((a) => a.fileName)).toEqual(['report.pdf', 'a letter.txt']);
  });

  it('keeps the same bytes once: attached twice, either reference may go and the other still reads', async () => {
    const client = targets.client(kind);
    const [one, other] = [await makeRecord(client, 'cpe_event'), await makeRecord(client, 'cpe_event')];
    const fill = mark();
    const a = await client.attachFile('cpe_event', one.id, fileOf('certificate.pdf', 5000, 'application/pdf', fill));
    const b = await client.attachFile('cpe_event', other.id, fileOf('same certificate.pdf', 5000, 'application/pdf', fill));
    expect(b.sha256).toBe(a.sha256);
    expect(b.id).not.toBe(a.id);
    await client.removeAttachment(a.id);
    expect(await sha256Of(await client.readAttachment(b.id))).toBe(a.sha256);
    expect(await client.checkAttachment(b.id)).toBe('ok');
  });

  it.each([
    ['an empty file', () => fileOf('empty.pdf', 0), '\u201cempty.pdf\u201d is empty: there is nothing to attach.'],
    // Rounded up: one byte over never reads as the limit itself.
    ['a file one byte over 50 MB', () => fileOf('scan.tiff', MAX_ATTACHMENT_BYTES + 1), '\u201cscan.tiff\u201d is 50.1 MB; a file attached here may be at most 50 MB.'],
    ['a much larger file', () => fileOf('video.mp4', 60 * 1024 * 1024 + 600_000), '\u201cvideo.mp4\u201d is 60.6 MB; a file attached here may be at most 50 MB.'],
    ['a name with a folder', () => fileOf('papers/a.pdf', 10), '\u201cpapers/a.pdf\u201d is not a file name.'],
    ['a name with a Windows folder', () => fileOf('C:\\a.pdf', 10), '\u201cC:\\a.pdf\u201d is not a file name.'],
    ['a name of two dots', () => fileOf('..', 10), '\u201c..\u201d is not a file name.'],
    ['a name with a control character, shown as ?', () => fileOf('a\u0007.pdf', 10), '\u201ca?.pdf\u201d is not a file name.'],
  ])('refuses %s in the user’s words and keeps nothing', async (_, file, text) => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'finding');
    await expect(client.attachFile('finding', record.id, file())).rejects.toThrow(text);
    expect(await ofRecord(client, 'finding', record.id)).toEqual([]);
  });

  it('refuses a record that does not exist, or no longer does, and a kind that takes no files', async () => {
    const client = targets.client(kind);
    await expect(client.attachFile('finding', 'fnd_missing', fileOf('a.pdf', 10))).rejects.toThrow(RECORD_GONE);
    const record = await makeRecord(client, 'finding');
    await record.remove();
    await expect(client.attachFile('finding', record.id, fileOf('a.pdf', 10))).rejects.toThrow(RECORD_GONE);
    await expect(client.attachFile('engagement' as AttachableTable, 'eng_x', fileOf('a.pdf', 10))).rejects.toThrow('\u201cengagement\u201d is not a kind of record that takes files.');
    await expect(client.checkAttachment('att_missing')).rejects.toThrow(ATTACHMENT_GONE);
  });

  it.each(attachableTables)('deleting a %s record takes its attachments with it', async (table) => {
    const client = targets.client(kind);
    const record = await makeRecord(client, table);
    const kept = await makeRecord(client, table);
    await client.attachFile(table, record.id, fileOf('one.pdf', 20));
    await client.attachFile(table, record.id, fileOf('two.png', 20, 'image/png'));
    const other = await client.attachFile(table, kept.id, fileOf('kept.pdf', 20));
    expect(await ofRecord(client, table, record.id)).toHaveLength(2);
    await record.remove();
    expect(await ofRecord(client, table, record.id)).toEqual([]);
    expect(await ofRecord(client, table, kept.id)).toEqual([other]);
  });

  it('a person deleted takes the attachments of their CPE entries', async () => {
    const client = targets.client(kind);
    const staff = await client.createStaff({ displayName: 'Lee Moss', email: `${mark()}@example.gov`, roles: ['Staff'] });
    const entry = await client.createCpeEvent(staff.id, { eventDate: day('2026-02-10'), topic: 'Sampling', hours: 4, category: 'Government' });
    await client.attachFile('cpe_event', entry.id, fileOf('certificate.pdf', 20));
    await client.deleteStaff(staff.id);
    expect(await ofRecord(client, 'cpe_event', entry.id)).toEqual([]);
  });

  it('names an attachment by its file name in the history, on the page of its record', async () => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'finding');
    const attachment = await client.attachFile('finding', record.id, fileOf('Signed response.pdf', 20));
    await client.removeAttachment(attachment.id);
    const history = await client.listRecordHistory('attachment', attachment.id);
    expect(history.map((entry) => [entry.operation, entry.recordLabel])).toEqual([
      ['delete', 'Signed response.pdf'],
      ['insert', 'Signed response.pdf'],
    ]);
    expect(history[1]!.changes).toMatchObject({ record_table: { new: 'finding' }, record_id: { new: record.id }, sha256: { new: attachment.sha256 } });
    const onFindings = await client.listRecentChanges({ page: 'findings', limit: 5 });
    expect(onFindings.filter((entry) => entry.recordId === attachment.id).map((entry) => entry.operation)).toEqual(['delete', 'insert']);
    const onMonitoring = await client.listRecentChanges({ page: 'monitoring' });
    expect(onMonitoring.some((entry) => entry.recordId === attachment.id)).toBe(false);
  });
});

describe.each(clientKinds)('evidence export on the %s client', (kind: ClientKind) => {
  it('writes each file under the name the packet gives it, checked against its digest, with the digest list', async () => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'finding');
    const reply = await client.attachFile('finding', record.id, fileOf('Reply.pdf', 5000));
    const scan = await client.attachFile('finding', record.id, fileOf('Scan.png', 70, 'image/png'));
    const progress: number[] = [];
    const exported = await client.exportEvidence(
      `Packet ${mark()}`,
      [
        { id: reply.id, name: '01 Reply.pdf' },
        { id: scan.id, name: '02 Scan.png' },
      ],
      (written, total) => progress.push(written / total),
    );
    expect(exported.files).toEqual([
      { name: '01 Reply.pdf', sha256: reply.sha256 },
      { name: '02 Scan.png', sha256: scan.sha256 },
    ]);
    expect(progress).toEqual([0, 0.5, 1]);
    // The test host shows the page in a browser, which prints through its own dialog.
    expect(exported.packetPdf).toBeNull();
    expect(exported.download === null).toBe(kind === 'database');

    const folder = await exportedFolder(exported, exported.location.split(/[/\\]/).at(-1)!.replace(/\.zip$/, ''));
    for (const file of exported.files) {
      expect(createHash('sha256').update(readFileSync(join(folder, file.name))).digest('hex'), file.name).toBe(file.sha256);
    }
    expect(readFileSync(join(folder, SUMS_FILE_NAME), 'utf8')).toBe(`${reply.sha256}  01 Reply.pdf\n${scan.sha256}  02 Scan.png\n`);
  });

  it.each([
    ['two files of one name', (id: string) => [{ id, name: '01 a.pdf' }, { id, name: '01 A.PDF' }], 'Two files of the export would be named \u201c01 A.PDF\u201d.'],
    ['a name with a folder', (id: string) => [{ id, name: '../a.pdf' }], '\u201c../a.pdf\u201d is not a file name.'],
    ['an attachment that is gone', () => [{ id: 'att_gone', name: '01 a.pdf' }], ATTACHMENT_GONE],
  ])('refuses %s in the host’s words', async (_, files, text) => {
    const client = targets.client(kind);
    const record = await makeRecord(client, 'finding');
    const attachment = await client.attachFile('finding', record.id, fileOf('a.pdf', 20));
    await expect(client.exportEvidence('Refused', files(attachment.id))).rejects.toThrow(text);
  });
});

describe('the host’s own refusals', () => {
  const begin = async (args: Record<string, unknown>) => {
    await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
    return targets.host().invoke(hostCommands.attachmentsBegin, { db: DB, recordTable: 'finding', mediaType: 'application/pdf', ...args });
  };

  it.each([
    ['an empty file', { fileName: 'empty.pdf', size: 0 }, '\u201cempty.pdf\u201d is empty: there is nothing to attach.'],
    ['a file over 50 MB', { fileName: 'scan.tiff', size: MAX_ATTACHMENT_BYTES + 1 }, '\u201cscan.tiff\u201d is 50.1 MB; a file attached here may be at most 50 MB.'],
    ['a name with a control character', { fileName: 'a\u0007.pdf', size: 10 }, '\u201ca?.pdf\u201d is not a file name.'],
    ['a kind of record that takes no files', { recordTable: 'engagement', fileName: 'a.pdf', size: 10 }, '\u201cengagement\u201d is not a kind of record that takes files.'],
    ['a name with a folder', { fileName: '../a.pdf', size: 10 }, '\u201c../a.pdf\u201d is not a file name.'],
    ['a record that does not exist', { fileName: 'a.pdf', size: 10 }, RECORD_GONE],
  ])('refuses %s with the text the client shows', async (_, args, text) => {
    await expect(begin({ recordId: 'fnd_missing', ...args })).rejects.toBe(text);
  });

  it('refuses to finish a file whose bytes have not all arrived, and forgets a cancelled one', async () => {
    const client = targets.client('database');
    const record = await makeRecord(client, 'finding');
    const { upload } = (await begin({ recordId: record.id, fileName: 'half.pdf', size: 10 })) as { upload: string };
    await targets.host().invoke(hostCommands.attachmentsWrite, { upload, offset: 0, data: Buffer.from('12345').toString('base64') });
    await expect(targets.host().invoke(hostCommands.attachmentsWrite, { upload, offset: 2, data: 'AA==' })).rejects.toBeTruthy();
    await expect(targets.host().invoke(hostCommands.attachmentsFinish, { upload })).rejects.toBeTruthy();
    await targets.host().invoke(hostCommands.attachmentsCancel, { upload });
    await expect(targets.host().invoke(hostCommands.attachmentsWrite, { upload, offset: 5, data: 'AA==' })).rejects.toBeTruthy();
    expect(await ofRecord(client, 'finding', record.id)).toEqual([]);
  });

  it('opens a file through the opener with a temporary copy under its own name', async () => {
    const client = targets.client('database');
    const record = await makeRecord(client, 'finding');
    const attachment = await client.attachFile('finding', record.id, fileOf('Inspection notes.pdf', 40));
    await client.openAttachment(attachment.id);
    const { files } = await targets.host().opened();
    expect(files.at(-1)).toMatch(/[/\\]Inspection notes\.pdf$/);
    expect(createHash('sha256').update(readFileSync(files.at(-1)!)).digest('hex')).toBe(attachment.sha256);
  });
});
