// The small form under a row that records when a signed paper came in: the
// affirmations card and the team card use it alike.
import { useRef, useState } from 'react';
import { parseDayText, todayDate } from '../../client/conventions/dates';
import { dateWarning, futureDayProblem, leftBeforeProblem, type Signer } from '../../client/rules/date-warnings';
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
  /** Whose paper it is, when a date after they left should be asked about. */
  signer?: Signer;
}

/** What to ask before saving the typed date (after today, or after the signer left), or null. */
function warningFor(text: string, incomplete: boolean, dateLabel: string, signer: Signer | undefined): string | null {
  const day = incomplete ? null : parseDayText(text);
  if (day === null) return null;
  return dateWarning([
    signer ? leftBeforeProblem(signer, day, shownDay) : null,
    futureDayProblem({ label: dateLabel, day, today: todayDate(), showDay: shownDay }),
  ]);
}

export function RecordForm(props: RecordFormProps) {
  const buttons = useRef<HTMLDivElement>(null);
  useFormKeyboard(buttons, props.onCancel, props.busy);
  // A paper dated ahead, or after its signer left, may be deliberate (post-dated, or typed for another day): ask once per date, never refuse.
  const [askedFor, setAskedFor] = useState<string | null>(null);
  const warning = warningFor(props.date.text, props.date.incomplete, props.dateLabel, props.signer);
  const asking = warning !== null && askedFor === props.date.text;
  return (
    <form
      className="indep-record-form"
      aria-label={props.label}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (warning !== null && !asking) {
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
          {warning}
        </p>
      )}
    </form>
  );
}
