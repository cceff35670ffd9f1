import { useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import { reviewAreaResults } from '../../client/conventions/value-sets';
import type { Engagement } from '../../client/records/engagements';
import { qcReviewAreas, type QcInspection, type QcReviewAreaKey } from '../../client/records/monitoring';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { checkInspection, inspectionValues, resultLabels, type AreaEntry, type InspectionFormValues } from './monitoring-rules';
import { useFormSave } from '../../kit/form-save';

export interface InspectionFormProps {
  inspection: QcInspection | null;
  /** Every engagement, any status or year, by title. */
  engagements: readonly Engagement[];
  onCancel: () => void;
  onSave: (values: InspectionFormValues) => Promise<void>;
}

export function InspectionForm({ inspection, engagements, onCancel, onSave }: InspectionFormProps) {
  const [values, setValues] = useState(() => inspectionValues(inspection, engagements[0]?.id ?? '', todayText()));
  const [dateIncomplete, setDateIncomplete] = useState(false);
  const form = useFormSave();
  const { saving, error } = form;
  const set = <K extends keyof InspectionFormValues>(field: K, value: InspectionFormValues[K]) =>
    setValues((current) => ({ ...current, [field]: value }));
  const setArea = (key: QcReviewAreaKey, change: Partial<AreaEntry>) =>
    setValues((current) => ({ ...current, areas: { ...current.areas, [key]: { ...current.areas[key], ...change } } }));

  const submit = () => form.submit(() => checkInspection(values, dateIncomplete), () => onSave(values));

  return (
    <FormCard caption={inspection ? 'Edit inspection' : 'Record an inspection'} onSubmit={() => void submit()}>
      <div className="monitoring-form-grid">
        <Field label="Engagement">
          <select value={values.auditId} disabled={inspection !== null} onChange={(event) => set('auditId', event.target.value)}>
            {engagements.map((engagement) => (
              <option key={engagement.id} value={engagement.id}>
                {engagement.title}
              </option>
            ))}
          </select>
        </Field>
        <div className="monitoring-form-row">
          <Field label="Inspection date">
            <DateInput
              value={values.inspectionDate}
              onChange={(text, incomplete) => {
                set('inspectionDate', text);
                setDateIncomplete(incomplete);
              }}
            />
          </Field>
          <Field label="Inspector">
            <input
              type="text"
              value={values.inspectorName}
              placeholder={'e.g., "External reviewer \u2014 ALGA"'}
              onChange={(event) => set('inspectorName', event.target.value)}
            />
          </Field>
        </div>
        <Field label="Scope (optional)">
          <textarea
            rows={2}
            value={values.scope}
            placeholder="What was reviewed within this engagement."
            onChange={(event) => set('scope', event.target.value)}
          />
        </Field>
        <Field label="Findings (optional)">
          <textarea rows={2} value={values.findings} placeholder="What the inspector observed." onChange={(event) => set('findings', event.target.value)} />
        </Field>
        <Field label="Corrective actions (optional)">
          <textarea
            rows={2}
            value={values.correctiveActions}
            placeholder="What the organization is doing to address the findings."
            onChange={(event) => set('correctiveActions', event.target.value)}
          />
        </Field>
        <fieldset className="monitoring-areas">
          <legend className="orv-field-label">Engagement QC review (Yellow Book areas)</legend>
          {qcReviewAreas.map(({ key, label }) => {
            const entry = values.areas[key];
            return (
              <div key={key} className="monitoring-area">
                <div className="monitoring-area-row">
                  <span className="monitoring-area-label">{label}</span>
                  <select
                    className="orv-select monitoring-area-result"
                    aria-label={label}
                    value={entry.result}
                    onChange={(event) => setArea(key, { result: event.target.value as AreaEntry['result'] })}
                  >
                    {reviewAreaResults.map((result) => (
                      <option key={result} value={result}>
                        {resultLabels[result]}
                      </option>
                    ))}
                  </select>
                </div>
                {entry.result === 'Concern' && (
                  <input
                    type="text"
                    className="monitoring-area-note"
                    aria-label={`Note on ${label}`}
                    placeholder="Note the concern…"
                    value={entry.note}
                    onChange={(event) => setArea(key, { note: event.target.value })}
                  />
                )}
              </div>
            );
          })}
        </fieldset>
      </div>
      <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel={inspection ? 'Save changes' : 'Record inspection'} />
    </FormCard>
  );
}
