// The small form under a row that records when a signed paper came in: the
// affirmations card and the team card use it alike.
import { useRef, useState } from 'react';
import { parseDayText, todayText } from '../../client/conventions/dates';
import { PrimaryButton, TextLinkButton, useFormKeyboard } from '../../kit/buttons';
import { Field } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { shownDay } from './display';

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

/** The warning shown before a date after today is saved: "Date signed" is Jun 30, 2026, after today. */
export function futureDateWarning(dateLabel: string, date: Date): string {
  return `\u201c${dateLabel}\u201d is ${shownDay(date)}, after today. Correct it, or press \u201cSave anyway\u201d to keep it.`;
}

/** A complete date after today's local date, or null. */
function futureDay(text: string, incomplete: boolean): Date | null {
  if (incomplete || text === '' || text <= todayText()) return null;
  return parseDayText(text);
}

export function RecordForm(props: RecordFormProps) {
  const buttons = useRef<HTMLDivElement>(null);
  useFormKeyboard(buttons, props.onCancel, props.busy);
  // A paper dated ahead may be deliberate (post-dated, or typed for another day): ask once per date, never refuse.
  const [askedFor, setAskedFor] = useState<string | null>(null);
  const future = futureDay(props.date.text, props.date.incomplete);
  const asking = future !== null && askedFor === props.date.text;
  return (
    <form
      className="indep-record-form"
      aria-label={props.label}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (future !== null && !asking) {
          setAskedFor(props.date.text);
          return;
        }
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
          {props.saving ? 'Saving\u2026' : asking ? 'Save anyway' : 'Save'}
        </PrimaryButton>
      </div>
      {asking && (
        <p className="indep-record-warning" role="alert">
          {futureDateWarning(props.dateLabel, future)}
        </p>
      )}
    </form>
  );
}
