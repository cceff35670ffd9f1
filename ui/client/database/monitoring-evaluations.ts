// The annual evaluation of the system of quality management and the
// deficiencies it identifies. A signed evaluation is locked here, not only on
// its page: it cannot be signed again or deleted, and its deficiencies cannot
// be added or removed. Remediation dates stay open to change.
import { fromStoredDate, nowStamp, todayDate, toStoredDate } from '../conventions/dates';
import { idPrefixes, newId, TENANT_ID } from '../conventions/ids';
import { readJsonColumn } from '../conventions/json-column';
import { evidenceDigest } from '../evidence/evidence-digest';
import { deficiencyIdSet, signedReportContent, signWhileDeficienciesHold } from '../rules/signed-report';
import type {
  DeficiencySeverity,
  EvaluationConclusion,
  EvaluationStatus,
  SqmComponent,
} from '../conventions/value-sets';
import type {
  EvaluationSignature,
  MonitoringOperations,
  QualityDeficiency,
  QualityDeficiencyInput,
  QualityEvaluation,
  QualityEvaluationInput,
  RegisterSnapshot,
} from '../records/monitoring';
import type { Database } from './database';
import { qualityRegisterOperations } from './quality-register-operations';
import {
  ALREADY_SIGNED,
  BASIS_REQUIRED,
  NO_DEFICIENCIES_ADDED_WHEN_SIGNED,
  NO_DEFICIENCIES_REMOVED_WHEN_SIGNED,
  SIGNED_CANNOT_BE_DELETED,
  SIGNER_REQUIRED,
  isBlank,
  registerSnapshot,
} from '../rules/monitoring-rules';

interface EvaluationRow {
  id: string;
  tenant_id: string;
  period_label: string;
  status: string;
  conclusion: string | null;
  conclusion_basis: string | null;
  signed_by_name: string | null;
  signed_by_title: string | null;
  signed_at: string | null;
  register_snapshot_json: string | null;
  content_digest: string | null;
}

interface DeficiencyRow {
  id: string;
  tenant_id: string;
  evaluation_id: string;
  component: string;
  severity: string;
  description: string;
  root_cause: string | null;
  remediation: string | null;
  remediated_at: string | null;
}

const EVALUATION_COLS =
  'id, tenant_id, period_label, status, conclusion, conclusion_basis, signed_by_name, signed_by_title, signed_at, register_snapshot_json, content_digest';
const QDEF_COLS = 'id, tenant_id, evaluation_id, component, severity, description, root_cause, remediation, remediated_at';

const DRAFT: EvaluationStatus = 'Draft';
const SIGNED: EvaluationStatus = 'Signed';

function evaluationFromRow(row: EvaluationRow): QualityEvaluation {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    periodLabel: row.period_label,
    status: row.status as EvaluationStatus,
    conclusion: row.conclusion as EvaluationConclusion | null,
    conclusionBasis: row.conclusion_basis,
    signedByName: row.signed_by_name,
    signedByTitle: row.signed_by_title,
    signedAt: fromStoredDate(row.signed_at),
    registerSnapshot: readJsonColumn<RegisterSnapshot | null>(
      row.register_snapshot_json,
      null,
      `evaluation ${row.id} register_snapshot_json`,
    ),
    contentDigest: row.content_digest,
  };
}

function deficiencyFromRow(row: DeficiencyRow): QualityDeficiency {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    evaluationId: row.evaluation_id,
    component: row.component as SqmComponent,
    severity: row.severity as DeficiencySeverity,
    description: row.description,
    rootCause: row.root_cause,
    remediation: row.remediation,
    remediatedAt: fromStoredDate(row.remediated_at),
  };
}

type EvaluationOperations = Pick<
  MonitoringOperations,
  | 'listQualityEvaluations'
  | 'createQualityEvaluation'
  | 'signQualityEvaluation'
  | 'deleteQualityEvaluation'
  | 'listQualityDeficiencies'
  | 'createQualityDeficiency'
  | 'closeQualityDeficiency'
  | 'reopenQualityDeficiency'
  | 'deleteQualityDeficiency'
>;

export function evaluationOperations(db: Database): EvaluationOperations {
  const register = qualityRegisterOperations(db);

  const evaluationNotFound = (id: string) => new Error(`quality evaluation ${id} not found`);
  const deficiencyNotFound = (id: string) => new Error(`quality deficiency ${id} not found`);

  /** The evaluation's status, or null when there is no such evaluation. */
  const evaluationStatus = async (id: string): Promise<string | null> => {
    const [row] = await db.select<{ status: string }>('SELECT status FROM quality_evaluation WHERE id = $1', [id]);
    return row ? row.status : null;
  };

  const readEvaluation = async (id: string): Promise<QualityEvaluation> => {
    const [row] = await db.select<EvaluationRow>(`SELECT ${EVALUATION_COLS} FROM quality_evaluation WHERE id = $1`, [
      id,
    ]);
    if (!row) throw evaluationNotFound(id);
    return evaluationFromRow(row);
  };

  const readDeficiencies = async (evaluationId: string): Promise<QualityDeficiency[]> => {
    const rows = await db.select<DeficiencyRow>(
      `SELECT ${QDEF_COLS} FROM quality_deficiency WHERE evaluation_id = $1 ORDER BY created_at ASC`,
      [evaluationId],
    );
    return rows.map(deficiencyFromRow);
  };

  const readDeficiency = async (id: string): Promise<QualityDeficiency> => {
    const [row] = await db.select<DeficiencyRow>(`SELECT ${QDEF_COLS} FROM quality_deficiency WHERE id = $1`, [id]);
    if (!row) throw deficiencyNotFound(id);
    return deficiencyFromRow(row);
  };

  return {
    async listQualityEvaluations() {
      const rows = await db.select<EvaluationRow>(
        `SELECT ${EVALUATION_COLS} FROM quality_evaluation ORDER BY created_at DESC`,
      );
      return rows.map(evaluationFromRow);
    },

    async createQualityEvaluation(input: QualityEvaluationInput) {
      const now = nowStamp();
      const evaluation: QualityEvaluation = {
        id: newId(idPrefixes.qualityEvaluation),
        tenantId: TENANT_ID,
        periodLabel: input.periodLabel,
        status: DRAFT,
        conclusion: null,
        conclusionBasis: null,
        signedByName: null,
        signedByTitle: null,
        signedAt: null,
        registerSnapshot: null,
        contentDigest: null,
      };
      await db.execute(
        `INSERT INTO quality_evaluation (${EVALUATION_COLS}, created_at, updated_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)`,
        [
          evaluation.id,
          evaluation.tenantId,
          evaluation.periodLabel,
          evaluation.status,
          null,
          null,
          null,
          null,
          null,
          null,
          null,
          now,
          now,
        ],
      );
      return evaluation;
    },

    async signQualityEvaluation(id: string, signature: EvaluationSignature) {
      if (isBlank(signature.conclusionBasis)) throw new Error(BASIS_REQUIRED);
      if (isBlank(signature.signedByName)) throw new Error(SIGNER_REQUIRED);
      const updatedAt = nowStamp();
      const signedAt = todayDate();
      return signWhileDeficienciesHold(async () => {
        const [draft] = await db.select<{ period_label: string }>(
          'SELECT period_label FROM quality_evaluation WHERE id = $1 AND status = $2',
          [id, DRAFT],
        );
        if (!draft) throw new Error(ALREADY_SIGNED);
        const [objectives, risks, responses, deficiencies] = await Promise.all([
          register.listQualityObjectives(),
          register.listQualityRisks(),
          register.listQualityResponses(),
          readDeficiencies(id),
        ]);
        const snapshot = registerSnapshot(objectives, risks, responses);
        const digest = await evidenceDigest(
          signedReportContent({ id, periodLabel: draft.period_label, ...signature, signedAt, registerSnapshot: snapshot }, deficiencies),
        );
        // The draft test and the write are one statement, so two signings cannot both win; the
        // deficiency test keeps the digest true to the set stored when one is added or removed meanwhile.
        const { rowsAffected } = await db.execute(
          `UPDATE quality_evaluation
           SET status = $1, conclusion = $2, conclusion_basis = $3, signed_by_name = $4, signed_by_title = $5,
               signed_at = $6, register_snapshot_json = $7, content_digest = $8, updated_at = $9
           WHERE id = $10 AND status = $11
             AND (SELECT count(*) FROM quality_deficiency WHERE evaluation_id = $10) = $12
             AND NOT EXISTS (SELECT 1 FROM quality_deficiency WHERE evaluation_id = $10
                             AND id NOT IN (SELECT value FROM json_each($13)))`,
          [
            SIGNED,
            signature.conclusion,
            signature.conclusionBasis,
            signature.signedByName,
            signature.signedByTitle,
            toStoredDate(signedAt),
            JSON.stringify(snapshot),
            digest,
            updatedAt,
            id,
            DRAFT,
            deficiencies.length,
            JSON.stringify(deficiencyIdSet(deficiencies)),
          ],
        );
        if (rowsAffected === 1) return readEvaluation(id);
        if ((await evaluationStatus(id)) !== DRAFT) throw new Error(ALREADY_SIGNED);
        return undefined;
      });
    },

    async deleteQualityEvaluation(id: string) {
      const status = await evaluationStatus(id);
      if (status === null) throw evaluationNotFound(id);
      if (status !== DRAFT) throw new Error(SIGNED_CANNOT_BE_DELETED);
      // Conditional as well, in case it was signed since it was read. Its deficiencies go with it.
      const { rowsAffected } = await db.execute('DELETE FROM quality_evaluation WHERE id = $1 AND status = $2', [
        id,
        DRAFT,
      ]);
      if (rowsAffected === 0 && (await evaluationStatus(id)) !== null) {
        throw new Error(SIGNED_CANNOT_BE_DELETED);
      }
    },

    async listQualityDeficiencies(evaluationId?: string) {
      if (evaluationId !== undefined && evaluationId !== null) return readDeficiencies(evaluationId);
      const rows = await db.select<DeficiencyRow>(`SELECT ${QDEF_COLS} FROM quality_deficiency ORDER BY created_at ASC`);
      return rows.map(deficiencyFromRow);
    },

    async createQualityDeficiency(input: QualityDeficiencyInput) {
      const status = await evaluationStatus(input.evaluationId);
      if (status === null) throw evaluationNotFound(input.evaluationId);
      if (status !== DRAFT) throw new Error(NO_DEFICIENCIES_ADDED_WHEN_SIGNED);
      const now = nowStamp();
      const deficiency: QualityDeficiency = {
        id: newId(idPrefixes.qualityDeficiency),
        tenantId: TENANT_ID,
        evaluationId: input.evaluationId,
        component: input.component,
        severity: input.severity,
        description: input.description,
        rootCause: input.rootCause ?? null,
        remediation: input.remediation ?? null,
        remediatedAt: null,
      };
      // Inserted only while the evaluation is still a draft, in case it was signed since it was read.
      const { rowsAffected } = await db.execute(
        `INSERT INTO quality_deficiency (${QDEF_COLS}, created_at, updated_at)
         SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11
         WHERE EXISTS (SELECT 1 FROM quality_evaluation WHERE id = $3 AND status = $12)`,
        [
          deficiency.id,
          deficiency.tenantId,
          deficiency.evaluationId,
          deficiency.component,
          deficiency.severity,
          deficiency.description,
          deficiency.rootCause,
          deficiency.remediation,
          null,
          now,
          now,
          DRAFT,
        ],
      );
      if (rowsAffected !== 1) {
        if ((await evaluationStatus(input.evaluationId)) === null) throw evaluationNotFound(input.evaluationId);
        throw new Error(NO_DEFICIENCIES_ADDED_WHEN_SIGNED);
      }
      return deficiency;
    },

    async closeQualityDeficiency(id: string) {
      // A date already set stays: closing again keeps the first day of remediation.
      await db.execute(
        'UPDATE quality_deficiency SET remediated_at = COALESCE(remediated_at, $1), updated_at = $2 WHERE id = $3',
        [toStoredDate(todayDate()), nowStamp(), id],
      );
      return readDeficiency(id);
    },

    async reopenQualityDeficiency(id: string) {
      await db.execute('UPDATE quality_deficiency SET remediated_at = NULL, updated_at = $1 WHERE id = $2', [
        nowStamp(),
        id,
      ]);
      return readDeficiency(id);
    },

    async deleteQualityDeficiency(id: string) {
      const [row] = await db.select<{ status: string | null }>(
        `SELECT e.status AS status FROM quality_deficiency d
         LEFT JOIN quality_evaluation e ON e.id = d.evaluation_id WHERE d.id = $1`,
        [id],
      );
      if (!row) return;
      if (row.status !== DRAFT) throw new Error(NO_DEFICIENCIES_REMOVED_WHEN_SIGNED);
      const { rowsAffected } = await db.execute(
        `DELETE FROM quality_deficiency
         WHERE id = $1 AND evaluation_id IN (SELECT id FROM quality_evaluation WHERE status = $2)`,
        [id, DRAFT],
      );
      if (rowsAffected === 0) {
        const [still] = await db.select<{ id: string }>('SELECT id FROM quality_deficiency WHERE id = $1', [id]);
        if (still) throw new Error(NO_DEFICIENCIES_REMOVED_WHEN_SIGNED);
      }
    },
  };
}
