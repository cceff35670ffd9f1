// The evaluation's own files (the signed evaluation, its working papers),
// on screen under the draft or the signed evaluation alike.
import type { QualityEvaluation } from '../../client/records/monitoring';
import { RecordAttachments, type RecordFiles } from '../../kit/attachments';
import { Card } from '../../kit/cards';

export function EvaluationFiles({ evaluation, files }: { evaluation: QualityEvaluation; files: RecordFiles }) {
  const name = `evaluation ${evaluation.periodLabel}`;
  return (
    <Card className="orv-screen-only eval-files" label={`Files attached to ${name}`}>
      <h2 className="eval-card-title">Attached files</h2>
      {files.attachments.length === 0 ? (
        <p className="eval-note">None yet: attach the signed evaluation or its working papers, or drop files here.</p>
      ) : null}
      <RecordAttachments table="quality_evaluation" recordId={evaluation.id} recordName={name} {...files} />
    </Card>
  );
}
