import type { QmPolicy } from '../../client/records/quality';
import { SmallButton, TextLinkButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { Pill } from '../../kit/pill';
import { CodeChip } from '../../kit/sqm-groups';
import { EditPolicyForm } from './policy-forms';
import { reviewBadge } from './policy-rules';
import { HistoryLink } from '../../kit/record-history';

export interface PolicyCardProps {
  policy: QmPolicy;
  expanded: boolean;
  editing: boolean;
  busy: boolean;
  now: Date;
  onTitle: () => void;
  onToggle: () => void;
  onEdit: () => void;
  onCancelEdit: () => void;
  onSave: (values: { title: string; body: string }) => Promise<void>;
  onMarkReviewed: () => void;
  onDelete: () => void;
}

export function PolicyCard(props: PolicyCardProps) {
  const { policy, expanded, editing, busy } = props;
  const badge = reviewBadge(policy.lastReviewedAt, props.now);
  return (
    <Card className="policy-card" label={policy.title}>
      <div className="policy-head orv-keep-with-next">
        {policy.code ? <CodeChip code={policy.code} /> : null}
        <button type="button" className="policy-title" aria-expanded={expanded} onClick={props.onTitle}>
          {policy.title}
        </button>
        <span className="policy-head-tools">
          <Pill tone={badge.tone} className="policy-review">
            {badge.text}
          </Pill>
          <span className="orv-screen-only">
            <TextLinkButton onClick={props.onToggle}>{expanded ? 'Collapse' : 'Read'}</TextLinkButton>
          </span>
        </span>
      </div>
      {expanded && editing ? (
        <div className="policy-body-area orv-screen-only">
          <EditPolicyForm policy={policy} onCancel={props.onCancelEdit} onSave={props.onSave} />
        </div>
      ) : null}
      {/* Paper gets every policy's text as stored, whichever is open on screen. */}
      {!expanded || editing ? (
        <div className="policy-body-area orv-print-only">
          <p className="policy-body">{policy.body}</p>
        </div>
      ) : null}
      {expanded && !editing ? (
        <>
          <div className="policy-body-area">
            <p className="policy-body">{policy.body}</p>
          </div>
          <div className="policy-actions orv-screen-only">
            <SmallButton disabled={busy} onClick={props.onEdit}>
              Edit
            </SmallButton>
            <SmallButton disabled={busy} title="Stamp today as the annual policy review date" onClick={props.onMarkReviewed}>
              Mark reviewed today
            </SmallButton>
            <span className="policy-actions-gap" />
            <ConfirmButton label="Delete" confirmLabel="Really delete this policy?" disabled={busy} onConfirm={props.onDelete} />
          </div>
        </>
      ) : null}
      <HistoryLink table="qm_policy" recordId={policy.id} name={policy.title} />
    </Card>
  );
}
