// External peer reviews.
import { validateRecord } from '../conventions/validation';
import {
  peerReviewSchema,
  type MonitoringOperations,
  type PeerReview,
  type PeerReviewInput,
  type PeerReviewPatch,
} from '../records/monitoring';
import type { Database, Param } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';
import { PEER_REVIEW_KIND, newPeerReviewCandidate, peerReviewPatchFields, storedPeerReviewPatch } from '../rules/monitoring-rules';

interface PeerReviewRow {
  id: string;
  tenant_id: string;
  reviewing_org: string;
  review_date: string;
  rating: string;
  scope: string | null;
  notes: string | null;
  report_url: string | null;
  created_at: string;
  updated_at: string;
}

const PEER_REVIEW_COLS = 'id, tenant_id, reviewing_org, review_date, rating, scope, notes, report_url, created_at, updated_at';


const patchColumns: readonly PatchColumn<{ [Field in keyof PeerReviewPatch]?: Param }>[] = columnsOf(peerReviewPatchFields);

function peerReviewFromRow(row: PeerReviewRow): PeerReview {
  return validateRecord(
    peerReviewSchema,
    {
      id: row.id,
      tenantId: row.tenant_id,
      reviewingOrg: row.reviewing_org,
      reviewDate: row.review_date,
      rating: row.rating,
      scope: row.scope,
      notes: row.notes,
      reportUrl: row.report_url,
      createdAt: row.created_at,
      updatedAt: row.updated_at,
    },
    PEER_REVIEW_KIND,
  );
}

export function peerReviewOperations(
  db: Database,
): Pick<MonitoringOperations, 'listPeerReviews' | 'createPeerReview' | 'updatePeerReview' | 'deletePeerReview'> {
  const readBack = async (id: string): Promise<PeerReview> => {
    const [row] = await db.select<PeerReviewRow>(`SELECT ${PEER_REVIEW_COLS} FROM peer_review WHERE id = $1`, [id]);
    if (!row) throw new Error(`peer review ${id} not found`);
    return peerReviewFromRow(row);
  };

  return {
    async listPeerReviews() {
      const rows = await db.select<PeerReviewRow>(`SELECT ${PEER_REVIEW_COLS} FROM peer_review ORDER BY review_date DESC`);
      return rows.map(peerReviewFromRow);
    },

    async createPeerReview(input: PeerReviewInput) {
      const row = newPeerReviewCandidate(input);
      // A row that breaks the read rules would make every later list fail; refuse it before writing.
      validateRecord(peerReviewSchema, row, PEER_REVIEW_KIND);
      await db.execute(
        `INSERT INTO peer_review (${PEER_REVIEW_COLS}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)`,
        [
          row.id,
          row.tenantId,
          row.reviewingOrg,
          row.reviewDate,
          row.rating,
          row.scope,
          row.notes,
          row.reportUrl,
          row.createdAt,
          row.updatedAt,
        ] as Param[],
      );
      return readBack(row.id);
    },

    async updatePeerReview(id: string, patch: PeerReviewPatch) {
      const stored = storedPeerReviewPatch(patch) as { [Field in keyof PeerReviewPatch]?: Param };
      validateRecord(peerReviewSchema.partial(), stored, PEER_REVIEW_KIND);
      await applyPatch(db, 'peer_review', id, stored, patchColumns, { stampUpdatedAt: true });
      return readBack(id);
    },

    async deletePeerReview(id: string) {
      await db.execute('DELETE FROM peer_review WHERE id = $1', [id]);
    },
  };
}
