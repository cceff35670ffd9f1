import { useId, useState } from 'react';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { useFormSave } from '../../kit/form-save';
import { checkExemptionForm, type ExemptionFormValues } from './form-checks';

export interface ExemptionFormProps {
  personName: string;
  onCancel: () => void;
  onSave: (values: ExemptionFormValues) => Promise<void>;
}

/** A period the organisation exempts the person from CPE: both days included, with the reason kept for the packet. */
export function ExemptionForm({ personName, onCancel, onSave }: ExemptionFormProps) {
  const [values, setValues] = useState<ExemptionFormValues>({ from: '', to: '', reason: '' });
  const form = useFormSave();
  const hintId = useId();
  const submit = () =>
    form.submit(
      () => checkExemptionForm(values),
      () => onSave({ ...values, reason: values.reason.trim() }),
    );
  return (
    <FormCard caption="New CPE exemption" onSubmit={() => void submit()}>
      <p className="staff-cpe-form-lead">
        Exempting <strong>{personName}</strong> from CPE for a period
      </p>
      <div className="staff-form-grid staff-form-grid-entry">
        <Field label="From">
          <DateInput
            value={values.from}
            onChange={(from, fromIncomplete) => setValues((v) => ({ ...v, from, fromIncomplete }))}
            aria-describedby={hintId}
          />
        </Field>
        <Field label="To">
          <DateInput
            value={values.to}
            onChange={(to, toIncomplete) => setValues((v) => ({ ...v, to, toIncomplete }))}
            aria-describedby={hintId}
          />
        </Field>
        <Field label="Reason">
          <input
            type="text"
            value={values.reason}
            placeholder="e.g., Military service"
            onChange={(event) => setValues((v) => ({ ...v, reason: event.target.value }))}
          />
        </Field>
      </div>
      <p className="staff-hint" id={hintId}>
        Each month whose first day falls in the period is taken out of the requirement. Exempt people only as your CPE
        policy allows.
      </p>
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel="Save exemption" />
    </FormCard>
  );
}
