// Record counts over the browser preview's in-memory lists.
import type { CountOperations, RecordCounts } from '../records/counts';
import type { PreviewStore } from './preview-store';

export function countPreview(store: PreviewStore): CountOperations {
  return {
    async countRecords(): Promise<RecordCounts> {
      return {
        engagements: store.engagements.length,
        qualityObjectives: store.objectives.length,
        qualityRisks: store.risks.length,
        qualityResponses: store.responses.length,
        committeeMembers: store.committeeMembers.length,
      };
    },
  };
}
