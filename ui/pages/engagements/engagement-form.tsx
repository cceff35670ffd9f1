import { useState } from 'react';
import { engagementCategories, engagementStatuses } from '../../client/conventions/value-sets';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { categoryLabel } from '../../kit/engagement-labels';
import { categoryHint, checkEngagementForm, yearChoices, type EngagementFormValues } from './engagement-form-values';
import { useFormSave } from '../../kit/form-save';

export interface EngagementFormProps {
  editing: boolean;
  initial: EngagementFormValues;
  /** The calendar year the year choices are counted from. */
  currentYear: number;
  onCancel: () => void;
  /** Gets values that passed the check; a rejection is shown in the form. */
  onSave: (values: EngagementFormValues) => Promise<void>;
}

export function EngagementForm({ editing, initial, currentYear, onCancel, onSave }: EngagementFormProps) {
  const [values, setValues] = useState<EngagementFormValues>(initial);
  const form = useFormSave();
  const { saving, error } = form;
  const set = <K extends keyof EngagementFormValues>(field: K, value: EngagementFormValues[K]) =>
    setValues((current) => ({ ...current, [field]: value }));

  const submit = () => form.submit(() => checkEngagementForm(values), () => onSave(values));

  return (
    <FormCard caption={editing ? 'Edit engagement' : 'New engagement'} onSubmit={() => void submit()}>
      <div className="engagement-form-grid">
        <Field label="Title">
          <input
            type="text"
            value={values.title}
            placeholder="e.g., FY2026 Cash Handling Audit"
            onChange={(event) => set('title', event.target.value)}
          />
        </Field>
        <Field label="Entity / department (optional)">
          <input
            type="text"
            value={values.entity}
            placeholder="e.g., Parks & Recreation"
            onChange={(event) => set('entity', event.target.value)}
          />
        </Field>
        <div className="engagement-form-row">
          <Field label="Category">
            <select
              value={values.category}
              onChange={(event) => set('category', event.target.value as EngagementFormValues['category'])}
            >
              {/* A stored value outside the list stays choosable, so an edit does not change it unasked. */}
              {(engagementCategories as readonly string[]).includes(values.category) ? null : (
                <option value={values.category}>{values.category}</option>
              )}
              {engagementCategories.map((category) => (
                <option key={category} value={category}>
                  {categoryLabel(category)}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Status">
            <select value={values.status} onChange={(event) => set('status', event.target.value as EngagementFormValues['status'])}>
              {engagementStatuses.map((status) => (
                <option key={status} value={status}>
                  {status}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Audit year">
            <select value={values.year} onChange={(event) => set('year', Number(event.target.value))}>
              {yearChoices(currentYear, initial.year).map((year) => (
                <option key={year} value={year}>
                  {year}
                </option>
              ))}
            </select>
          </Field>
        </div>
      </div>
      <p className="orv-hint">{categoryHint(values.category)}</p>
      <FormButtons
        saving={saving}
        error={error}
        onCancel={onCancel}
        saveLabel={editing ? 'Save changes' : 'Save engagement'}
      />
    </FormCard>
  );
}
