import { useState } from 'react';
import { dayText, todayText } from '../../client/conventions/dates';
import { cpeCategories, type CpeCategory } from '../../client/conventions/value-sets';
import type { CpeEvent } from '../../client/records/staff';
import { FormButtons } from '../../kit/buttons';
import { HistoryLink } from '../../kit/record-history';
import { Field } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { checkCpeForm, type CpeFormValues } from './form-checks';
import { useFormSave } from '../../kit/form-save';

export interface CpeFormProps {
  personName: string;
  /** Absent when logging a new entry. */
  entry?: CpeEvent;
  onCancel: () => void;
  /** Gets the values once they pass the checks; a rejection is shown in the form. */
  onSave: (values: CpeFormValues) => Promise<void>;
}

export const CATEGORY_HINT =
  'Government counts toward both the 80 h and 24 h targets \u00b7 General toward the 80 h only \u00b7 ' +
  'Other toward neither (record-keeping only).';

function initialValues(entry: CpeEvent | undefined): CpeFormValues {
  if (!entry) return { date: todayText(), hours: '', category: 'Government', topic: '', provider: '', notes: '' };
  return {
    date: dayText(entry.eventDate),
    // The exact quotient, so an unchanged save stores the same minutes.
    hours: String(entry.minutes / 60),
    category: entry.category,
    topic: entry.topic,
    provider: entry.provider ?? '',
    notes: entry.notes ?? '',
  };
}

export function CpeForm({ personName, entry, onCancel, onSave }: CpeFormProps) {
  const editing = entry !== undefined;
  const [values, setValues] = useState<CpeFormValues>(() => initialValues(entry));
  const form = useFormSave();
  const { saving, error } = form;
  const set = (field: keyof CpeFormValues) => (event: { target: { value: string } }) =>
    setValues((current) => ({ ...current, [field]: event.target.value }));

  const submit = () => form.submit(() => checkCpeForm(values), () => onSave(values));

  const lead = editing ? 'Editing CPE for ' : 'Logging CPE for ';
  return (
    <form
      className="orv-card orv-form-card staff-cpe-form"
      aria-label={`${lead}${personName}`}
      data-record="CPE entry"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <p className="staff-cpe-form-lead">
        {lead}
        <strong>{personName}</strong>
      </p>
      <div className="staff-form-grid staff-form-grid-entry">
        <Field label="Date">
          <DateInput value={values.date} onChange={(date) => setValues((current) => ({ ...current, date }))} />
        </Field>
        <Field label="Hours">
          <input type="number" min={0} step={0.25} placeholder="0.0" value={values.hours} onChange={set('hours')} />
        </Field>
        <Field label="Category">
          <select value={values.category} onChange={(event) => setValues((current) => ({ ...current, category: event.target.value as CpeCategory }))}>
            {cpeCategories.map((category) => (
              <option key={category} value={category}>
                {category}
              </option>
            ))}
          </select>
        </Field>
      </div>
      <p className="staff-hint">{CATEGORY_HINT}</p>
      <div className="staff-form-grid staff-form-grid-pair">
        <Field label="Topic">
          <input type="text" placeholder="e.g., GAGAS Update 2024" value={values.topic} onChange={set('topic')} />
        </Field>
        <Field label="Provider (optional)">
          <input type="text" placeholder="e.g., ALGA" value={values.provider} onChange={set('provider')} />
        </Field>
      </div>
      <Field label="Notes (optional)" className="staff-notes">
        <textarea rows={2} value={values.notes} onChange={set('notes')} />
      </Field>
      <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel={editing ? 'Save changes' : 'Save CPE'} />
      {/* The entries are table rows without a card of their own: their history is offered while one is edited. */}
      {entry ? <HistoryLink table="cpe_event" recordId={entry.id} name="this CPE entry" /> : null}
    </form>
  );
}
