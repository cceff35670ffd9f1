import type { Engagement, IndependenceAssessment } from '../../client/records/engagements';
import { SmallButton } from '../../kit/buttons';
import { Card, CardHead } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { entityLine, statusTones } from '../../kit/engagement-labels';
import { Pill } from '../../kit/pill';
import { independenceLine } from './independence-line';
import { HistoryLink } from '../../kit/record-history';

export interface EngagementCardProps {
  engagement: Engagement;
  assessment: IndependenceAssessment | undefined;
  onEdit: () => void;
  onDelete: () => void;
}

export function EngagementCard({ engagement, assessment, onEdit, onDelete }: EngagementCardProps) {
  const line = independenceLine(engagement.category, assessment);
  const tone = statusTones[engagement.status] ?? 'muted';
  return (
    <Card className="engagement-card" label={engagement.title}>
      <CardHead
        tools={
          <>
            <Pill tone={tone}>{engagement.status}</Pill>
            <SmallButton onClick={onEdit}>Edit</SmallButton>
            <ConfirmButton label="Delete" confirmLabel="Confirm?" onConfirm={onDelete} />
          </>
        }
      >
        <div className="orv-card-title">{engagement.title}</div>
        <div className="orv-card-subtitle">{entityLine(engagement)}</div>
      </CardHead>
      <p className="engagement-independence">
        <span className="orv-text-muted">{'Independence \u2014 '}</span>
        <span className={`engagement-independence-label engagement-tone-${line.tone}`}>{line.label}</span>
      </p>
      <HistoryLink table="engagement" recordId={engagement.id} name={engagement.title} />
    </Card>
  );
}
