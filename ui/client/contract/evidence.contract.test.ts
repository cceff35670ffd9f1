// Evidence digests: the host command and the interface's own canonical form
// agree on every value; a signed evaluation stores the digest of its frozen
// content through both data clients; and in the database, a change made
// behind the application's back no longer hashes to the stored digest.
import { describe, expect, it } from 'vitest';
import { clientKinds, contractTargets } from '../../tests/contract';
import type { DataClient } from '../data-client';
import { Database, type SqlBridge } from '../database/database';
import { monitoringOperations } from '../database/monitoring-operations';
import { localEvidenceDigest } from '../evidence/evidence-digest';
import { sql as hostSql } from '../host';
import { hostCommands } from '../host-commands';
import type { EvaluationSignature, QualityEvaluation } from '../records/monitoring';
import { DEFICIENCIES_KEPT_CHANGING, signedReportContent } from '../rules/signed-report';

const targets = contractTargets();
const DB = 'sqlite:tarnwick.db';

const hostDigest = async (value: unknown): Promise<string> =>
  (await targets.host().invoke(hostCommands.evidenceDigest, { value })) as string;

const rawExecute = async (query: string, values: unknown[] = []) => {
  await targets.host().invoke(hostCommands.loadDatabase, { db: DB });
  await targets.host().invoke(hostCommands.execute, { db: DB, query, values });
};

const signature: EvaluationSignature = {
  conclusion: 'AchievesExceptFor',
  conclusionBasis: ' Inspection of two engagements; one deficiency in monitoring. ',
  signedByName: 'Renée Okafor',
  signedByTitle: 'Director of Audit',
};

const HEX_DIGEST = /^[0-9a-f]{64}$/;

describe('the host digest and the interface\u2019s canonical form', () => {
  it.each([
    ['a plain object', { b: 1, a: 'two' }],
    ['keys that need UTF-16 order, outside the basic plane included', { '\ufb33': 1, '\ud83d\ude00': 2, '\u00f6': 3, z: 4, '': 5 }],
    ['strings with every kind of escape', ['"\\/\b\f\n\r\t', '\u0000\u0001\u001f\u007f', 'é € 😀 \u2028 \ufeff']],
    ['integers', [0, 1, -1, 42, 9007199254740991, -9007199254740991, 1e21, 123456789012]],
    ['fractions and exponents', [0.1, -2.5, 1 / 3, 333333333.33333329, 1e-7, 5e-324, 1.7976931348623157e308, 4.5e-27]],
    ['negative zero', { zero: -0, list: [-0, 0] }],
    ['literals and empties', { t: true, f: false, n: null, o: {}, a: [], s: '' }],
    [
      'a nested report-like value',
      {
        format: 'tessary-qc-report/1',
        deficiencies: [{ id: 'qdf_2', rootCause: null, text: 'Line one\nline two' }],
        register: { objectives: [{ id: 'qo_1', sortOrder: 0, code: 'RAP-1' }], risks: [], responses: [] },
      },
    ],
  ])('agree on %s', async (_, value) => {
    const [host, local] = await Promise.all([hostDigest(value), localEvidenceDigest(value)]);
    expect(host).toMatch(HEX_DIGEST);
    expect(host).toBe(local);
  });

  it('both give the digest of a canonical text hashed on its own', async () => {
    // sha256sum of the bytes of {"a":{"z":null,"😀":true},"b":[1,0,1.5e-7,"é\n"]} (the \n as two characters).
    const expected = '07ac921e65517c926bd5a7d461a3f632657987ace67df37711e5014e79ec237c';
    const value = { b: [1, -0, 1.5e-7, '\u00e9\n'], a: { '\ud83d\ude00': true, z: null } };
    expect(await hostDigest(value)).toBe(expected);
    expect(await localEvidenceDigest(value)).toBe(expected);
  });
});

/** A draft with two deficiencies, signed; and the digest its stored content has now. */
async function signedWithDeficiencies(client: DataClient) {
  await client.createQualityObjective({ component: 'MonitoringRemediation', text: 'Inspections are timely', code: `MR-${Date.now()}` });
  const draft = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
  for (const description of ['Inspection of the parks audit started late', 'Two files closed after 60 days']) {
    await client.createQualityDeficiency({
      evaluationId: draft.id,
      component: 'MonitoringRemediation',
      severity: 'Deficiency',
      description,
      rootCause: 'No inspection calendar',
      remediation: null,
    });
  }
  const signed = await client.signQualityEvaluation(draft.id, signature);
  return { signed, id: draft.id };
}

/** The digest of the evaluation's content as it is stored now. */
async function digestOfStored(client: DataClient, id: string): Promise<{ stored: string | null; recomputed: string }> {
  const evaluation = (await client.listQualityEvaluations()).find((e) => e.id === id)!;
  const deficiencies = await client.listQualityDeficiencies(id);
  return { stored: evaluation.contentDigest, recomputed: await localEvidenceDigest(signedReportContent(evaluation, deficiencies)) };
}

describe.each(clientKinds)('signing through the %s client', (kind) => {
  it('stores the digest of the signed content, stable across reads and untouched by remediation', async () => {
    const client = targets.client(kind);
    const { signed, id } = await signedWithDeficiencies(client);
    expect(signed.contentDigest).toMatch(HEX_DIGEST);
    expect(await digestOfStored(client, id)).toEqual({ stored: signed.contentDigest, recomputed: signed.contentDigest });

    const [first, second] = await client.listQualityDeficiencies(id);
    await client.closeQualityDeficiency(first!.id);
    expect(await digestOfStored(client, id)).toEqual({ stored: signed.contentDigest, recomputed: signed.contentDigest });
    await client.closeQualityDeficiency(second!.id);
    await client.reopenQualityDeficiency(first!.id);
    expect(await digestOfStored(client, id)).toEqual({ stored: signed.contentDigest, recomputed: signed.contentDigest });
  });

  it('gives different evaluations different digests and leaves drafts without one', async () => {
    const client = targets.client(kind);
    const one = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    const two = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    expect(one.contentDigest).toBeNull();
    const [a, b] = [await client.signQualityEvaluation(one.id, signature), await client.signQualityEvaluation(two.id, signature)];
    expect(a.contentDigest).not.toBe(b.contentDigest);
  });
});

describe('signed evaluations in the database', () => {
  const client = () => targets.client('database');

  it('stores the digest the host computes', async () => {
    const { signed, id } = await signedWithDeficiencies(client());
    const evaluation = (await client().listQualityEvaluations()).find((e) => e.id === id)!;
    const content = signedReportContent(evaluation, await client().listQualityDeficiencies(id));
    expect(await hostDigest(content)).toBe(signed.contentDigest);
  });

  it.each([
    ['the basis reworded', "UPDATE quality_evaluation SET conclusion_basis = 'Nothing found' WHERE id = $1"],
    ['the conclusion changed', "UPDATE quality_evaluation SET conclusion = 'Achieves' WHERE id = $1"],
    ['the signer renamed', "UPDATE quality_evaluation SET signed_by_name = 'Someone Else' WHERE id = $1"],
    ['only the signer\u2019s title changed', "UPDATE quality_evaluation SET signed_by_title = 'Deputy Director' WHERE id = $1"],
    ['the signing day moved', "UPDATE quality_evaluation SET signed_at = '2020-01-01T00:00:00.000Z' WHERE id = $1"],
    ['the frozen register emptied', `UPDATE quality_evaluation SET register_snapshot_json = '{"objectives":[],"risks":[],"responses":[]}' WHERE id = $1`],
    ['a deficiency reworded', "UPDATE quality_deficiency SET description = 'Minor' WHERE evaluation_id = $1"],
    ['a deficiency downgraded', "UPDATE quality_deficiency SET severity = 'Deficiency', root_cause = NULL WHERE evaluation_id = $1"],
    ['a deficiency removed', 'DELETE FROM quality_deficiency WHERE id = (SELECT min(id) FROM quality_deficiency WHERE evaluation_id = $1)'],
    [
      'a deficiency added',
      `INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, created_at, updated_at)
       VALUES ('qdf_' || hex(randomblob(8)), 'tnt_local', $1, 'Resources', 'Deficiency', 'Added later', '2030-01-01', '2030-01-01')`,
    ],
    ['the stored digest itself replaced', `UPDATE quality_evaluation SET content_digest = '${'0'.repeat(64)}' WHERE id = $1`],
  ])('no longer hashes to its stored digest after %s directly in SQLite', async (_, statement) => {
    const { id } = await signedWithDeficiencies(client());
    await rawExecute(statement, [id]);
    const { stored, recomputed } = await digestOfStored(client(), id);
    expect(stored).toMatch(HEX_DIGEST);
    expect(recomputed).not.toBe(stored);
  });

  it('still hashes to its digest when only remediation dates are set directly', async () => {
    const { signed, id } = await signedWithDeficiencies(client());
    await rawExecute("UPDATE quality_deficiency SET remediated_at = '2027-02-01T00:00:00.000Z' WHERE evaluation_id = $1", [id]);
    expect(await digestOfStored(client(), id)).toEqual({ stored: signed.contentDigest, recomputed: signed.contentDigest });
  });

  /** A database client whose signing write is preceded, each time, by `meanwhile`. */
  function clientWithSigningRace(meanwhile: () => Promise<void>) {
    const bridge: SqlBridge = {
      load: (db) => hostSql.load(db),
      select: (db, query, values) => hostSql.select(db, query, values),
      transaction: (db, statements) => hostSql.transaction(db, statements),
      async execute(db, query, values) {
        if (/^\s*UPDATE quality_evaluation\s+SET status/.test(query)) await meanwhile();
        return hostSql.execute(db, query, values);
      },
    };
    return monitoringOperations(new Database(bridge));
  }

  const addDeficiency = (evaluationId: string, description: string) =>
    client().createQualityDeficiency({ evaluationId, component: 'Resources', severity: 'SevereDeficiency', description });

  it('hashes again when a deficiency is added between hashing and writing, and stores the digest of what is stored', async () => {
    const draft = await client().createQualityEvaluation({ periodLabel: 'FY2026' });
    await addDeficiency(draft.id, 'Recorded before signing');
    let raced = false;
    const racing = clientWithSigningRace(async () => {
      if (raced) return;
      raced = true;
      await addDeficiency(draft.id, 'Recorded while signing');
    });
    const signed: QualityEvaluation = await racing.signQualityEvaluation(draft.id, signature);
    expect(raced).toBe(true);
    expect(await client().listQualityDeficiencies(draft.id)).toHaveLength(2);
    expect(await digestOfStored(client(), draft.id)).toEqual({ stored: signed.contentDigest, recomputed: signed.contentDigest });
  });

  it('gives up, unsigned, when the deficiencies change on every attempt', async () => {
    const draft = await client().createQualityEvaluation({ periodLabel: 'FY2026' });
    let added = 0;
    const racing = clientWithSigningRace(async () => {
      added++;
      await addDeficiency(draft.id, `Recorded during attempt ${added}`);
    });
    await expect(racing.signQualityEvaluation(draft.id, signature)).rejects.toThrow(DEFICIENCIES_KEPT_CHANGING);
    const after = (await client().listQualityEvaluations()).find((e) => e.id === draft.id)!;
    expect(after).toMatchObject({ status: 'Draft', contentDigest: null, registerSnapshot: null });
    expect(added).toBeGreaterThan(1);
  });
});
