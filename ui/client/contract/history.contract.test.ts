// The change history on both clients: the database's triggers and the
// preview's own record of its writes must tell the same story of a record,
// name it, filter by page, mark changes after signing, and grow in size.
import { describe, expect, it } from 'vitest';
import { clientKinds, contractTargets, type ClientKind } from '../../tests/contract';
import { hostCommands } from '../host-commands';
import type { DataClient } from '../data-client';
import type { EvaluationSignature } from '../records/monitoring';
import { historyTables, type HistoryEntry } from '../records/history';

const targets = contractTargets();
const day = (text: string) => new Date(`${text}T00:00:00.000Z`);

const signature: EvaluationSignature = {
  conclusion: 'AchievesExceptFor',
  conclusionBasis: 'One deficiency in monitoring.',
  signedByName: 'Pat Lee',
  signedByTitle: 'Auditor',
};

/** What a test reads of an entry: its operation and the columns it names, without the bookkeeping stamps. */
function story(entries: HistoryEntry[]): Array<[string, Record<string, unknown>]> {
  return entries.map((entry) => {
    const changes = Object.fromEntries(
      Object.entries(entry.changes).filter(([column]) => !['created_at', 'updated_at', 'tenant_id'].includes(column)),
    );
    return [entry.operation, changes];
  });
}

describe.each(clientKinds)('change history on the %s client', (kind: ClientKind) => {
  it('tells a finding’s story newest first, only what changed, and names it after it is gone', async () => {
    const client: DataClient = targets.client(kind);
    const finding = await client.createFinding({ title: 'Late reviews', severity: 'High', identifiedAt: day('2026-05-01'), dueDate: day('2026-03-01') });
    await client.updateFinding(finding.id, { dueDate: day('2026-06-30') });
    await client.updateFinding(finding.id, { status: 'Remediated' });

    const history = await client.listRecordHistory('finding', finding.id);
    expect(history.map((entry) => entry.operation)).toEqual(['update', 'update', 'insert']);
    expect(story(history)[1]).toEqual([
      'update',
      { due_date: { old: '2026-03-01T00:00:00.000Z', new: '2026-06-30T00:00:00.000Z' } },
    ]);
    expect(history[0]!.changes.status).toEqual({ old: 'Open', new: 'Remediated' });
    expect(history[0]!.changes.resolved_at?.old).toBeUndefined(); // a null side is left out
    expect(history[2]!.changes.title).toEqual({ new: 'Late reviews' });
    expect(history.every((entry) => entry.recordLabel === 'Late reviews' && !entry.afterSigning)).toBe(true);
    expect(history[0]!.changedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    await client.deleteFinding(finding.id);
    const [deleted] = await client.listRecordHistory('finding', finding.id);
    expect(deleted).toMatchObject({ operation: 'delete', recordLabel: 'Late reviews', changes: { title: { old: 'Late reviews' } } });
  });

  it('lists recent changes across pages, newest first, and by page', async () => {
    const client = targets.client(kind);
    const person = await client.createStaff({ displayName: 'Ann Ode', email: 'ann@example.org', roles: ['Staff'] });
    const policy = await client.createQmPolicy({ component: 'Resources', title: 'Hiring', body: 'We hire.' });
    await client.updateStaff(person.id, { displayName: 'Ann Odell' });

    const recent = await client.listRecentChanges({ limit: 3 });
    expect(recent.map((entry) => [entry.table, entry.recordId, entry.operation])).toEqual([
      ['staff', person.id, 'update'],
      ['qm_policy', policy.id, 'insert'],
      ['staff', person.id, 'insert'],
    ]);
    expect(recent[0]!.recordLabel).toBe('Ann Odell');

    const policies = await client.listRecentChanges({ page: 'policies' });
    expect(policies.length).toBeGreaterThan(0);
    expect(new Set(policies.map((entry) => entry.table))).toEqual(new Set(['qm_policy']));
    expect(policies[0]).toMatchObject({ recordId: policy.id, recordLabel: 'Hiring' });
  });

  it('marks changes to a signed evaluation and its deficiencies, except the remediation date', async () => {
    const client = targets.client(kind);
    const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2031' });
    const deficiency = await client.createQualityDeficiency({
      evaluationId: evaluation.id,
      component: 'MonitoringRemediation',
      severity: 'Deficiency',
      description: 'Late inspections',
    });
    await client.signQualityEvaluation(evaluation.id, signature);
    await client.closeQualityDeficiency(deficiency.id);

    const [signing] = await client.listRecordHistory('quality_evaluation', evaluation.id);
    expect(signing).toMatchObject({ operation: 'update', afterSigning: false, changes: { status: { old: 'Draft', new: 'Signed' } } });
    const [closed] = await client.listRecordHistory('quality_deficiency', deficiency.id);
    expect(closed!.afterSigning).toBe(false);

    // Only the database can be changed behind the client's back, as another tool would.
    if (kind === 'database') {
      await targets.host().invoke(hostCommands.execute, {
        db: 'sqlite:tarnwick.db',
        query: "UPDATE quality_deficiency SET description = 'Inspections slightly late' WHERE id = $1",
        values: [deficiency.id],
      });
      const [edited] = await client.listRecordHistory('quality_deficiency', deficiency.id);
      expect(edited).toMatchObject({ afterSigning: true, changes: { description: { old: 'Late inspections', new: 'Inspections slightly late' } } });
      expect((await client.listRecentChanges({ page: 'evaluation', limit: 1 }))[0]).toMatchObject({ recordId: deficiency.id, afterSigning: true });
    }
  });

  it('names the record a file was attached to and removed from, and what kind it was once it is gone', async () => {
    const client = targets.client(kind);
    const finding = await client.createFinding({ title: 'Overtime approvals', severity: 'High', identifiedAt: day('2026-05-01') });
    const file = await client.attachFile('finding', finding.id, new File(['first reply'], 'qc-first.pdf', { type: 'application/pdf' }));
    await client.removeAttachment(file.id);
    await client.attachFile('finding', finding.id, new File(['second reply'], 'qc-second.pdf', { type: 'application/pdf' }));
    const attached = { table: 'finding', label: `${finding.shortId} Overtime approvals`, gone: false };

    const recent = await client.listRecentChanges({ page: 'findings', limit: 3 });
    expect(recent.map((entry) => [entry.operation, entry.recordLabel, entry.attachedTo])).toEqual([
      ['insert', 'qc-second.pdf', attached],
      ['delete', 'qc-first.pdf', attached],
      ['insert', 'qc-first.pdf', attached],
    ]);

    // Deleting the finding takes its file with it; every entry still says what the file was on.
    await client.deleteFinding(finding.id);
    const after = await client.listRecentChanges({ page: 'findings', limit: 5 });
    const files = after.filter((entry) => entry.table === 'attachment');
    expect(files.map((entry) => [entry.operation, entry.recordLabel, entry.attachedTo])).toEqual([
      ['delete', 'qc-second.pdf', { ...attached, gone: true }],
      ['insert', 'qc-second.pdf', { ...attached, gone: true }],
      ['delete', 'qc-first.pdf', { ...attached, gone: true }],
      ['insert', 'qc-first.pdf', { ...attached, gone: true }],
    ]);
    expect(after.find((entry) => entry.table === 'finding')?.attachedTo).toBeNull();
  });

  it('gives the newest change of each record, deleted ones too, and of whole tables', async () => {
    const client = targets.client(kind);
    const kept = await client.createCommitteeMember({ name: 'Lee Park' });
    const gone = await client.createCommitteeMember({ name: 'Ola Berg' });
    await client.updateCommitteeMember(kept.id, { role: 'Chair' });
    await client.deleteCommitteeMember(gone.id);
    const newestOf = async (recordId: string) => (await client.listRecordHistory('committee_member', recordId))[0]!.id;

    const last = await client.listLastChanges({ records: ['committee_member'], tables: ['committee_member', 'peer_review'] });
    const member = (id: string | null) => last.find((change) => change.table === 'committee_member' && change.recordId === id)?.lastId;
    expect(member(kept.id)).toBe(await newestOf(kept.id));
    expect(member(gone.id)).toBe(await newestOf(gone.id));
    expect(member(null)).toBe(Math.max(...last.filter((change) => change.table === 'committee_member').map((change) => change.lastId)));
    expect(member(null)).toBe(await newestOf(gone.id));
    // A table asked for whole gives no record rows of its own.
    expect(last.filter((change) => change.table === 'peer_review' && change.recordId !== null)).toEqual([]);
  });

  it('counts the history’s size, which grows with every change', async () => {
    const client = targets.client(kind);
    const before = await client.getHistorySize();
    await client.createCommitteeMember({ name: 'Dana Kell' });
    const after = await client.getHistorySize();
    expect(after.entries).toBe(before.entries + 1);
    expect(after.bytes).toBeGreaterThan(before.bytes);
  });

  // Each kind: a new record, a save giving every field the value it holds, then a save that changes one.
  const unchangedSaves: Array<
    [table: 'finding' | 'staff' | 'qm_policy' | 'peer_review' | 'cpe_event', make: (client: DataClient) => Promise<{ id: string; updatedAt: Date }>, same: (client: DataClient, id: string) => Promise<{ updatedAt: Date }>, changed: (client: DataClient, id: string) => Promise<unknown>]
  > = [
    [
      'finding',
      (client) => client.createFinding({ title: 'Late reviews', severity: 'High', identifiedAt: day('2026-05-01'), dueDate: day('2026-06-30'), condition: 'Reviews late.' }),
      (client, id) => client.updateFinding(id, { title: 'Late reviews', severity: 'High', dueDate: day('2026-06-30'), condition: 'Reviews late.', status: 'Open' }),
      (client, id) => client.updateFinding(id, { title: 'Late file reviews' }),
    ],
    [
      'staff',
      (client) => client.createStaff({ displayName: 'Ann Ode', email: 'ann@example.org', roles: ['Staff'] }),
      (client, id) => client.updateStaff(id, { displayName: 'Ann Ode', email: 'ann@example.org', roles: ['Staff'], separationDate: null, cpeBasis: 'Full', gagasFrom: null }),
      (client, id) => client.updateStaff(id, { separationDate: day('2026-06-30') }),
    ],
    [
      'qm_policy',
      (client) => client.createQmPolicy({ component: 'Resources', title: 'Hiring', body: 'We hire.' }),
      (client, id) => client.updateQmPolicy(id, { title: 'Hiring', body: 'We hire.' }),
      (client, id) => client.updateQmPolicy(id, { body: 'We hire carefully.' }),
    ],
    [
      'peer_review',
      (client) => client.createPeerReview({ reviewingOrg: 'ALGA', reviewDate: day('2023-09-01'), rating: 'Pass' }),
      (client, id) => client.updatePeerReview(id, { reviewingOrg: 'ALGA', reviewDate: day('2023-09-01'), rating: 'Pass' }),
      (client, id) => client.updatePeerReview(id, { rating: 'PassWithDeficiencies' }),
    ],
    [
      'cpe_event',
      async (client) => {
        const person = await client.createStaff({ displayName: 'Bo Ode', email: 'bo@example.org', roles: ['Staff'] });
        return client.createCpeEvent(person.id, { eventDate: day('2026-03-10'), topic: 'Ethics', minutes: 120, category: 'Government', notes: 'Webinar' });
      },
      (client, id) => client.updateCpeEvent(id, { eventDate: day('2026-03-10'), topic: 'Ethics', hours: 2, category: 'Government', provider: null, notes: 'Webinar' }),
      (client, id) => client.updateCpeEvent(id, { hours: 3 }),
    ],
  ];

  it.each(unchangedSaves)('a %s saved with nothing changed writes nothing: no updated_at, no history', async (table, make, same, changed) => {
    const client = targets.client(kind);
    const made = await make(client);
    const saved = await same(client, made.id);
    expect(saved.updatedAt).toEqual(made.updatedAt);
    expect((await client.listRecordHistory(table, made.id)).map((entry) => entry.operation)).toEqual(['insert']);
    await changed(client, made.id);
    expect((await client.listRecordHistory(table, made.id)).map((entry) => entry.operation)).toEqual(['update', 'insert']);
  });

  it('refuses a table that keeps no history', async () => {
    const client = targets.client(kind);
    await expect(client.listRecordHistory('app_setting' as never, 'x')).rejects.toThrow('no history is kept for app_setting');
  });
});

// A record table added to the schema must be added to the history's table list, or its changes would have no page.
it('knows every table the database keeps a history of', async () => {
  await targets.host().invoke(hostCommands.loadDatabase, { db: 'sqlite:tarnwick.db' });
  const rows = (await targets.host().invoke(hostCommands.select, {
    db: 'sqlite:tarnwick.db',
    query: "SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%INSERT INTO change_history%' ORDER BY tbl_name",
    values: [],
  })) as { tbl_name: string }[];
  expect(rows.map((row) => row.tbl_name)).toEqual(Object.keys(historyTables).sort());
});
