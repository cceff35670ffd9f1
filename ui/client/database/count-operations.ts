// Record counts over the database: one statement for every kind.
import type { CountOperations, RecordCounts } from '../records/counts';
import type { Database } from './database';

export function countOperations(db: Database): CountOperations {
  return {
    async countRecords(): Promise<RecordCounts> {
      const [row] = await db.select<Record<keyof RecordCounts, number>>(
        'SELECT (SELECT COUNT(*) FROM engagement) AS engagements, ' +
          '(SELECT COUNT(*) FROM quality_objective) AS qualityObjectives, ' +
          '(SELECT COUNT(*) FROM quality_risk) AS qualityRisks, ' +
          '(SELECT COUNT(*) FROM quality_response) AS qualityResponses, ' +
          '(SELECT COUNT(*) FROM committee_member) AS committeeMembers',
      );
      if (!row) throw new Error('record counts not read');
      return {
        engagements: row.engagements,
        qualityObjectives: row.qualityObjectives,
        qualityRisks: row.qualityRisks,
        qualityResponses: row.qualityResponses,
        committeeMembers: row.committeeMembers,
      };
    },
  };
}
