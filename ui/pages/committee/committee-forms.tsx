// The member and communication forms: checked here, saved by the page.
import { useState, type ReactNode } from 'react';
import { communicationTypes, type CommunicationType } from '../../client/conventions/value-sets';
import { Field } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { messageOf } from '../../kit/notices';
import { SaveLinkButtons } from '../../kit/save-link-buttons';
import {
  checkCommForm,
  checkMemberForm,
  type CommFields,
  type CommFormValues,
  type MemberFields,
  type MemberFormValues,
} from './committee-rules';

type Checked<F> = { fields: F } | { error: string };

/** Values, the check before saving, and a failed save shown in the form, which stays open. */
function useCheckedForm<V, F>(initial: V, check: (values: V) => Checked<F>, onSave: (fields: F) => Promise<void>) {
  const [values, setValues] = useState(initial);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<V>) => setValues((current) => ({ ...current, ...patch }));
  const submit = async () => {
    const checked = check(values);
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
  return { values, set, error, saving, submit };
}

function EntryForm({ label, onSubmit, children }: { label: string; onSubmit: () => void; children: ReactNode }) {
  return (
    <form
      className="committee-form"
      aria-label={label}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      {children}
    </form>
  );
}

export interface FormProps<V, F> {
  label: string;
  initial: V;
  onCancel: () => void;
  onSave: (fields: F) => Promise<void>;
}

export function MemberForm({ label, initial, onCancel, onSave }: FormProps<MemberFormValues, MemberFields>) {
  const { values, set, error, saving, submit } = useCheckedForm(initial, checkMemberForm, onSave);
  return (
    <EntryForm label={label} onSubmit={() => void submit()}>
      <div className="committee-form-row">
        <Field label="Name" className="committee-field-wide">
          <input type="text" value={values.name} placeholder="e.g., Dana Whitfield" onChange={(event) => set({ name: event.target.value })} />
        </Field>
        <Field label="Role (optional)">
          <input type="text" value={values.role} placeholder="e.g., Chair" onChange={(event) => set({ role: event.target.value })} />
        </Field>
        <Field label="Term start (optional)">
          <DateInput value={values.termStart} onChange={(text, incomplete) => set({ termStart: text, termStartIncomplete: incomplete })} />
        </Field>
        <Field label="Term end (optional)">
          <DateInput value={values.termEnd} onChange={(text, incomplete) => set({ termEnd: text, termEndIncomplete: incomplete })} />
        </Field>
      </div>
      <Field label="Note (optional)">
        <input type="text" value={values.note} placeholder="e.g., council liaison" onChange={(event) => set({ note: event.target.value })} />
      </Field>
      <SaveLinkButtons saving={saving} error={error} onCancel={onCancel} />
    </EntryForm>
  );
}

export function CommForm({ label, initial, onCancel, onSave }: FormProps<CommFormValues, CommFields>) {
  const { values, set, error, saving, submit } = useCheckedForm(initial, checkCommForm, onSave);
  return (
    <EntryForm label={label} onSubmit={() => void submit()}>
      <div className="committee-form-row">
        <Field label="Date">
          <DateInput value={values.date} onChange={(text, incomplete) => set({ date: text, dateIncomplete: incomplete })} />
        </Field>
        <Field label="Type">
          <select value={values.type} onChange={(event) => set({ type: event.target.value as CommunicationType })}>
            {/* A stored value outside the list stays choosable, so an edit does not change it unasked. */}
            {(communicationTypes as readonly string[]).includes(values.type) ? null : <option value={values.type}>{values.type}</option>}
            {communicationTypes.map((type) => (
              <option key={type} value={type}>
                {type}
              </option>
            ))}
          </select>
        </Field>
        <Field label="How (optional)" className="committee-field-wide">
          <input type="text" value={values.method} placeholder="e.g., Committee meeting, Memo" onChange={(event) => set({ method: event.target.value })} />
        </Field>
      </div>
      <Field label="What was communicated">
        <input
          type="text"
          value={values.subject}
          placeholder="e.g., FY2026 annual audit plan presented and accepted"
          onChange={(event) => set({ subject: event.target.value })}
        />
      </Field>
      <Field label="Note (optional)">
        <input type="text" value={values.note} placeholder="e.g., management responses included" onChange={(event) => set({ note: event.target.value })} />
      </Field>
      <SaveLinkButtons saving={saving} error={error} onCancel={onCancel} />
    </EntryForm>
  );
}
