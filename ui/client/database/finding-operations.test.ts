// Findings against the real bridge and a real SQLite file: numbering, the
// framework, the resolution date, the overdue flag and read validation.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDevhost } from '../../tests/use-devhost';
import { ValidationError } from '../conventions/validation';
import { sql, type SqlValue } from '../host';
import type { FindingInput, FindingPatch, FindingStatus } from '../records/findings';
import { Database, type SqlBridge } from './database';
import { findingOperations } from './finding-operations';
import { hostCommands } from '../host-commands';

const host = useDevhost({ load: true });
afterEach(() => {
  vi.useRealTimers();
});

const rawSelect = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.select, { db: 'sqlite:tarnwick.db', query, values }) as Promise<Record<string, unknown>[]>;
const rawExecute = (query: string, values: unknown[] = []) =>
  host.invoke(hostCommands.execute, { db: 'sqlite:tarnwick.db', query, values });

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
  };
}

/** A fixed clock; findings stamp today and now from it. */
function setClock(instant: string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(instant));
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

async function insertEngagement(id: string, category: string): Promise<void> {
  await rawExecute(
    "INSERT INTO engagement (id, tenant_id, title, entity, category, status, year) VALUES ($1, 'tnt_local', $1, NULL, $2, 'Active', 2026)",
    [id, category],
  );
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

async function findingSeq(): Promise<unknown> {
  return (await rawSelect("SELECT value FROM app_setting WHERE key = 'finding_seq'"))[0]?.value;
}

async function clearFindings(): Promise<void> {
  await rawExecute('DELETE FROM finding');
  await rawExecute("DELETE FROM app_setting WHERE key = 'finding_seq'");
}

const ops = findingOperations(new Database());
const minimal: FindingInput = { title: 'Late reviews', severity: 'High', identifiedAt: day('2026-05-01') };

beforeAll(async () => {
  await insertEngagement('eng_perf', 'PerformanceAudit');
  await insertEngagement('eng_fin', 'FinancialAudit');
  await insertEngagement('eng_att', 'AttestationEngagement');
  await insertEngagement('eng_non', 'NonGagasEngagement');
});

describe('creating a finding', () => {
  beforeEach(clearFindings);

  it('stores every column and returns the finding as read back', async () => {
    setClock('2026-05-02T14:05:09.123Z');
    const finding = await ops.createFinding({
      engagementId: 'eng_fin',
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
      auditId: 'eng_fin',
      shortId: 'F-001',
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
    expect(await rawSelect('SELECT identified_at, due_date, created_at, updated_at FROM finding')).toEqual([
      {
        identified_at: '2026-05-01T00:00:00.000Z',
        due_date: '2026-06-30T00:00:00.000Z',
        created_at: '2026-05-02T14:05:09.123Z',
        updated_at: '2026-05-02T14:05:09.123Z',
      },
    ]);
  });

  it('stores left-out optional fields as NULL and keeps empty text as it is', async () => {
    const finding = await ops.createFinding({ ...minimal, cause: '' });
    expect(finding).toMatchObject({ auditId: null, category: null, dueDate: null, condition: null, cause: '' });
  });

  it.each([
    ['eng_perf', 'GAGAS'],
    ['eng_fin', 'GAGAS'],
    ['eng_att', 'GAGAS'],
    ['eng_non', 'IIA'],
    [undefined, 'IIA'],
  ])('on engagement %s gets framework %s', async (engagementId, framework) => {
    expect((await ops.createFinding({ ...minimal, engagementId })).framework).toBe(framework);
  });

  it('keeps its framework when the engagement changes category later', async () => {
    await insertEngagement('eng_moving', 'PerformanceAudit');
    const finding = await ops.createFinding({ ...minimal, engagementId: 'eng_moving' });
    await rawExecute("UPDATE engagement SET category = 'NonGagasEngagement' WHERE id = 'eng_moving'");
    expect((await ops.listFindings('eng_moving')).map((f) => f.framework)).toEqual(['GAGAS']);
    await ops.deleteFinding(finding.id);
  });

  it('is refused for an engagement that does not exist, and that number is skipped', async () => {
    await expect(ops.createFinding({ ...minimal, engagementId: 'eng_missing' })).rejects.toThrow(/FOREIGN KEY/);
    expect(await rawSelect('SELECT id FROM finding')).toEqual([]);
    expect((await ops.createFinding(minimal)).shortId).toBe('F-002');
  });
});

describe('finding numbers', () => {
  beforeEach(clearFindings);

  it.each([
    { existing: [], seq: null, next: 'F-001' },
    { existing: ['F-001', 'F-002', 'F-003', 'F-004', 'F-005'], seq: null, next: 'F-006' },
    { existing: ['F-020'], seq: '12', next: 'F-021' },
    { existing: ['F-020'], seq: '30', next: 'F-031' },
    { existing: ['F-998', 'F-999'], seq: null, next: 'F-1000' },
    { existing: ['F-999', 'F-1000', 'F-100'], seq: null, next: 'F-1001' },
    { existing: ['F-12abc', 'F-abc'], seq: null, next: 'F-013' },
    { existing: ['F-007'], seq: 'not a number', next: 'F-008' },
  ])('after $existing with finding_seq $seq the next is $next', async ({ existing, seq, next }) => {
    for (const shortId of existing) await insertFinding(shortId);
    if (seq !== null) await rawExecute("INSERT INTO app_setting (key, value) VALUES ('finding_seq', $1)", [seq]);
    const created = await ops.createFinding(minimal);
    expect(created.shortId).toBe(next);
    expect(await findingSeq()).toBe(String(Number(next.slice(2))));
  });

  it('never hands out the number of a deleted finding again', async () => {
    for (let n = 1; n <= 5; n += 1) await ops.createFinding(minimal);
    const sixth = await ops.createFinding(minimal);
    expect(sixth.shortId).toBe('F-006');
    await ops.deleteFinding(sixth.id);
    expect((await ops.createFinding(minimal)).shortId).toBe('F-007');
  });

  it('gives creations started together distinct numbers', async () => {
    const created = await Promise.all(Array.from({ length: 5 }, () => ops.createFinding(minimal)));
    expect(created.map((finding) => finding.shortId).sort()).toEqual(['F-001', 'F-002', 'F-003', 'F-004', 'F-005']);
    expect(await findingSeq()).toBe('5');
  });

  it('lists by short id as text, so F-1000 falls between F-100 and F-101', async () => {
    for (const shortId of ['F-101', 'F-1000', 'F-099', 'F-100']) await insertFinding(shortId);
    expect((await ops.listFindings()).map((finding) => finding.shortId)).toEqual(['F-099', 'F-100', 'F-1000', 'F-101']);
  });
});

describe('listing findings', () => {
  beforeEach(clearFindings);

  it('lists one engagement or all', async () => {
    await ops.createFinding({ ...minimal, engagementId: 'eng_perf' });
    await ops.createFinding({ ...minimal, engagementId: 'eng_non' });
    await ops.createFinding(minimal);
    expect((await ops.listFindings('eng_perf')).map((f) => f.shortId)).toEqual(['F-001']);
    expect((await ops.listFindings()).map((f) => f.shortId)).toEqual(['F-001', 'F-002', 'F-003']);
    expect(await ops.listFindings('eng_att')).toEqual([]);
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
  ])('fails as a whole, naming %s, when one stored finding breaks its rules', async (field, overrides) => {
    await ops.createFinding(minimal);
    await insertFinding('F-900', overrides);
    const failure = await ops.listFindings().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ValidationError);
    expect((failure as Error).message).toMatch(new RegExp(`\\b${field}:`));
  });

  const statuses: [FindingStatus, boolean][] = [
    ['Draft', true],
    ['Open', true],
    ['InRemediation', true],
    ['Remediated', false],
    ['Closed', false],
    ['Cancelled', false],
  ];
  it.each(statuses)('a finding due yesterday with status %s is overdue: %s', async (status, overdue) => {
    setClock('2026-05-05T12:00:00.000Z');
    await insertFinding('F-001', { status, due_date: '2026-05-04T00:00:00.000Z' });
    expect((await ops.listFindings())[0]!.isOverdue).toBe(overdue);
  });

  it('works out overdue again on every read: due today is not, the next day it is, never without a due date', async () => {
    setClock('2026-05-05T23:59:00.000Z');
    const due = await ops.createFinding({ ...minimal, dueDate: day('2026-05-05') });
    const undated = await ops.createFinding(minimal);
    expect(due.isOverdue).toBe(false);
    vi.setSystemTime(new Date('2026-05-06T00:01:00.000Z'));
    expect((await ops.listFindings()).map((f) => [f.shortId, f.isOverdue])).toEqual([
      [due.shortId, true],
      [undated.shortId, false],
    ]);
    expect((await ops.updateFinding(due.id, { status: 'Remediated' })).isOverdue).toBe(false);
  });
});

describe('updating a finding', () => {
  beforeEach(clearFindings);

  it('writes the fields given, clears those given as null, and stamps updated_at', async () => {
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await ops.createFinding({
      ...minimal,
      engagementId: 'eng_perf',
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
    expect(await ops.updateFinding(finding.id, patch)).toEqual({
      ...finding,
      ...patch,
      updatedAt: new Date('2026-05-03T08:00:00.000Z'),
    });
  });

  it('never changes the engagement, short id, framework, owner, assignee, work paper or resolution date directly', async () => {
    const finding = await ops.createFinding({ ...minimal, engagementId: 'eng_perf' });
    const sneaky = {
      auditId: 'eng_non',
      engagementId: 'eng_non',
      shortId: 'F-999',
      framework: 'IIA',
      owner: 'someone',
      assignee: 'someone',
      workPaperRef: 'WP-1',
      resolvedAt: day('2026-01-01'),
    } as unknown as FindingPatch;
    expect(await ops.updateFinding(finding.id, sneaky)).toEqual(finding);
  });

  it('runs no UPDATE for an empty patch and keeps updated_at', async () => {
    setClock('2026-05-01T08:00:00.000Z');
    const finding = await ops.createFinding(minimal);
    vi.setSystemTime(new Date('2026-05-09T08:00:00.000Z'));
    const bridge = recordingBridge();
    expect(await findingOperations(new Database(bridge)).updateFinding(finding.id, {})).toEqual(finding);
    expect(bridge.executed).toEqual([]);
  });

  it('fails for a missing id with its message and writes nothing', async () => {
    const bridge = recordingBridge();
    await expect(findingOperations(new Database(bridge)).updateFinding('fnd_missing', { title: 'x' })).rejects.toThrow(
      'finding fnd_missing not found',
    );
    expect(bridge.executed).toEqual([]);
  });

  it('lets the resolution date follow the status', async () => {
    setClock('2026-04-20T10:00:00.000Z');
    const finding = await ops.createFinding(minimal);
    const steps: [string, FindingPatch, Date | null][] = [
      ['2026-05-05T10:00:00.000Z', { status: 'Closed' }, day('2026-05-05')],
      ['2026-05-09T10:00:00.000Z', { status: 'Cancelled' }, day('2026-05-05')],
      ['2026-05-10T10:00:00.000Z', { title: 'no status in this patch' }, day('2026-05-05')],
      ['2026-05-11T10:00:00.000Z', { status: 'Open' }, null],
      ['2026-05-11T11:00:00.000Z', { title: 'still open' }, null],
      ['2026-05-12T10:00:00.000Z', { status: 'Closed' }, day('2026-05-12')],
      ['2026-05-13T10:00:00.000Z', { status: 'InRemediation' }, null],
    ];
    for (const [now, patch, resolvedAt] of steps) {
      vi.setSystemTime(new Date(now));
      const updated = await ops.updateFinding(finding.id, patch);
      expect({ now, resolvedAt: updated.resolvedAt }).toEqual({ now, resolvedAt });
    }
  });

  it('stamps the resolution with the local calendar day, late in the evening west of UTC', async () => {
    const finding = await ops.createFinding(minimal);
    const zone = process.env.TZ;
    try {
      // 21:00 on 5 May in Chicago is already 6 May in UTC.
      process.env.TZ = 'America/Chicago';
      setClock('2026-05-06T02:00:00.000Z');
      expect((await ops.updateFinding(finding.id, { status: 'Remediated' })).resolvedAt).toEqual(day('2026-05-05'));
      expect(await rawSelect('SELECT resolved_at FROM finding WHERE id = $1', [finding.id])).toEqual([
        { resolved_at: '2026-05-05T00:00:00.000Z' },
      ]);
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });
});

describe('deleting a finding', () => {
  beforeEach(clearFindings);

  it('removes it and succeeds silently for an id no row has', async () => {
    const finding = await ops.createFinding(minimal);
    await ops.deleteFinding(finding.id);
    await expect(ops.deleteFinding('fnd_missing')).resolves.toBeUndefined();
    expect(await ops.listFindings()).toEqual([]);
  });
});
