import { useState } from 'react';
import { planCategories, type PlanCategory } from '../../client/conventions/value-sets';
import { SaveLinkButtons } from '../../kit/save-link-buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { messageOf } from '../../kit/notices';
import { checkActivityForm, type ActivityFields, type ActivityFormValues } from './plan-rules';

export interface ActivityFormProps {
  caption: string;
  initial: ActivityFormValues;
  onCancel: () => void;
  /** Gets checked fields; a rejection is shown in the form, which stays open. */
  onSave: (fields: ActivityFields) => Promise<void>;
}

export function ActivityForm({ caption, initial, onCancel, onSave }: ActivityFormProps) {
  const [edited, setEdited] = useState(initial);
  // Until the user picks a date, the default follows `initial`, which moves with the header year.
  const [targetPicked, setTargetPicked] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const values = targetPicked
    ? edited
    : { ...edited, targetDate: initial.targetDate, targetIncomplete: initial.targetIncomplete };
  const set = (patch: Partial<ActivityFormValues>) => setEdited((current) => ({ ...current, ...patch }));

  const submit = async () => {
    const checked = checkActivityForm(values);
    if ('error' in checked) {
      setError(checked.error);
      return;
    }
    setError(null);
    setSaving(true);
    try {
      await onSave(checked.fields);
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <FormCard caption={caption} onSubmit={() => void submit()}>
      <div className="plan-form-grid">
        <Field label="Activity" className="plan-form-activity">
          <input
            type="text"
            value={values.activity}
            placeholder="e.g., Inspect one completed engagement"
            onChange={(event) => set({ activity: event.target.value })}
          />
        </Field>
        <Field label="Category">
          <select value={values.category} onChange={(event) => set({ category: event.target.value as PlanCategory })}>
            {/* A stored value outside the list stays choosable, so an edit does not change it unasked. */}
            {(planCategories as readonly string[]).includes(values.category) ? null : (
              <option value={values.category}>{values.category}</option>
            )}
            {planCategories.map((category) => (
              <option key={category} value={category}>
                {category}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Owner (optional)">
          <input
            type="text"
            value={values.owner}
            placeholder="a name, or e.g. CAE"
            onChange={(event) => set({ owner: event.target.value })}
          />
        </Field>
        <Field label="Target date">
          <DateInput
            value={values.targetDate}
            onChange={(text, incomplete) => {
              setTargetPicked(true);
              set({ targetDate: text, targetIncomplete: incomplete });
            }}
          />
        </Field>
      </div>
      <SaveLinkButtons saving={saving} error={error} onCancel={onCancel} />
    </FormCard>
  );
}
