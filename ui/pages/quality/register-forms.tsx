// The register's three inline forms. Input is trimmed before it is checked
// and saved; the page closes a form once its save has landed.
import { useState, type ReactNode } from 'react';
import { riskLevels, type RiskLevel, type SqmComponent } from '../../client/conventions/value-sets';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { useFormSave } from '../../kit/form-save';
import { SqmComponentSelect } from '../../kit/sqm-groups';

export interface ObjectiveValues {
  component: SqmComponent;
  text: string;
}

export function ObjectiveForm({
  initial,
  editing,
  onCancel,
  onSave,
}: {
  initial: ObjectiveValues;
  editing: boolean;
  onCancel: () => void;
  onSave: (values: ObjectiveValues) => Promise<void>;
}) {
  const [component, setComponent] = useState(initial.component);
  const [text, setText] = useState(initial.text);
  const form = useFormSave();
  const save = () =>
    form.submit(
      () => (text.trim() === '' ? 'State the quality objective.' : null),
      () => onSave({ component, text: text.trim() }),
    );
  return (
    <FormCard caption={editing ? 'Edit quality objective' : 'New quality objective'} onSubmit={() => void save()}>
      <div className="quality-form-fields">
        <Field label="SQM component">
          <SqmComponentSelect value={component} onChange={setComponent} />
        </Field>
        <Field label="Objective">
          <textarea
            rows={3}
            value={text}
            placeholder="e.g., Personnel are competent and current…"
            onChange={(event) => setText(event.target.value)}
          />
        </Field>
      </div>
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel={editing ? 'Save changes' : 'Save objective'} />
    </FormCard>
  );
}

export interface RiskValues {
  description: string;
  likelihood: RiskLevel;
  impact: RiskLevel;
}

export const newRiskValues: RiskValues = { description: '', likelihood: 'Medium', impact: 'High' };

function LevelSelect({ value, onChange }: { value: RiskLevel; onChange: (level: RiskLevel) => void }) {
  return (
    <select value={value} onChange={(event) => onChange(event.target.value as RiskLevel)}>
      {riskLevels.map((level) => (
        <option key={level} value={level}>
          {level}
        </option>
      ))}
    </select>
  );
}

/** Plain dashed forms: the risk and response forms carry no caption on screen. */
function BareForm({ label, className, onSubmit, children }: { label: string; className: string; onSubmit: () => void; children: ReactNode }) {
  return (
    <form
      className={`quality-bare-form ${className}`}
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

export function RiskForm({
  initial,
  editing,
  onCancel,
  onSave,
}: {
  initial: RiskValues;
  editing: boolean;
  onCancel: () => void;
  onSave: (values: RiskValues) => Promise<void>;
}) {
  const [values, setValues] = useState(initial);
  const form = useFormSave();
  const save = () =>
    form.submit(
      () => (values.description.trim() === '' ? 'Describe the risk.' : null),
      () => onSave({ ...values, description: values.description.trim() }),
    );
  return (
    <BareForm label={editing ? 'Edit risk' : 'New risk'} className="quality-risk-form" onSubmit={() => void save()}>
      <div className="quality-risk-form-row">
        <Field label="Risk">
          <input
            type="text"
            value={values.description}
            placeholder="What could prevent achieving this objective?"
            onChange={(event) => setValues({ ...values, description: event.target.value })}
          />
        </Field>
        <Field label="Likelihood">
          <LevelSelect value={values.likelihood} onChange={(likelihood) => setValues({ ...values, likelihood })} />
        </Field>
        <Field label="Impact">
          <LevelSelect value={values.impact} onChange={(impact) => setValues({ ...values, impact })} />
        </Field>
      </div>
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel={editing ? 'Save changes' : 'Save risk'} />
    </BareForm>
  );
}

export function ResponseForm({
  initial,
  editing,
  onCancel,
  onSave,
}: {
  initial: string;
  editing: boolean;
  onCancel: () => void;
  onSave: (description: string) => Promise<void>;
}) {
  const [description, setDescription] = useState(initial);
  const form = useFormSave();
  const save = () =>
    form.submit(
      () => (description.trim() === '' ? 'Describe the response.' : null),
      () => onSave(description.trim()),
    );
  return (
    <BareForm label={editing ? 'Edit response' : 'New response'} className="quality-response-form" onSubmit={() => void save()}>
      <textarea
        className="quality-response-text"
        rows={2}
        aria-label="Response"
        value={description}
        placeholder="How is this risk addressed? (control / safeguard)"
        onChange={(event) => setDescription(event.target.value)}
      />
      <FormButtons saving={form.saving} error={form.error} onCancel={onCancel} saveLabel={editing ? 'Save changes' : 'Save response'} />
    </BareForm>
  );
}
