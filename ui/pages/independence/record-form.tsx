// The small form under a row that records when a signed paper came in: the
// affirmations card and the team card use it alike.
import { useRef } from 'react';
import { PrimaryButton, TextLinkButton, useFormKeyboard } from '../../kit/buttons';
import { Field } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';

export interface DayDraft {
  text: string;
  /** The picker holds a half-typed date. */
  incomplete: boolean;
}

export interface RecordFormProps {
  label: string;
  dateLabel: string;
  notePlaceholder: string;
  date: DayDraft;
  note: string;
  /** One of the card's writes runs. */
  busy: boolean;
  /** This form's own save runs. */
  saving: boolean;
  onDate: (date: DayDraft) => void;
  onNote: (note: string) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function RecordForm(props: RecordFormProps) {
  const buttons = useRef<HTMLDivElement>(null);
  useFormKeyboard(buttons, props.onCancel, props.busy);
  return (
    <form
      className="indep-record-form"
      aria-label={props.label}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        props.onSave();
      }}
    >
      <Field label={props.dateLabel} className="indep-record-date">
        <DateInput
          value={props.date.text}
          onChange={(text, incomplete) => props.onDate({ text, incomplete })}
        />
      </Field>
      <Field label="Note (optional)" className="indep-record-note">
        <input type="text" value={props.note} placeholder={props.notePlaceholder} onChange={(event) => props.onNote(event.target.value)} />
      </Field>
      <div className="indep-record-buttons" ref={buttons}>
        <TextLinkButton disabled={props.busy} onClick={props.onCancel}>
          Cancel
        </TextLinkButton>
        <PrimaryButton type="submit" disabled={props.busy}>
          {props.saving ? 'Saving\u2026' : 'Save'}
        </PrimaryButton>
      </div>
    </form>
  );
}
