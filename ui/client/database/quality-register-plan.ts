// The annual quality plan: dated quality activities per year.
import { nowStamp } from '../conventions/dates';
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import type {
  QualityPlanItem,
  QualityPlanItemInput,
  QualityPlanItemPatch,
  QualityRegisterOperations,
} from '../records/quality';
import type { Database } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';
import { planPatchFields } from '../rules/quality-register-rules';
import { seedMissingStarterRows } from './quality-register-shared';

const PLAN_COLS = 'id, tenant_id, year, activity, category, code, owner, target_date, completed_on, note';

interface PlanRow {
  id: string;
  tenant_id: string;
  year: number;
  activity: string;
  category: QualityPlanItem['category'];
  code: string | null;
  owner: string | null;
  target_date: string;
  completed_on: string | null;
  note: string | null;
}

const planPatchColumns: readonly PatchColumn<QualityPlanItemPatch>[] = columnsOf(planPatchFields);

function planItemFromRow(row: PlanRow): QualityPlanItem {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    year: row.year,
    activity: row.activity,
    category: row.category,
    code: row.code,
    owner: row.owner,
    targetDate: new Date(row.target_date),
    completedOn: row.completed_on === null ? null : new Date(row.completed_on),
    note: row.note,
  };
}

type PlanOperations = Pick<
  QualityRegisterOperations,
  | 'listQualityPlanItems'
  | 'createQualityPlanItem'
  | 'updateQualityPlanItem'
  | 'deleteQualityPlanItem'
  | 'seedQualityPlanStarter'
>;

export function qualityPlanOperations(db: Database): PlanOperations {
  const readBack = async (id: string): Promise<QualityPlanItem> => {
    const [row] = await db.select<PlanRow>(`SELECT ${PLAN_COLS} FROM quality_plan_item WHERE id = $1`, [id]);
    if (!row) throw new Error(`quality-plan item ${id} not found`);
    return planItemFromRow(row);
  };

  return {
    async listQualityPlanItems(year?: number): Promise<QualityPlanItem[]> {
      const rows =
        year === undefined || year === null
          ? await db.select<PlanRow>(`SELECT ${PLAN_COLS} FROM quality_plan_item ORDER BY target_date, activity`)
          : await db.select<PlanRow>(
              `SELECT ${PLAN_COLS} FROM quality_plan_item WHERE year = $1 ORDER BY target_date, activity`,
              [year],
            );
      return rows.map(planItemFromRow);
    },

    async createQualityPlanItem(input: QualityPlanItemInput): Promise<QualityPlanItem> {
      const id = newId(idPrefixes.qualityPlanItem);
      await db.execute(
        `INSERT INTO quality_plan_item (${PLAN_COLS}, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)`,
        [
          id,
          TENANT_ID,
          input.year,
          input.activity,
          input.category,
          input.code ?? null,
          input.owner ?? null,
          input.targetDate,
          null,
          null,
          nowStamp(),
        ],
      );
      return readBack(id);
    },

    async updateQualityPlanItem(id: string, patch: QualityPlanItemPatch): Promise<QualityPlanItem> {
      await applyPatch(db, 'quality_plan_item', id, patch, planPatchColumns, { stampUpdatedAt: false });
      return readBack(id);
    },

    async deleteQualityPlanItem(id: string): Promise<void> {
      await db.execute('DELETE FROM quality_plan_item WHERE id = $1', [id]);
    },

    async seedQualityPlanStarter(year: number) {
      const { planItemForYear, planStarterPack } = await import('../../content/plan-starter-pack');
      const now = nowStamp();
      return seedMissingStarterRows(db, {
        pack: planStarterPack,
        // Codes repeat across years: only this year's items count.
        existingCodes: async () =>
          (
            await db.select<{ code: string }>(
              'SELECT code FROM quality_plan_item WHERE year = $1 AND code IS NOT NULL',
              [year],
            )
          ).map((row) => row.code),
        table: 'quality_plan_item',
        columns: ['id', 'tenant_id', 'year', 'activity', 'category', 'code', 'target_date', 'completed_on', 'created_at'],
        values: (row) => {
          const dated = planItemForYear(row, year);
          return [
            newId(idPrefixes.qualityPlanItem),
            TENANT_ID,
            year,
            dated.activity,
            dated.category,
            dated.code,
            dated.targetDate,
            null,
            now,
          ];
        },
        presentWith: ['year'],
      });
    },
  };
}
