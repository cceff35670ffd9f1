// A draft evaluation: its deficiencies, the form that records one, and the
// card that concludes and signs.
import { useRef, useState } from 'react';
import type { DataClient } from '../../client/data-client';
import type { EvaluationConclusion } from '../../client/conventions/value-sets';
import type { QualityDeficiency, QualityEvaluation } from '../../client/records/monitoring';
import { sqmComponents } from '../../content/sqm-components';
import { DashedButton, FormButtons, PrimaryButton } from '../../kit/buttons';
import { Card, CardHead, Field, FormCard } from '../../kit/cards';
import { ErrorLine, messageOf } from '../../kit/notices';
import { deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import { ConfirmButton } from '../../kit/confirm-button';
import { EvaluationFiles } from './evaluation-files';
import { Pill } from '../../kit/pill';
import { DeficiencyListing } from './deficiency-listing';
import {
  DEFAULT_SIGNER_TITLE,
  checkDeficiency,
  checkSigning,
  conclusions,
  newDeficiencyValues,
  severities,
  type DeficiencyFormValues,
} from './evaluation-rules';

export interface DraftViewProps {
  client: DataClient;
  evaluation: QualityEvaluation;
  deficiencies: readonly QualityDeficiency[];
  organizationHead: string;
  busy: boolean;
  onDelete: () => void;
  onRemove: (deficiency: QualityDeficiency) => void;
  /** After a write of the view's own: the page reloads its lists. */
  reload: () => Promise<void>;
  files: RecordFiles;
}

export function DraftView(props: DraftViewProps) {
  const { evaluation, busy } = props;
  const [adding, setAdding] = useState(false);
  return (
    <>
      <div className="eval-draft-row">
        <span className="eval-period">{evaluation.periodLabel}</span>
        <Pill tone="amber">{evaluation.status}</Pill>
        <span className="eval-spacer" />
        {props.files.attachments.length === 0 ? (
          <button type="button" className="orv-confirm" disabled={busy} onClick={props.onDelete}>
            Delete draft
          </button>
        ) : (
          // Files would go with it: then the delete asks first, and says how many.
          <ConfirmButton
            label="Delete draft"
            confirmLabel={deleteConfirmText('', props.files.attachments.length)}
            disabled={busy}
            onConfirm={props.onDelete}
          />
        )}
      </div>
      <EvaluationFiles evaluation={evaluation} files={props.files} />
      <Card label="Deficiencies">
        <CardHead
          tools={
            adding ? null : (
              <DashedButton onClick={() => setAdding(true)}>+ Add deficiency</DashedButton>
            )
          }
        >
          <h2 className="eval-card-title">Deficiencies</h2>
        </CardHead>
        {adding ? (
          <DeficiencyForm
            client={props.client}
            evaluationId={evaluation.id}
            onCancel={() => setAdding(false)}
            onSaved={async () => {
              setAdding(false);
              await props.reload();
            }}
          />
        ) : null}
        <div className="eval-card-body">
          <DeficiencyListing deficiencies={props.deficiencies} onRemove={props.onRemove} removeDisabled={busy} />
        </div>
      </Card>
      <SigningCard
        client={props.client}
        evaluation={evaluation}
        organizationHead={props.organizationHead}
        reload={props.reload}
      />
    </>
  );
}

interface DeficiencyFormProps {
  client: DataClient;
  evaluationId: string;
  onCancel: () => void;
  onSaved: () => Promise<void>;
}

function DeficiencyForm({ client, evaluationId, onCancel, onSaved }: DeficiencyFormProps) {
  const [values, setValues] = useState<DeficiencyFormValues>(newDeficiencyValues);
  const [saving, setSaving] = useState(false);
  // A second click before the re-render must not record the deficiency twice.
  const inFlight = useRef(false);
  const [error, setError] = useState<string | null>(null);
  const set = <K extends keyof DeficiencyFormValues>(key: K, value: DeficiencyFormValues[K]) =>
    setValues((current) => ({ ...current, [key]: value }));

  const save = async () => {
    if (inFlight.current) return;
    const checked = checkDeficiency(evaluationId, values);
    if ('message' in checked) {
      setError(checked.message);
      return;
    }
    inFlight.current = true;
    setSaving(true);
    setError(null);
    try {
      await client.createQualityDeficiency(checked.input);
    } catch (failure) {
      setError(`Save failed: ${messageOf(failure)}`);
      return;
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
    await onSaved();
  };

  return (
    <div className="eval-form-slot">
      <FormCard caption="Record a deficiency" onSubmit={() => void save()}>
        <div className="eval-form-row">
          <Field label="SQM component">
            <select value={values.component} onChange={(event) => set('component', event.target.value as DeficiencyFormValues['component'])}>
              {sqmComponents.map((component) => (
                <option key={component.key} value={component.key}>
                  {component.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Severity">
            <select value={values.severity} onChange={(event) => set('severity', event.target.value as DeficiencyFormValues['severity'])}>
              {severities.map((severity) => (
                <option key={severity.value} value={severity.value}>
                  {severity.label}
                </option>
              ))}
            </select>
          </Field>
        </div>
        <div className="orv-stack eval-form-texts">
          <Field label="Description">
            <textarea
              rows={3}
              value={values.description}
              placeholder="What did monitoring or inspection find?"
              onChange={(event) => set('description', event.target.value)}
            />
          </Field>
          <Field label="Root cause">
            <textarea
              rows={2}
              value={values.rootCause}
              placeholder="Why did this happen? Remediation should fix the cause, not the symptom."
              onChange={(event) => set('rootCause', event.target.value)}
            />
          </Field>
          <Field label="Corrective action (optional)">
            <textarea
              rows={2}
              value={values.remediation}
              placeholder="Planned or completed corrective action"
              onChange={(event) => set('remediation', event.target.value)}
            />
          </Field>
        </div>
        <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel="Save deficiency" />
      </FormCard>
    </div>
  );
}

interface SigningCardProps {
  client: DataClient;
  evaluation: QualityEvaluation;
  organizationHead: string;
  reload: () => Promise<void>;
}

function SigningCard({ client, evaluation, organizationHead, reload }: SigningCardProps) {
  const [conclusion, setConclusion] = useState<EvaluationConclusion>('Achieves');
  const [basis, setBasis] = useState('');
  // The head as loaded when the card first shows; a later reload does not overwrite what was typed.
  const [name, setName] = useState(organizationHead);
  const [title, setTitle] = useState(DEFAULT_SIGNER_TITLE);
  const [understood, setUnderstood] = useState(false);
  const [signing, setSigning] = useState(false);
  // A double click would sign, then report the second attempt's refusal as a failure.
  const inFlight = useRef(false);
  const [error, setError] = useState<string | null>(null);

  const sign = async () => {
    if (!understood || inFlight.current) return;
    const checked = checkSigning({ conclusion, basis, name, title });
    if ('message' in checked) {
      setError(checked.message);
      return;
    }
    inFlight.current = true;
    setSigning(true);
    setError(null);
    try {
      await client.signQualityEvaluation(evaluation.id, checked.signature);
    } catch (failure) {
      setError(`Signing failed: ${messageOf(failure)}`);
      inFlight.current = false;
      setSigning(false);
      return;
    }
    // Stays in flight: the reload replaces this card with the signed view.
    await reload();
  };

  return (
    <Card label="Conclude & sign">
      <h2 className="eval-card-title">Conclude &amp; sign</h2>
      <p className="eval-note">Signing records the GAGAS conclusion and locks the evaluation — it can’t be edited afterward.</p>
      <div className="eval-conclusions" role="radiogroup" aria-label="Conclusion">
        {conclusions.map((option) => (
          <label
            key={option.value}
            className={option.value === conclusion ? 'eval-conclusion eval-conclusion-chosen' : 'eval-conclusion'}
          >
            <input
              type="radio"
              name={`conclusion-${evaluation.id}`}
              value={option.value}
              checked={option.value === conclusion}
              onChange={() => setConclusion(option.value)}
            />
            <span>
              <span className="eval-conclusion-label">{option.label}</span>
              <span className="eval-conclusion-statement">{option.statement}</span>
            </span>
          </label>
        ))}
      </div>
      <div className="orv-stack">
        <Field label="Basis for the conclusion">
          <textarea
            rows={3}
            value={basis}
            placeholder="Summarize the monitoring, inspection, and remediation that support this conclusion."
            onChange={(event) => setBasis(event.target.value)}
          />
        </Field>
        <div className="eval-form-row">
          <Field label="Signed by">
            <input value={name} placeholder="Name of the audit organization head" onChange={(event) => setName(event.target.value)} />
          </Field>
          <Field label="Title">
            <input value={title} placeholder="e.g., Audit organization head" onChange={(event) => setTitle(event.target.value)} />
          </Field>
        </div>
        <label className="eval-understood">
          <input type="checkbox" checked={understood} onChange={(event) => setUnderstood(event.target.checked)} />
          <span>I understand signing locks this evaluation permanently — it cannot be edited or unsigned.</span>
        </label>
        <ErrorLine message={error} className="eval-sign-error" />
        <div className="eval-sign-button">
          <PrimaryButton disabled={!understood || signing} onClick={() => void sign()}>
            {signing ? 'Signing…' : 'Sign & lock evaluation'}
          </PrimaryButton>
        </div>
      </div>
    </Card>
  );
}
