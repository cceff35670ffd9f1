// One card per peer review and per inspection.
import type { Engagement } from '../../client/records/engagements';
import type { PeerReview, QcInspection } from '../../client/records/monitoring';
import { RecordAttachments, deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import { SmallButton } from '../../kit/buttons';
import { Card, CardHead } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { Pill } from '../../kit/pill';
import { shortDateText } from '../../kit/shown-date';
import { inspectionTones, qcSummary, qcSummaryLine, ratingLabels, ratingTones } from './monitoring-rules';
import { HistoryLink } from '../../kit/record-history';

export interface PeerReviewCardProps {
  review: PeerReview;
  onEdit: () => void;
  onDelete: () => void;
  files: RecordFiles;
}

/** Only a web address becomes a link: a stored "javascript:" text must never run in the window. */
function webAddress(text: string): string | null {
  try {
    const url = new URL(text.trim());
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
  } catch {
    return null;
  }
}

export function PeerReviewCard({ review, onEdit, onDelete, files }: PeerReviewCardProps) {
  const report = review.reportUrl ? webAddress(review.reportUrl) : null;
  return (
    <Card className="monitoring-card" label={review.reviewingOrg}>
      <CardHead
        tools={
          <>
            <SmallButton onClick={onEdit}>Edit</SmallButton>
            <ConfirmButton label="Delete" confirmLabel={deleteConfirmText('Confirm?', files.attachments.length)} onConfirm={onDelete} />
          </>
        }
      >
        <div className="monitoring-card-line">
          <strong>{review.reviewingOrg}</strong>
          <Pill tone={ratingTones[review.rating]}>{ratingLabels[review.rating]}</Pill>
        </div>
      </CardHead>
      <p className="monitoring-line">{`Reviewed ${shortDateText(review.reviewDate)}`}</p>
      {review.scope ? <p className="monitoring-line monitoring-text">{review.scope}</p> : null}
      {review.notes ? <p className="monitoring-line monitoring-text orv-text-muted">{review.notes}</p> : null}
      {report ? (
        <p className="monitoring-line">
          <a href={report} target="_blank" rel="noreferrer">
            Published report ↗
          </a>
        </p>
      ) : review.reportUrl ? (
        <p className="monitoring-line orv-text-muted">{`Report: ${review.reportUrl}`}</p>
      ) : null}
      <RecordAttachments table="peer_review" recordId={review.id} recordName={review.reviewingOrg} {...files} />
      <HistoryLink table="peer_review" recordId={review.id} name={review.reviewingOrg} />
    </Card>
  );
}

export interface InspectionCardProps {
  inspection: QcInspection;
  engagement: Engagement | undefined;
  onToggleStatus: () => void;
  onEdit: () => void;
  onDelete: () => void;
  files: RecordFiles;
}

export function InspectionCard({ inspection, engagement, onToggleStatus, onEdit, onDelete, files }: InspectionCardProps) {
  const summary = qcSummary(inspection.reviewAreas);
  const closed = inspection.status === 'Closed';
  const title = engagement?.title ?? 'Engagement';
  let dateLine = `Inspected ${shortDateText(inspection.inspectionDate)} \u00b7 ${inspection.inspectorName}`;
  if (closed && inspection.closedAt) dateLine += ` \u00b7 closed ${shortDateText(inspection.closedAt)}`;
  return (
    <Card className="monitoring-card" label={`${title} inspection`}>
      <CardHead
        tools={
          <>
            <SmallButton onClick={onToggleStatus}>{closed ? 'Reopen' : 'Close'}</SmallButton>
            <SmallButton onClick={onEdit}>Edit</SmallButton>
            <ConfirmButton label="Delete" confirmLabel={deleteConfirmText('Confirm?', files.attachments.length)} onConfirm={onDelete} />
          </>
        }
      >
        <div className="monitoring-card-line">
          <strong>{title}</strong>
          <Pill tone={inspectionTones[inspection.status]}>{inspection.status}</Pill>
        </div>
      </CardHead>
      <p className="monitoring-line">{dateLine}</p>
      {inspection.scope ? <p className="monitoring-line monitoring-text">{inspection.scope}</p> : null}
      {inspection.findings ? (
        <p className="monitoring-line monitoring-text">
          <strong>Findings:</strong> {inspection.findings}
        </p>
      ) : null}
      {inspection.correctiveActions ? (
        <p className="monitoring-line monitoring-text orv-text-muted">
          <strong>Corrective actions:</strong> {inspection.correctiveActions}
        </p>
      ) : null}
      {summary ? (
        <div className="monitoring-qc">
          <p className="monitoring-line">
            <strong>QC review:</strong> {qcSummaryLine(summary)}
          </p>
          {summary.concerns.length > 0 ? (
            <ul className="monitoring-concerns">
              {summary.concerns.map((concern, index) => (
                <li key={index}>{concern}</li>
              ))}
            </ul>
          ) : null}
        </div>
      ) : null}
      <RecordAttachments table="qc_inspection" recordId={inspection.id} recordName={`${title} inspection`} {...files} />
      <HistoryLink table="qc_inspection" recordId={inspection.id} name={`${title} inspection`} />
    </Card>
  );
}
