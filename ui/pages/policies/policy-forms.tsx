// The new-policy form and the edit form shown in place of a policy's body.
// Bodies are kept exactly as typed apart from trimming the ends.
import { useState } from 'react';
import type { SqmComponent } from '../../client/conventions/value-sets';
import type { QmPolicy } from '../../client/records/quality';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { useFormSave } from '../../kit/form-save';
import { SqmComponentSelect } from '../../kit/sqm-groups';

export interface NewPolicyValues {
  component: SqmComponent;
  title: string;
  body: string;
}

export function NewPolicyForm({ onCancel, onSave }: { onCancel: () => void; onSave: (values: NewPolicyValues) => Promise<void> }) {
  const [component, setComponent] = useState<SqmComponent>('GovernanceLeadership');
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const form = useFormSave();
  const save = () =>
    form.submit(
      () => (title.trim() === '' || body.trim() === '' ? 'A title and the policy text are both required.' : null),
      () => onSave({ component, title: title.trim(), body: body.trim() }),
    );
  return (
    <FormCard caption="New policy" onSubmit={() => void save()}>
      <div className="policy-form-fields">
        <Field label="SQM component">
          <SqmComponentSelect value={component} onChange={setComponent} />
        </Field>
        <Field label="Title">
          <input type="text" value={title} placeholder="e.g., Records retention policy" onChange={(event) => setTitle(event.target.value)} />
        </Field>
        <Field label="Policy text">
          <textarea
            className="policy-text-new"
            value={body}
            placeholder={'Purpose. \u2026\n\nPolicy. \u2026'}
            onChange={(event) => setBody(event.target.value)}
          />
        </Field>
      </div>
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel="Add policy" />
    </FormCard>
  );
}

export function EditPolicyForm({
  policy,
  onCancel,
  onSave,
}: {
  policy: QmPolicy;
  onCancel: () => void;
  onSave: (values: { title: string; body: string }) => Promise<void>;
}) {
  const [title, setTitle] = useState(policy.title);
  const [body, setBody] = useState(policy.body);
  const form = useFormSave();
  const save = () =>
    form.submit(
      () => {
        if (title.trim() === '') return 'The policy needs a title.';
        if (body.trim() === '') return 'The policy needs body text.';
        return null;
      },
      () => onSave({ title: title.trim(), body: body.trim() }),
    );
  return (
    <form
      className="policy-edit-form"
      aria-label="Edit policy"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <div className="policy-form-fields">
        <Field label="Title">
          <input type="text" value={title} onChange={(event) => setTitle(event.target.value)} />
        </Field>
        <Field label="Policy text">
          <textarea className="policy-text-edit" value={body} onChange={(event) => setBody(event.target.value)} />
        </Field>
      </div>
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel="Save policy" />
    </form>
  );
}
