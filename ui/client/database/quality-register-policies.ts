// The written quality-management policies and their annual review.
import { nowStamp, todayDate } from '../conventions/dates';
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import type { QmPolicy, QmPolicyInput, QmPolicyPatch, QualityRegisterOperations } from '../records/quality';
import type { Database } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';
import { policyPatchFields } from '../rules/quality-register-rules';
import { seedMissingStarterRows, sortOrderValueSql } from './quality-register-shared';

const POLICY_COLS = 'id, tenant_id, component, code, title, body, sort_order, last_reviewed_at, updated_at';

interface PolicyRow {
  id: string;
  tenant_id: string;
  component: QmPolicy['component'];
  code: string | null;
  title: string;
  body: string;
  sort_order: number;
  last_reviewed_at: string | null;
  updated_at: string;
}

const policyPatchColumns: readonly PatchColumn<QmPolicyPatch>[] = columnsOf(policyPatchFields);

function policyFromRow(row: PolicyRow): QmPolicy {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    component: row.component,
    code: row.code,
    title: row.title,
    body: row.body,
    sortOrder: row.sort_order,
    lastReviewedAt: row.last_reviewed_at === null ? null : new Date(row.last_reviewed_at),
    updatedAt: new Date(row.updated_at),
  };
}

type PolicyOperations = Pick<
  QualityRegisterOperations,
  'listQmPolicies' | 'createQmPolicy' | 'updateQmPolicy' | 'markQmPolicyReviewed' | 'deleteQmPolicy' | 'seedQmPolicyPack'
>;

export function qmPolicyOperations(db: Database): PolicyOperations {
  const readBack = async (id: string): Promise<QmPolicy> => {
    const [row] = await db.select<PolicyRow>(`SELECT ${POLICY_COLS} FROM qm_policy WHERE id = $1`, [id]);
    if (!row) throw new Error(`policy ${id} not found`);
    return policyFromRow(row);
  };

  return {
    async listQmPolicies(): Promise<QmPolicy[]> {
      const rows = await db.select<PolicyRow>(`SELECT ${POLICY_COLS} FROM qm_policy ORDER BY sort_order, code`);
      return rows.map(policyFromRow);
    },

    async createQmPolicy(input: QmPolicyInput): Promise<QmPolicy> {
      const id = newId(idPrefixes.qmPolicy);
      const now = nowStamp();
      await db.execute(
        'INSERT INTO qm_policy (id, tenant_id, component, code, title, body, sort_order, last_reviewed_at, created_at, updated_at) ' +
          `VALUES ($1, $2, $3, $4, $5, $6, ${sortOrderValueSql('qm_policy', '$7')}, $8, $9, $10)`,
        [id, TENANT_ID, input.component, input.code ?? null, input.title, input.body, input.sortOrder ?? null, null, now, now],
      );
      return readBack(id);
    },

    async updateQmPolicy(id: string, patch: QmPolicyPatch): Promise<QmPolicy> {
      await applyPatch(db, 'qm_policy', id, patch, policyPatchColumns, { stampUpdatedAt: true });
      return readBack(id);
    },

    async markQmPolicyReviewed(id: string): Promise<QmPolicy> {
      await db.execute('UPDATE qm_policy SET last_reviewed_at = $1, updated_at = $2 WHERE id = $3', [
        todayDate(),
        nowStamp(),
        id,
      ]);
      return readBack(id);
    },

    async deleteQmPolicy(id: string): Promise<void> {
      await db.execute('DELETE FROM qm_policy WHERE id = $1', [id]);
    },

    async seedQmPolicyPack() {
      const { policyStarterPack } = await import('../../content/policy-starter-pack');
      const now = nowStamp();
      return seedMissingStarterRows(db, {
        pack: policyStarterPack,
        existingCodes: async () =>
          (await db.select<{ code: string }>('SELECT code FROM qm_policy WHERE code IS NOT NULL')).map((row) => row.code),
        table: 'qm_policy',
        columns: ['id', 'tenant_id', 'component', 'code', 'title', 'body', 'created_at', 'updated_at'],
        values: (row) => [newId(idPrefixes.qmPolicy), TENANT_ID, row.component, row.code, row.title, row.body, now, now],
        sortOrderOf: 'qm_policy',
      });
    },
  };
}
