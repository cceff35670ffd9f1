import type { QualityPlanItem } from '../../client/records/quality';
import { SmallButton } from '../../kit/buttons';
import { Card, Field } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { DateInput } from '../../kit/date-input';
import { Pill } from '../../kit/pill';
import { SaveLinkButtons } from '../../kit/save-link-buttons';
import { metaParts, statusBadge } from './plan-rules';
import { HistoryLink } from '../../kit/record-history';

export interface CompletionDraft {
  dateText: string;
  incomplete: boolean;
  note: string;
}

export interface PlanItemCardProps {
  item: QualityPlanItem;
  busy: boolean;
  /** The completion form's values when it is open on this item. */
  completion: CompletionDraft | null;
  onCompletionChange: (draft: CompletionDraft) => void;
  onMarkDone: () => void;
  onSaveCompletion: () => void;
  onCancelCompletion: () => void;
  onUndo: () => void;
  onEdit: () => void;
  onRemove: () => void;
}

export function PlanItemCard(props: PlanItemCardProps) {
  const { item, busy, completion } = props;
  const badge = statusBadge(item);
  const done = item.completedOn !== null;
  return (
    <Card className="plan-item" label={item.activity}>
      <div className="plan-item-top">
        <span className="plan-chip">{item.category}</span>
        {item.code ? <span className="plan-chip plan-chip-code">{item.code}</span> : null}
        <span className="plan-item-status">
          {badge.tone === 'target' ? (
            <Pill tone="steel" className="plan-badge-target">
              {badge.text}
            </Pill>
          ) : (
            <Pill tone={badge.tone}>{badge.text}</Pill>
          )}
        </span>
      </div>
      <p className="plan-item-activity">{item.activity}</p>
      <div className="plan-item-meta">
        <div className="plan-item-meta-text">
          {metaParts(item).map((part, index) => (
            <span key={index}>{part}</span>
          ))}
        </div>
        <div className="plan-item-actions">
          {!done && !completion ? (
            <SmallButton disabled={busy} onClick={props.onMarkDone}>
              Mark done
            </SmallButton>
          ) : null}
          {done ? (
            <SmallButton disabled={busy} onClick={props.onUndo}>
              Undo done
            </SmallButton>
          ) : null}
          <SmallButton disabled={busy} onClick={props.onEdit}>
            Edit
          </SmallButton>
          <ConfirmButton label="Remove" confirmLabel="Remove from plan?" disabled={busy} onConfirm={props.onRemove} />
        </div>
      </div>
      {completion ? (
        <form
          className="plan-completion"
          aria-label="Record completion"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            props.onSaveCompletion();
          }}
        >
          <div className="plan-completion-fields">
            <Field label="Date performed">
              <DateInput
                value={completion.dateText}
                onChange={(text, incomplete) => props.onCompletionChange({ ...completion, dateText: text, incomplete })}
              />
            </Field>
            <Field label="Note (optional)" className="plan-completion-note">
              <input
                type="text"
                value={completion.note}
                placeholder="e.g., where the evidence lives"
                onChange={(event) => props.onCompletionChange({ ...completion, note: event.target.value })}
              />
            </Field>
          </div>
          <SaveLinkButtons saving={busy} onCancel={props.onCancelCompletion} />
        </form>
      ) : null}
      <HistoryLink table="quality_plan_item" recordId={item.id} name={item.activity} />
    </Card>
  );
}
