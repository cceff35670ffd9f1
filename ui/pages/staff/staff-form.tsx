import { useId, useState } from 'react';
import { todayDate, todayText } from '../../client/conventions/dates';
import { cpeBases, type CpeBasis } from '../../client/conventions/value-sets';
import { cpeBasisLabels } from '../../client/rules/cpe-standing';
import { FormButtons, SmallButton } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { checkStaffForm, gagasFromWarning, type StaffFormValues } from './form-checks';
import { DEFAULT_ROLE, roleChoices } from './people';
import { useFormSave } from '../../kit/form-save';

export interface StaffFormProps {
  /** Absent when adding a person. */
  initial?: StaffFormValues;
  onCancel: () => void;
  /** Gets the trimmed values; a rejection is shown in the form. */
  onSave: (values: StaffFormValues) => Promise<void>;
}

const EMPTY: StaffFormValues = { name: '', role: DEFAULT_ROLE, email: '', cpeBasis: 'Full', gagasFrom: '' };

export const GAGAS_FROM_HINT =
  'Empty: doing GAGAS work since before the CPE window (the full requirement). For a new hire, their first day: ' +
  'the requirement is then prorated by the whole months left in the window. Your organization\u2019s CPE policy decides the basis.';

export function StaffForm({ initial, onCancel, onSave }: StaffFormProps) {
  const editing = initial !== undefined;
  const [values, setValues] = useState<StaffFormValues>(initial ?? EMPTY);
  const hintId = useId();
  const form = useFormSave();
  const { saving, error } = form;
  const set = (field: 'name' | 'role' | 'email') => (event: { target: { value: string } }) =>
    setValues((current) => ({ ...current, [field]: event.target.value }));
  const setGagasFrom = (text: string, incomplete: boolean) =>
    setValues((current) => ({ ...current, gagasFrom: text, gagasFromIncomplete: incomplete }));

  // A date after today is asked about once per date, then saved as given.
  const [askedFor, setAskedFor] = useState<string | null>(null);
  const warning = gagasFromWarning(values, todayDate());
  const asking = warning !== null && askedFor === values.gagasFrom;
  const submit = () =>
    form.submit(
      () => checkStaffForm(values),
      async () => {
        if (warning !== null && !asking) {
          setAskedFor(values.gagasFrom);
          return;
        }
        await onSave({ ...values, name: values.name.trim(), email: values.email.trim() });
      },
    );

  return (
    <FormCard caption={editing ? 'Edit staff member' : 'New staff member'} onSubmit={() => void submit()}>
      <div className="staff-form-grid staff-form-grid-person">
        <Field label="Name">
          <input type="text" value={values.name} placeholder="e.g., Jordan Lee" onChange={set('name')} />
        </Field>
        <Field label="Role">
          <select value={values.role} onChange={set('role')}>
            {roleChoices(values.role).map((role) => (
              <option key={role} value={role}>
                {role}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Email">
          <input type="text" value={values.email} placeholder="e.g., jordan.lee@example.gov" onChange={set('email')} />
        </Field>
      </div>
      <div className="staff-form-grid staff-form-grid-requirement">
        <Field label="CPE requirement">
          <select
            aria-describedby={hintId}
            value={values.cpeBasis}
            onChange={(event) => setValues((current) => ({ ...current, cpeBasis: event.target.value as CpeBasis }))}
          >
            {cpeBases.map((basis) => (
              <option key={basis} value={basis}>
                {cpeBasisLabels[basis]}
              </option>
            ))}
          </select>
        </Field>
        <Field label="GAGAS work from (optional)">
          <DateInput value={values.gagasFrom} onChange={setGagasFrom} aria-describedby={hintId} />
        </Field>
        <div className="staff-form-new-hire">
          {/* A new hire owes CPE only from their first day; everyone else keeps the empty field. */}
          <SmallButton onClick={() => setGagasFrom(todayText(), false)}>New hire: from today</SmallButton>
        </div>
      </div>
      <p className="staff-hint" id={hintId}>
        {GAGAS_FROM_HINT}
      </p>
      {asking && (
        <p className="staff-form-warning" role="alert">
          {warning}
        </p>
      )}
      <FormButtons
        saving={saving}
        error={error}
        onCancel={onCancel}
        saveLabel={asking ? 'Save anyway' : editing ? 'Save changes' : 'Save staff'}
      />
    </FormCard>
  );
}
