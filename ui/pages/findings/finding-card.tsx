import type { Finding } from '../../client/records/findings';
import { RecordAttachments, deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import { SmallButton } from '../../kit/buttons';
import { Card, CardHead } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { Pill } from '../../kit/pill';
import { HistoryLink } from '../../kit/record-history';
import {
  MANAGEMENT_RESPONSE,
  elementFields,
  elementLabel,
  findingDateText,
  severityTones,
  statusLabels,
  statusTones,
} from './finding-labels';

export interface FindingCardProps {
  finding: Finding;
  /** Null when the engagement cannot be found. */
  engagementTitle: string | null;
  onEdit: () => void;
  onDelete: () => void;
  /** The finding's files, from the page's one read. */
  files: RecordFiles;
}

const DENSE = { padding: '3px 8px', fontSize: 11 };

export function FindingCard({ finding, engagementTitle, onEdit, onDelete, files }: FindingCardProps) {
  const elements = elementFields.filter((field) => finding[field]);
  return (
    <Card className="finding-card" label={`${finding.shortId} ${finding.title}`}>
      <CardHead
        tools={
          <>
            <Pill tone={severityTones[finding.severity]}>{finding.severity}</Pill>
            <Pill tone={statusTones[finding.status]}>{statusLabels[finding.status]}</Pill>
            <SmallButton onClick={onEdit}>Edit</SmallButton>
            <ConfirmButton label={'\u2715'} name="Delete finding" confirmLabel={deleteConfirmText('Delete?', files.attachments.length)} onConfirm={onDelete} style={DENSE} />
          </>
        }
      >
        <div className="finding-short-id">{finding.shortId}</div>
        <div className="orv-card-title">{finding.title}</div>
        <div className="orv-card-subtitle">{engagementTitle ?? 'Unassigned'}</div>
      </CardHead>
      <div className="finding-chips">
        {finding.category ? <span className="finding-chip">{finding.category}</span> : null}
        <span className="finding-chip">{finding.framework}</span>
        <span className="finding-chip">
          {`Identified ${findingDateText(finding.identifiedAt)}`}
          {finding.dueDate ? (
            <span className={finding.isOverdue ? 'finding-due finding-due-overdue' : 'finding-due'}>
              {` \u00b7 Due ${findingDateText(finding.dueDate)}${finding.isOverdue ? ' (overdue)' : ''}`}
            </span>
          ) : null}
        </span>
      </div>
      {elements.map((field) => (
        <p key={field} className="finding-element">
          <strong>{`${elementLabel(finding.framework, field)}: `}</strong>
          {finding[field]}
        </p>
      ))}
      {finding.actionPlan ? (
        <p className="finding-element">
          <strong>{`${MANAGEMENT_RESPONSE}: `}</strong>
          {finding.actionPlan}
        </p>
      ) : null}
      <RecordAttachments
        table="finding"
        recordId={finding.id}
        recordName={`${finding.shortId} ${finding.title}`}
        {...files}
      />
      <HistoryLink table="finding" recordId={finding.id} name={`${finding.shortId} ${finding.title}`} />
    </Card>
  );
}
