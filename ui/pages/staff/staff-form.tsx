import { useState } from 'react';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { checkStaffForm, type StaffFormValues } from './form-checks';
import { DEFAULT_ROLE, roleChoices } from './people';
import { useFormSave } from '../../kit/form-save';

export interface StaffFormProps {
  /** Absent when adding a person. */
  initial?: StaffFormValues;
  onCancel: () => void;
  /** Gets the trimmed values; a rejection is shown in the form. */
  onSave: (values: StaffFormValues) => Promise<void>;
}

const EMPTY: StaffFormValues = { name: '', role: DEFAULT_ROLE, email: '' };

export function StaffForm({ initial, onCancel, onSave }: StaffFormProps) {
  const editing = initial !== undefined;
  const [values, setValues] = useState<StaffFormValues>(initial ?? EMPTY);
  const form = useFormSave();
  const { saving, error } = form;
  const set = (field: keyof StaffFormValues) => (event: { target: { value: string } }) =>
    setValues((current) => ({ ...current, [field]: event.target.value }));

  const submit = () => form.submit(() => checkStaffForm(values), () => onSave({ name: values.name.trim(), role: values.role, email: values.email.trim() }));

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
      <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel={editing ? 'Save changes' : 'Save staff'} />
    </FormCard>
  );
}
