import { useEffect, useState } from 'react';
import { findingSeverities, findingStatuses } from '../../client/conventions/value-sets';
import { frameworkForCategory, type Engagement } from '../../client/records/engagements';
import type { FindingFramework } from '../../client/records/findings';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { checkFindingForm, type FindingFormValues } from './finding-form-values';
import { MANAGEMENT_RESPONSE, NO_CATEGORY, elementFields, elementLabel, findingCategories, statusLabels } from './finding-labels';
import { useFormSave } from '../../kit/form-save';

export type FindingFormMode =
  | { kind: 'new'; engagements: readonly Engagement[] }
  | { kind: 'edit'; shortId: string; engagementTitle: string; framework: FindingFramework };

export interface FindingFormProps {
  mode: FindingFormMode;
  initial: FindingFormValues;
  onCancel: () => void;
  /** Gets values that passed the checks; a rejection is shown in the form. */
  onSave: (values: FindingFormValues) => Promise<void>;
}

export function FindingForm({ mode, initial, onCancel, onSave }: FindingFormProps) {
  const [values, setValues] = useState<FindingFormValues>(initial);
  const form = useFormSave();
  const { saving, error } = form;
  const set = <K extends keyof FindingFormValues>(field: K, value: FindingFormValues[K]) =>
    setValues((current) => ({ ...current, [field]: value }));

  // An engagement that leaves the year's list (a year switch) gives way to the first one listed.
  const choices = mode.kind === 'new' ? mode.engagements : null;
  useEffect(() => {
    if (!choices) return;
    setValues((current) =>
      choices.some((engagement) => engagement.id === current.engagementId)
        ? current
        : { ...current, engagementId: choices[0]?.id ?? '' },
    );
  }, [choices]);

  const framework: FindingFramework =
    mode.kind === 'edit'
      ? mode.framework
      : frameworkForCategory(mode.engagements.find((engagement) => engagement.id === values.engagementId)?.category ?? '');

  const submit = () => form.submit(() => checkFindingForm(values, mode.kind === 'new'), () => onSave(values));

  const caption = mode.kind === 'new' ? 'New finding' : `Edit finding ${mode.shortId}`;
  return (
    <FormCard caption={caption} onSubmit={() => void submit()}>
      <div className="finding-form-grid">
        {mode.kind === 'new' ? (
          <Field label="Engagement">
            <select value={values.engagementId} onChange={(event) => set('engagementId', event.target.value)}>
              {mode.engagements.map((engagement) => (
                <option key={engagement.id} value={engagement.id}>
                  {engagement.title}
                </option>
              ))}
            </select>
          </Field>
        ) : (
          <div className="orv-field">
            <span className="orv-field-label">Engagement</span>
            <span className="finding-form-engagement">{mode.engagementTitle}</span>
          </div>
        )}
        <Field label="Title">
          <input
            type="text"
            value={values.title}
            placeholder="e.g., Bank reconciliations not performed monthly"
            onChange={(event) => set('title', event.target.value)}
          />
        </Field>
        <div className={mode.kind === 'new' ? 'finding-form-row finding-form-row-two' : 'finding-form-row'}>
          <Field label="Severity">
            <select value={values.severity} onChange={(event) => set('severity', event.target.value as FindingFormValues['severity'])}>
              {findingSeverities.map((severity) => (
                <option key={severity} value={severity}>
                  {severity}
                </option>
              ))}
            </select>
          </Field>
          {mode.kind === 'edit' && (
            <Field label="Status">
              <select value={values.status} onChange={(event) => set('status', event.target.value as FindingFormValues['status'])}>
                {findingStatuses.map((status) => (
                  <option key={status} value={status}>
                    {statusLabels[status]}
                  </option>
                ))}
              </select>
            </Field>
          )}
          <Field label="Category">
            <select value={values.category} onChange={(event) => set('category', event.target.value)}>
              <option value={NO_CATEGORY}>{NO_CATEGORY}</option>
              {/* A stored category outside the list stays as it is unless changed. */}
              {values.category !== NO_CATEGORY && !(findingCategories as readonly string[]).includes(values.category) ? (
                <option value={values.category}>{values.category}</option>
              ) : null}
              {findingCategories.map((category) => (
                <option key={category} value={category}>
                  {category}
                </option>
              ))}
            </select>
          </Field>
        </div>
        <div className="finding-form-row finding-form-row-two">
          <Field label="Identified">
            <DateInput
              value={values.identified}
              onChange={(text, incomplete) => setValues((current) => ({ ...current, identified: text, identifiedIncomplete: incomplete }))}
            />
          </Field>
          <Field label="Due (optional)">
            <DateInput
              value={values.due}
              onChange={(text, incomplete) => setValues((current) => ({ ...current, due: text, dueIncomplete: incomplete }))}
            />
          </Field>
        </div>
        {elementFields.map((field) => (
          <Field key={field} label={elementLabel(framework, field)}>
            <textarea rows={2} value={values[field]} onChange={(event) => set(field, event.target.value)} />
          </Field>
        ))}
        <Field label={MANAGEMENT_RESPONSE}>
          <textarea rows={2} value={values.actionPlan} onChange={(event) => set('actionPlan', event.target.value)} />
        </Field>
      </div>
      <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel={mode.kind === 'new' ? 'Save finding' : 'Save changes'} />
    </FormCard>
  );
}
