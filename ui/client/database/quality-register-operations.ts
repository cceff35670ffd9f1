// The quality risk register (objectives, the risks to them, the responses to
// the risks) and, from their own modules, the policies, the quality plan and
// the governance committee.
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import type {
  QualityObjective,
  QualityObjectiveInput,
  QualityObjectivePatch,
  QualityRegisterOperations,
  QualityResponse,
  QualityResponseInput,
  QualityResponsePatch,
  QualityRisk,
  QualityRiskInput,
  QualityRiskPatch,
} from '../records/quality';
import type { Database } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';
import { objectivePatchFields, responseAsRead, responsePatchFields, riskPatchFields } from '../rules/quality-register-rules';
import { committeeOperations } from './quality-register-committee';
import { qualityPlanOperations } from './quality-register-plan';
import { qmPolicyOperations } from './quality-register-policies';
import { seedMissingStarterRows, sortOrderValueSql } from './quality-register-shared';

interface ObjectiveRow {
  id: string;
  tenant_id: string;
  component: QualityObjective['component'];
  code: string | null;
  text: string;
  sort_order: number;
}

interface RiskRow {
  id: string;
  objective_id: string;
  description: string;
  likelihood: QualityRisk['likelihood'];
  impact: QualityRisk['impact'];
}

interface ResponseRow {
  id: string;
  risk_id: string;
  description: string;
  owner_user_id: string | null;
}

const OBJECTIVE_COLS = 'id, tenant_id, component, code, text, sort_order';
const RISK_COLS = 'id, objective_id, description, likelihood, impact';
const RESPONSE_COLS = 'id, risk_id, description, owner_user_id';

const objectivePatchColumns: readonly PatchColumn<QualityObjectivePatch>[] = columnsOf(objectivePatchFields);
const riskPatchColumns: readonly PatchColumn<QualityRiskPatch>[] = columnsOf(riskPatchFields);
const responsePatchColumns: readonly PatchColumn<QualityResponsePatch>[] = columnsOf(responsePatchFields);

function objectiveFromRow(row: ObjectiveRow): QualityObjective {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    component: row.component,
    code: row.code,
    text: row.text,
    sortOrder: row.sort_order,
  };
}

function riskFromRow(row: RiskRow): QualityRisk {
  return {
    id: row.id,
    objectiveId: row.objective_id,
    description: row.description,
    likelihood: row.likelihood,
    impact: row.impact,
  };
}

function responseFromRow(row: ResponseRow): QualityResponse {
  return responseAsRead({ id: row.id, riskId: row.risk_id, description: row.description, ownerUserId: row.owner_user_id });
}

function riskRegisterOperations(db: Database) {
  const listQualityObjectives = async (): Promise<QualityObjective[]> => {
    const rows = await db.select<ObjectiveRow>(
      `SELECT ${OBJECTIVE_COLS} FROM quality_objective ORDER BY sort_order, code`,
    );
    return rows.map(objectiveFromRow);
  };

  const listQualityRisks = async (objectiveId?: string): Promise<QualityRisk[]> => {
    const rows =
      objectiveId === undefined || objectiveId === null
        ? await db.select<RiskRow>(`SELECT ${RISK_COLS} FROM quality_risk ORDER BY rowid`)
        : await db.select<RiskRow>(`SELECT ${RISK_COLS} FROM quality_risk WHERE objective_id = $1 ORDER BY rowid`, [
            objectiveId,
          ]);
    return rows.map(riskFromRow);
  };

  const listQualityResponses = async (riskId?: string): Promise<QualityResponse[]> => {
    const rows =
      riskId === undefined || riskId === null
        ? await db.select<ResponseRow>(`SELECT ${RESPONSE_COLS} FROM quality_response ORDER BY rowid`)
        : await db.select<ResponseRow>(
            `SELECT ${RESPONSE_COLS} FROM quality_response WHERE risk_id = $1 ORDER BY rowid`,
            [riskId],
          );
    return rows.map(responseFromRow);
  };

  return {
    listQualityObjectives,
    listQualityRisks,
    listQualityResponses,

    async createQualityObjective(input: QualityObjectiveInput): Promise<QualityObjective> {
      const id = newId(idPrefixes.qualityObjective);
      const code = input.code ?? null;
      await db.execute(
        `INSERT INTO quality_objective (${OBJECTIVE_COLS}) ` +
          `VALUES ($1, $2, $3, $4, $5, ${sortOrderValueSql('quality_objective', '$6')})`,
        [id, TENANT_ID, input.component, code, input.text, input.sortOrder ?? null],
      );
      // The sort order may have been taken by the INSERT; only the database knows it now.
      const [stored] = await db.select<{ sort_order: number }>('SELECT sort_order FROM quality_objective WHERE id = $1', [
        id,
      ]);
      if (!stored) throw new Error(`quality objective ${id} not found`);
      return { id, tenantId: TENANT_ID, component: input.component, code, text: input.text, sortOrder: stored.sort_order };
    },

    async updateQualityObjective(id: string, patch: QualityObjectivePatch): Promise<QualityObjective> {
      await applyPatch(db, 'quality_objective', id, patch, objectivePatchColumns, { stampUpdatedAt: false });
      const found = (await listQualityObjectives()).find((objective) => objective.id === id);
      if (!found) throw new Error(`quality objective ${id} not found`);
      return found;
    },

    async deleteQualityObjective(id: string): Promise<void> {
      // The foreign keys take its risks and their responses in the same statement.
      await db.execute('DELETE FROM quality_objective WHERE id = $1', [id]);
    },

    async updateQualityRisk(id: string, patch: QualityRiskPatch): Promise<QualityRisk> {
      await applyPatch(db, 'quality_risk', id, patch, riskPatchColumns, { stampUpdatedAt: false });
      const found = (await listQualityRisks()).find((risk) => risk.id === id);
      if (!found) throw new Error(`quality risk ${id} not found`);
      return found;
    },

    async deleteQualityRisk(id: string): Promise<void> {
      await db.execute('DELETE FROM quality_risk WHERE id = $1', [id]);
    },

    async updateQualityResponse(id: string, patch: QualityResponsePatch): Promise<QualityResponse> {
      await applyPatch(db, 'quality_response', id, patch, responsePatchColumns, { stampUpdatedAt: false });
      const found = (await listQualityResponses()).find((response) => response.id === id);
      if (!found) throw new Error(`quality response ${id} not found`);
      return found;
    },

    async deleteQualityResponse(id: string): Promise<void> {
      await db.execute('DELETE FROM quality_response WHERE id = $1', [id]);
    },

    async seedQmgStarterPack() {
      const { objectiveStarterPack } = await import('../../content/objective-starter-pack');
      return seedMissingStarterRows(db, {
        pack: objectiveStarterPack,
        existingCodes: async () =>
          (await db.select<{ code: string }>('SELECT code FROM quality_objective WHERE code IS NOT NULL')).map(
            (row) => row.code,
          ),
        table: 'quality_objective',
        columns: ['id', 'tenant_id', 'component', 'code', 'text'],
        values: (row) => [newId(idPrefixes.qualityObjective), TENANT_ID, row.component, row.code, row.text],
        sortOrderOf: 'quality_objective',
      });
    },

    async createQualityRisk(input: QualityRiskInput): Promise<QualityRisk> {
      const risk: QualityRisk = {
        id: newId(idPrefixes.qualityRisk),
        objectiveId: input.objectiveId,
        description: input.description,
        likelihood: input.likelihood,
        impact: input.impact,
      };
      await db.execute(`INSERT INTO quality_risk (${RISK_COLS}) VALUES ($1, $2, $3, $4, $5)`, [
        risk.id,
        risk.objectiveId,
        risk.description,
        risk.likelihood,
        risk.impact,
      ]);
      return risk;
    },

    async createQualityResponse(input: QualityResponseInput): Promise<QualityResponse> {
      const id = newId(idPrefixes.qualityResponse);
      const owner = input.ownerUserId ?? null;
      await db.execute(`INSERT INTO quality_response (${RESPONSE_COLS}) VALUES ($1, $2, $3, $4)`, [
        id,
        input.riskId,
        input.description,
        owner,
      ]);
      return responseFromRow({ id, risk_id: input.riskId, description: input.description, owner_user_id: owner });
    },
  };
}

export function qualityRegisterOperations(db: Database): QualityRegisterOperations {
  return {
    ...riskRegisterOperations(db),
    ...qmPolicyOperations(db),
    ...committeeOperations(db),
    ...qualityPlanOperations(db),
  };
}
