// The monitoring and remediation records: peer reviews, QC inspections, and
// the annual evaluation with its deficiencies.
import type { MonitoringOperations } from '../records/monitoring';
import type { Database } from './database';
import { evaluationOperations } from './monitoring-evaluations';
import { inspectionOperations } from './monitoring-inspections';
import { peerReviewOperations } from './monitoring-peer-reviews';

export function monitoringOperations(db: Database): MonitoringOperations {
  return {
    ...evaluationOperations(db),
    ...peerReviewOperations(db),
    ...inspectionOperations(db),
  };
}
