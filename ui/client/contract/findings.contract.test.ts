// Findings, each case written once: on both data clients where their
// behaviour is the same (numbering, the framework fixed at creation, patches,
// the resolution date that follows the status, the overdue flag worked out on
// every read, the refusals), and on one client where only it has the thing
// tested (the stored text, the statements sent, validation on reading, the
// preview's counter and copies). The database side keeps its state for the
// whole file, so cases work on the findings they create or start by emptying
// the table.
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  clientKinds,
  contractTargets,
  expectUnknownIdCase,
  unknownIdCase,
  type ClientKind,
  type UnknownIdCase,
} from '../../tests/contract';
import { startDevhost, type RunningDevhost } from '../../tests/devhost';
import type { DataClient } from '../data-client';
import type { EngagementCategory } from '../conventions/value-sets';
import { ValidationError } from '../conventions/validation';
import { Database, type SqlBridge } from '../database/database';
import { findingOperations } from '../database/finding-operations';
import { sql, sqlBridge, type SqlValue } from '../host';
import { createPreviewClient } from '../preview/preview-client';
import { findingPreview } from '../preview/finding-preview';
import { createSampleStore } from '../preview/sample-organisation';
import type { Finding, FindingInput, FindingPatch, FindingStatus } from '../records/findings';
import { hostCommands } from '../host-commands';

const targets = contractTargets();

afterEach(() => {
  vi.useRealTimers();
});

/** A fixed clock; findings stamp today and now from it. */
function setClock(instant: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}

async function inZone<T>(zone: string, work: () => Promise<T>): Promise<T> {
  const saved = process.env.TZ;
  process.env.TZ = zone;
  try {
    return await work();
  } finally {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  }
}

const DB = 'sqlite:tarnwick.db';

/** Statements straight to the file's database, as the host runs them. */
async function rawExecute(query: string, values: unknown[] = []): Promise<void> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
}

async function rawSelect(query: string, values: unknown[] = []): Promise<Record<string, unknown>[]> {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  return (await targets.host().invoke(hostCommands.select, { db: DB, query, values })) as Record<string, unknown>[];
}

/** Empties the findings table and finding_seq of the file's database. */
async function forgetFindings(): Promise<void> {
  await rawExecute('DELETE FROM finding');
  await rawExecute("DELETE FROM app_setting WHERE key = 'finding_seq'");
}

async function findingSeq(): Promise<unknown> {
  return (await rawSelect("SELECT value FROM app_setting WHERE key = 'finding_seq'"))[0]?.value;
}

/** A stored finding written straight into the table, as an older version or another tool might have. */
async function insertFinding(shortId: string, overrides: Record<string, string | null> = {}): Promise<string> {
  const row: Record<string, string | null> = {
    id: `fnd_raw_${shortId}_${Math.random().toString(16).slice(2)}`,
    tenant_id: 'tnt_local',
    audit_id: null,
    short_id: shortId,
    title: `Finding ${shortId}`,
    severity: 'Medium',
    status: 'Open',
    identified_at: '2026-01-15T00:00:00.000Z',
    due_date: null,
    resolved_at: null,
    framework: 'IIA',
    created_at: '2026-01-15T09:00:00.000Z',
    updated_at: '2026-01-15T09:00:00.000Z',
    ...overrides,
  };
  const columns = Object.keys(row);
  await rawExecute(
    `INSERT INTO finding (${columns.join(', ')}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(', ')})`,
    Object.values(row),
  );
  return row.id!;
}

/** The host's bridge, keeping every statement it executes. */
function recordingBridge(): SqlBridge & { executed: string[] } {
  return {
    executed: [],
    load: sql.load,
    execute(db: string, query: string, values: readonly SqlValue[]) {
      this.executed.push(query);
      return sql.execute(db, query, values);
    },
    select: sql.select,
    transaction: sql.transaction,
  };
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const numberOf = (finding: Finding) => Number(finding.shortId.slice(2));
const minimal: FindingInput = { title: 'Late reviews', severity: 'High', identifiedAt: day('2026-05-01') };

async function engagementOf(client: DataClient, category: EngagementCategory): Promise<string> {
  return (await client.createEngagement({ title: `A ${category} engagement`, category, year: 2026 })).id;
}

describe.each(clientKinds)('findings on the %s client', (kind: ClientKind) => {
  it('numbers the first finding of a fresh organisation after the findings it already has', async () => {
    const client = targets.client(kind);
    // The database side starts from no findings and no finding_seq, whatever ran before.
    if (kind === 'database') await forgetFindings();
    // The preview starts with the sample findings F-001 to F-003; the database with none.
    const start = {
      database: { existing: [], first: 'F-001', afterDelete: 'F-002' },
      preview: { existing: ['F-001', 'F-002', 'F-003'], first: 'F-004', afterDelete: 'F-005' },
    }[kind];
    expect((await client.listFindings()).map((finding) => finding.shortId)).toEqual(start.existing);
    const first = await client.createFinding(minimal);
    expect(first.shortId).toBe(start.first);
    await client.deleteFinding(first.id);
    expect((await client.createFinding(minimal)).shortId).toBe(start.afterDelete);
  });

  it('never hands out the number of a deleted finding again', async () => {
    const client = targets.client(kind);
    const kept = await client.createFinding(minimal);
    const deleted = await client.createFinding(minimal);
    expect(numberOf(deleted)).toBe(numberOf(kept) + 1);
    await client.deleteFinding(deleted.id);
    expect(numberOf(await client.createFinding(minimal))).toBe(numberOf(kept) + 2);
  });

  it('gives creations started together distinct, consecutive numbers', async () => {
    const client = targets.client(kind);
    const before = numberOf(await client.createFinding(minimal));
    const created = await Promise.all(Array.from({ length: 4 }, () => client.createFinding(minimal)));
    expect(created.map(numberOf).sort((a, b) => a - b)).toEqual([before + 1, before + 2, before + 3, before + 4]);
    if (kind === 'database') expect(await findingSeq()).toBe(String(before + 4));
  });

  it('refuses a finding on an engagement that does not exist, storing nothing and using up no number', async () => {
    const client = targets.client(kind);
    const before = await client.createFinding(minimal);
    const count = (await client.listFindings()).length;
    await expect(client.createFinding({ ...minimal, engagementId: 'eng_missing' })).rejects.toThrow(
      /FOREIGN KEY constraint failed/,
    );
    expect(await client.listFindings()).toHaveLength(count);
    if (kind === 'database') expect(await findingSeq()).toBe(String(numberOf(before)));
    expect(numberOf(await client.createFinding(minimal))).toBe(numberOf(before) + 1);
  });

  it('stores every field and returns the finding as it lists it', async () => {
    const client = targets.client(kind);
    const engagementId = await engagementOf(client, 'FinancialAudit');
    setClock('2026-05-02T14:05:09.123Z');
    const finding = await client.createFinding({
      engagementId,
      title: 'Unreconciled accounts',
      severity: 'Critical',
      category: 'Internal control',
      identifiedAt: day('2026-05-01'),
      dueDate: day('2026-06-30'),
      condition: 'c1',
      criteria: 'c2',
      cause: 'c3',
      consequence: 'c4',
      corrective: 'c5',
      actionPlan: 'c6',
    });
    expect(finding).toEqual({
      id: expect.stringMatching(/^fnd_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
      tenantId: 'tnt_local',
      auditId: engagementId,
      shortId: expect.stringMatching(/^F-\d{3,}$/),
      title: 'Unreconciled accounts',
      severity: 'Critical',
      status: 'Open',
      category: 'Internal control',
      owner: null,
      assignee: null,
      identifiedAt: day('2026-05-01'),
      dueDate: day('2026-06-30'),
      resolvedAt: null,
      framework: 'GAGAS',
      condition: 'c1',
      criteria: 'c2',
      cause: 'c3',
      consequence: 'c4',
      corrective: 'c5',
      actionPlan: 'c6',
      workPaperRef: null,
      autoFlagged: false,
      isOverdue: false,
      createdAt: new Date('2026-05-02T14:05:09.123Z'),
      updatedAt: new Date('2026-05-02T14:05:09.123Z'),
    });
    expect(await client.listFindings(engagementId)).toEqual([finding]);
    if (kind === 'database') {
      // Calendar days as UTC midnight, instants with milliseconds, in the stored text itself.
      expect(await rawSelect('SELECT identified_at, due_date, created_at, updated_at FROM finding WHERE id = $1', [finding.id])).toEqual([
        {
          identified_at: '2026-05-01T00:00:00.000Z',
          due_date: '2026-06-30T00:00:00.000Z',
          created_at: '2026-05-02T14:05:09.123Z',
          updated_at: '2026-05-02T14:05:09.123Z',
        },
      ]);
    }
  });

  it('stores left-out optional fields as null and keeps empty text as it is', async () => {
    const client = targets.client(kind);
    const finding = await client.createFinding({ ...minimal, cause: '' });
    expect(finding).toMatchObject({
      auditId: null,
      category: null,
      dueDate: null,
      condition: null,
      cause: '',
      actionPlan: null,
    });
  });

  it.each([
    ['PerformanceAudit', 'GAGAS'],
    ['FinancialAudit', 'GAGAS'],
    ['AttestationEngagement', 'GAGAS'],
    ['NonGagasEngagement', 'IIA'],
  ] as const)('fixes framework %s → %s at creation and keeps it when the category changes', async (category, framework) => {
    const client = targets.client(kind);
    const engagementId = await engagementOf(client, category);
    expect((await client.createFinding({ ...minimal, engagementId })).framework).toBe(framework);
    const other = category === 'NonGagasEngagement' ? 'PerformanceAudit' : 'NonGagasEngagement';
    await client.updateEngagement(engagementId, { category: other });
    expect((await client.listFindings(engagementId)).map((finding) => finding.framework)).toEqual([framework]);
  });

  it('gives a finding on no engagement framework IIA', async () => {
    expect((await targets.client(kind).createFinding(minimal)).framework).toBe('IIA');
  });

  it('lists the findings of one engagement, or all, by short id', async () => {
    const client = targets.client(kind);
    const [one, two] = [await engagementOf(client, 'PerformanceAudit'), await engagementOf(client, 'PerformanceAudit')];
    const first = await client.createFinding({ ...minimal, engagementId: one });
    const onOther = await client.createFinding({ ...minimal, engagementId: two });
    const second = await client.createFinding({ ...minimal, engagementId: one });
    expect((await client.listFindings(one)).map((finding) => finding.id)).toEqual([first.id, second.id]);
    const all = (await client.listFindings()).map((finding) => finding.shortId);
    expect(all).toEqual(expect.arrayContaining([first.shortId, onOther.shortId, second.shortId]));
    expect(all).toEqual([...all].sort());
    expect(await client.listFindings(await engagementOf(client, 'FinancialAudit'))).toEqual([]);
  });

  it('writes the fields given, clears those given as null, and stamps updatedAt', async () => {
    const client = targets.client(kind);
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await client.createFinding({
      ...minimal,
      category: 'Controls',
      dueDate: day('2026-07-01'),
      condition: 'old',
      actionPlan: 'plan',
    });
    vi.setSystemTime(new Date('2026-05-03T08:00:00.000Z'));
    const patch: FindingPatch = {
      title: 'Revised',
      severity: 'Low',
      category: null,
      identifiedAt: day('2026-04-30'),
      dueDate: null,
      condition: 'new',
      criteria: 'criteria',
      cause: 'cause',
      consequence: 'effect',
      corrective: 'recommendation',
      actionPlan: null,
    };
    const expected = { ...finding, ...patch, updatedAt: new Date('2026-05-03T08:00:00.000Z') };
    expect(await client.updateFinding(finding.id, patch)).toEqual(expected);
    expect((await client.listFindings()).find((listed) => listed.id === finding.id)).toEqual(expected);
  });

  it('leaves everything, updatedAt included, as stored for an empty patch or one of undefined fields', async () => {
    const client = targets.client(kind);
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await client.createFinding({ ...minimal, category: 'Controls' });
    vi.setSystemTime(new Date('2026-05-09T08:00:00.000Z'));
    expect(await client.updateFinding(finding.id, {})).toEqual(finding);
    expect(await client.updateFinding(finding.id, { category: undefined, status: undefined })).toEqual(finding);
  });

  it('never changes the engagement, short id, framework, owner, assignee, work paper or resolution date directly', async () => {
    const client = targets.client(kind);
    const engagementId = await engagementOf(client, 'PerformanceAudit');
    const finding = await client.createFinding({ ...minimal, engagementId });
    const sneaky = {
      auditId: null,
      engagementId: null,
      shortId: 'F-999',
      framework: 'IIA',
      owner: 'someone',
      assignee: 'someone',
      workPaperRef: 'WP-1',
      resolvedAt: day('2026-01-01'),
      autoFlagged: true,
    } as unknown as FindingPatch;
    expect(await client.updateFinding(finding.id, sneaky)).toEqual(finding);
  });

  it('lets the resolution date follow the status', async () => {
    const client = targets.client(kind);
    setClock('2026-04-20T10:00:00.000Z');
    const finding = await client.createFinding(minimal);
    const steps: [string, FindingPatch, Date | null][] = [
      ['2026-05-05T10:00:00.000Z', { status: 'Closed' }, day('2026-05-05')],
      ['2026-05-09T10:00:00.000Z', { status: 'Cancelled' }, day('2026-05-05')],
      ['2026-05-10T10:00:00.000Z', { title: 'no status in this patch' }, day('2026-05-05')],
      ['2026-05-11T10:00:00.000Z', { status: 'Open' }, null],
      ['2026-05-11T11:00:00.000Z', { title: 'still open' }, null],
      ['2026-05-12T10:00:00.000Z', { status: 'Closed' }, day('2026-05-12')],
      ['2026-05-13T10:00:00.000Z', { status: 'InRemediation' }, null],
      ['2026-05-14T10:00:00.000Z', { status: 'Remediated' }, day('2026-05-14')],
    ];
    for (const [now, patch, resolvedAt] of steps) {
      vi.setSystemTime(new Date(now));
      const updated = await client.updateFinding(finding.id, patch);
      expect({ now, resolvedAt: updated.resolvedAt }).toEqual({ now, resolvedAt });
    }
  });

  it('stamps the resolution with the local calendar day, late in the evening west of UTC', async () => {
    const client = targets.client(kind);
    const finding = await client.createFinding(minimal);
    // 21:00 on 5 May in Chicago is already 6 May in UTC.
    const resolved = await inZone('America/Chicago', async () => {
      setClock('2026-05-06T02:00:00.000Z');
      return client.updateFinding(finding.id, { status: 'Remediated' });
    });
    expect(resolved.resolvedAt).toEqual(day('2026-05-05'));
    if (kind === 'database') {
      expect(await rawSelect('SELECT resolved_at FROM finding WHERE id = $1', [finding.id])).toEqual([
        { resolved_at: '2026-05-05T00:00:00.000Z' },
      ]);
    }
  });

  it('works out overdue again on every read: due today is not, the next day it is, resolved or undated never', async () => {
    const client = targets.client(kind);
    setClock('2026-05-05T12:00:00.000Z');
    const due = await client.createFinding({ ...minimal, dueDate: day('2026-05-05') });
    const undated = await client.createFinding(minimal);
    const resolved = await client.createFinding({ ...minimal, dueDate: day('2026-05-04') });
    expect(due.isOverdue).toBe(false);
    expect(resolved.isOverdue).toBe(true);
    expect((await client.updateFinding(resolved.id, { status: 'Remediated' })).isOverdue).toBe(false);

    vi.setSystemTime(new Date('2026-05-06T12:00:00.000Z'));
    const overdue = new Map((await client.listFindings()).map((finding) => [finding.id, finding.isOverdue]));
    expect([overdue.get(due.id), overdue.get(undated.id), overdue.get(resolved.id)]).toEqual([true, false, false]);
    expect((await client.updateFinding(due.id, { status: 'Draft' })).isOverdue).toBe(true);
  });

  it.each<[FindingStatus, boolean]>([
    ['Draft', true],
    ['Open', true],
    ['InRemediation', true],
    ['Remediated', false],
    ['Closed', false],
    ['Cancelled', false],
  ])('a finding due yesterday with status %s is overdue: %s', async (status, overdue) => {
    const client = targets.client(kind);
    setClock('2026-05-05T12:00:00.000Z');
    const finding = await client.createFinding({ ...minimal, dueDate: day('2026-05-04') });
    expect((await client.updateFinding(finding.id, { status })).isOverdue).toBe(overdue);
    expect((await client.listFindings()).find((listed) => listed.id === finding.id)!.isOverdue).toBe(overdue);
  });

  // A stored finding that breaks a read rule would make every later list fail,
  // so such a write is refused before anything is stored.
  it.each([
    ['an empty title', { title: '' }, 'title'],
    ['an unknown severity', { severity: 'Severe' }, 'severity'],
    ['an invalid identified date', { identifiedAt: new Date('not a date') }, 'identifiedAt'],
    ['an invalid due date', { dueDate: new Date('not a date') }, 'dueDate'],
  ] as const)('refuses a new finding with %s, storing nothing and using up no number', async (_, fault, field) => {
    const client = targets.client(kind);
    const before = await client.createFinding(minimal);
    const listed = await client.listFindings();
    await expect(client.createFinding({ ...minimal, ...fault } as FindingInput)).rejects.toThrow(
      new RegExp(`\\b${field}:`),
    );
    expect(await client.listFindings()).toEqual(listed);
    expect(numberOf(await client.createFinding(minimal))).toBe(numberOf(before) + 1);
  });

  it.each([
    ['an empty title', { title: '' }, 'title'],
    ['an unknown severity', { severity: 'Severe' }, 'severity'],
    ['an unknown status', { status: 'Done' }, 'status'],
    ['a title of null', { title: null }, 'title'],
    ['an invalid identified date', { identifiedAt: new Date('not a date') }, 'identifiedAt'],
    ['an invalid due date', { dueDate: new Date('not a date') }, 'dueDate'],
  ] as const)('refuses a patch with %s and leaves the finding as stored', async (_, fault, field) => {
    const client = targets.client(kind);
    const finding = await client.createFinding({ ...minimal, title: 'Kept as it was' });
    await expect(client.updateFinding(finding.id, { condition: 'also refused', ...fault } as FindingPatch)).rejects.toThrow(
      new RegExp(`\\b${field}:`),
    );
    expect((await client.listFindings()).find((listed) => listed.id === finding.id)).toEqual(finding);
  });

  it('deletes a finding', async () => {
    const client = targets.client(kind);
    const finding = await client.createFinding(minimal);
    await client.deleteFinding(finding.id);
    expect((await client.listFindings()).map((listed) => listed.id)).not.toContain(finding.id);
    await expect(client.updateFinding(finding.id, { title: 'x' })).rejects.toThrow(`finding ${finding.id} not found`);
  });
});

// Every operation here given an id no record has, in one table: an update
// fails with the not-found message and a removal does nothing and says
// nothing; either way the findings are as they were. (A new finding on an
// engagement that does not exist has its own case above: it also keeps its number.)
const unknownIds: UnknownIdCase[] = [
  unknownIdCase(
    'updateFinding of an unknown finding',
    (c) => c.updateFinding('fnd_missing', { title: 'x' }),
    { fails: 'finding fnd_missing not found' },
    (c) => c.listFindings(),
  ),
  unknownIdCase('deleteFinding of an unknown finding', (c) => c.deleteFinding('fnd_missing'), 'quietly', (c) => c.listFindings()),
];

describe.each(clientKinds)('an id no record has, on the %s client', (kind: ClientKind) => {
  it.each(unknownIds)('%s', async (...row) => {
    await expectUnknownIdCase(targets.client(kind), row);
  });
});

// Numbering after findings already stored: straight in the table with
// finding_seq for the database, in the store with its counter for the preview.
describe.each(clientKinds)('finding numbers after stored findings on the %s client', (kind: ClientKind) => {
  /** A client over exactly these stored findings and sequence, and a reader of the sequence afterwards. */
  async function storedWith(shortIds: readonly string[], seq: string | null) {
    if (kind === 'database') {
      await forgetFindings();
      for (const shortId of shortIds) await insertFinding(shortId);
      if (seq !== null) await rawExecute("INSERT INTO app_setting (key, value) VALUES ('finding_seq', $1)", [seq]);
      return { client: targets.client(kind), sequence: async () => Number(await findingSeq()) };
    }
    const store = createSampleStore();
    const template = store.findings[0]!;
    store.findings = shortIds.map((shortId, index) => ({ ...structuredClone(template), id: `fnd_t${index}`, shortId }));
    store.findingCounter = Number(seq ?? 0);
    return { client: createPreviewClient(store), sequence: async () => store.findingCounter };
  }

  it.each([
    { existing: [], seq: null, next: 'F-001' },
    { existing: ['F-001', 'F-002', 'F-003', 'F-004', 'F-005'], seq: null, next: 'F-006' },
    { existing: ['F-020'], seq: '12', next: 'F-021' },
    { existing: ['F-020'], seq: '30', next: 'F-031' },
    { existing: ['F-998', 'F-999'], seq: null, next: 'F-1000' },
    { existing: ['F-999', 'F-1000', 'F-100'], seq: null, next: 'F-1001' },
    { existing: ['F-12abc', 'F-abc'], seq: null, next: 'F-013' },
  ])('after $existing with the sequence at $seq the next is $next', async ({ existing, seq, next }) => {
    const { client, sequence } = await storedWith(existing, seq);
    expect((await client.createFinding(minimal)).shortId).toBe(next);
    expect(await sequence()).toBe(Number(next.slice(2)));
  });

  it('lists by short id as text, so F-1000 falls between F-100 and F-101', async () => {
    const { client } = await storedWith(['F-101', 'F-1000', 'F-099', 'F-100'], null);
    expect((await client.listFindings()).map((finding) => finding.shortId)).toEqual(['F-099', 'F-100', 'F-1000', 'F-101']);
  });
});

// What only the database has: the stored sequence text, the statements sent,
// and validation of what it reads.
describe('findings in the database', () => {
  const ops = () => findingOperations(new Database());

  it('gives two programs on one database file distinct numbers when both create at once', async () => {
    await forgetFindings();
    const second = await startDevhost({ dataDir: targets.host().dataDir });
    try {
      const over = (host: RunningDevhost) =>
        findingOperations(new Database(sqlBridge(host.invoke)));
      const windows = [over(targets.host()), over(second)];
      const created = await Promise.all(
        Array.from({ length: 24 }, (_, index) => windows[index % 2]!.createFinding({ ...minimal, title: `Finding ${index}` })),
      );
      expect(created.map(numberOf).sort((a, b) => a - b)).toEqual(Array.from({ length: 24 }, (_, index) => index + 1));
      expect(await findingSeq()).toBe('24');
    } finally {
      await second.stop();
    }
  });

  it('reads a finding_seq that is not a number as 0', async () => {
    await forgetFindings();
    await insertFinding('F-007');
    await rawExecute("INSERT INTO app_setting (key, value) VALUES ('finding_seq', 'not a number')");
    expect((await ops().createFinding(minimal)).shortId).toBe('F-008');
    expect(await findingSeq()).toBe('8');
  });

  it.each([
    ['title', { title: '' }],
    ['tenantId', { tenant_id: '' }],
    ['shortId', { short_id: '' }],
    ['severity', { severity: 'Severe' }],
    ['status', { status: 'Done' }],
    ['framework', { framework: 'COSO' }],
    ['identifiedAt', { identified_at: 'last spring' }],
    ['dueDate', { due_date: '2026-02-30' }],
    ['resolvedAt', { resolved_at: 'soon' }],
    ['updatedAt', { updated_at: 'yesterday' }],
  ])('fails a list as a whole, naming %s, when one stored finding breaks its rules', async (field, overrides) => {
    await forgetFindings();
    await ops().createFinding(minimal);
    const bad = await insertFinding('F-900', overrides);
    try {
      const failure = await ops().listFindings().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(ValidationError);
      expect((failure as Error).message).toMatch(new RegExp(`\\b${field}:`));
    } finally {
      // Every later list in this file would fail on it.
      await rawExecute('DELETE FROM finding WHERE id = $1', [bad]);
    }
  });

  it('runs no UPDATE for an empty patch and keeps updated_at', async () => {
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await ops().createFinding(minimal);
    vi.setSystemTime(new Date('2026-05-09T08:00:00.000Z'));
    const bridge = recordingBridge();
    expect(await findingOperations(new Database(bridge)).updateFinding(finding.id, {})).toEqual(finding);
    expect(bridge.executed).toEqual([]);
  });

  it('checks an update again over a change another writer made between its read and its write', async () => {
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await ops().createFinding(minimal);
    vi.setSystemTime(new Date('2026-06-10T08:00:00.000Z'));
    // Someone else closes the finding on May 20 just after this update read it as open.
    let raced = false;
    const racing: SqlBridge = {
      ...recordingBridge(),
      async execute(db, query, values) {
        if (!raced && /^UPDATE finding/.test(query)) {
          raced = true;
          await rawExecute("UPDATE finding SET status = 'Closed', resolved_at = $1, updated_at = $2 WHERE id = $3", [
            '2026-05-20T00:00:00.000Z',
            '2026-05-20T09:00:00.000Z',
            finding.id,
          ]);
        }
        return sql.execute(db, query, values);
      },
    };
    const updated = await findingOperations(new Database(racing)).updateFinding(finding.id, {
      status: 'Remediated',
      title: 'Late reviews, remediated',
    });
    // Resolved already, so its resolution date stays the one recorded, not this update's day.
    expect(updated.status).toBe('Remediated');
    expect(updated.title).toBe('Late reviews, remediated');
    expect(updated.resolvedAt).toEqual(day('2026-05-20'));
    expect(raced).toBe(true);
  });

  it('writes nothing when an update names a missing id', async () => {
    const bridge = recordingBridge();
    await expect(findingOperations(new Database(bridge)).updateFinding('fnd_missing', { title: 'x' })).rejects.toThrow(
      'finding fnd_missing not found',
    );
    expect(bridge.executed).toEqual([]);
  });
});

// The in-memory store behind the preview, where stored records can be reached directly.
describe('findings in the preview store', () => {
  function storeWith(shortIds: readonly string[], counter: number) {
    const store = createSampleStore();
    const template = store.findings[0]!;
    store.findings = shortIds.map((shortId, index) => ({ ...structuredClone(template), id: `fnd_t${index}`, shortId }));
    store.findingCounter = counter;
    return store;
  }

  it('works out overdue on reading, whatever the stored flag says', async () => {
    setClock('2026-05-05T12:00:00.000Z');
    const store = storeWith(['F-001', 'F-002'], 0);
    const [stale, fresh] = store.findings as [Finding, Finding];
    Object.assign(stale, { status: 'Open', dueDate: day('2026-05-04'), isOverdue: false });
    Object.assign(fresh, { status: 'Open', dueDate: day('2026-05-05'), isOverdue: true });
    expect((await findingPreview(store).listFindings()).map((finding) => finding.isOverdue)).toEqual([true, false]);
  });

  it('hands out copies, so changing a returned finding or its input leaves the store as it was', async () => {
    const store = createSampleStore();
    const preview = findingPreview(store);
    const dueDate = day('2026-09-30');
    const created = await preview.createFinding({ ...minimal, dueDate });
    dueDate.setUTCFullYear(2030);
    created.title = 'changed by the page';
    const [listed] = await preview.listFindings('eng_1');
    listed!.identifiedAt.setUTCFullYear(1999);
    const patchDate = day('2026-10-31');
    await preview.updateFinding(created.id, { dueDate: patchDate });
    patchDate.setUTCFullYear(2031);

    const stored = store.findings.find((finding) => finding.id === created.id)!;
    expect([stored.title, stored.dueDate]).toEqual(['Late reviews', day('2026-10-31')]);
    expect(store.findings.find((finding) => finding.id === listed!.id)!.identifiedAt.getUTCFullYear()).not.toBe(1999);
  });
});
