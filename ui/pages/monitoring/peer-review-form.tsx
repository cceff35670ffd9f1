import { useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import { peerReviewRatings } from '../../client/conventions/value-sets';
import type { PeerReview } from '../../client/records/monitoring';
import { FormButtons } from '../../kit/buttons';
import { Field, FormCard } from '../../kit/cards';
import { DateInput } from '../../kit/date-input';
import { checkPeerReview, peerReviewValues, ratingLabels, type PeerReviewFormValues } from './monitoring-rules';
import { useFormSave } from '../../kit/form-save';

export interface PeerReviewFormProps {
  review: PeerReview | null;
  onCancel: () => void;
  onSave: (values: PeerReviewFormValues) => Promise<void>;
}

export function PeerReviewForm({ review, onCancel, onSave }: PeerReviewFormProps) {
  const [values, setValues] = useState(() => peerReviewValues(review, todayText()));
  const [dateIncomplete, setDateIncomplete] = useState(false);
  const form = useFormSave();
  const { saving, error } = form;
  const set = <K extends keyof PeerReviewFormValues>(field: K, value: PeerReviewFormValues[K]) =>
    setValues((current) => ({ ...current, [field]: value }));

  const submit = () => form.submit(() => checkPeerReview(values, dateIncomplete), () => onSave(values));

  return (
    <FormCard caption={review ? 'Edit peer review' : 'Record a peer review'} onSubmit={() => void submit()}>
      <div className="monitoring-form-grid">
        <Field label="Reviewing organization">
          <input
            type="text"
            value={values.reviewingOrg}
            placeholder={'e.g., "ALGA Peer Review Program"'}
            onChange={(event) => set('reviewingOrg', event.target.value)}
          />
        </Field>
        <div className="monitoring-form-row">
          <Field label="Review date">
            <DateInput
              value={values.reviewDate}
              onChange={(text, incomplete) => {
                set('reviewDate', text);
                setDateIncomplete(incomplete);
              }}
            />
          </Field>
          <Field label="Rating">
            <select value={values.rating} onChange={(event) => set('rating', event.target.value as PeerReviewFormValues['rating'])}>
              {peerReviewRatings.map((rating) => (
                <option key={rating} value={rating}>
                  {ratingLabels[rating]}
                </option>
              ))}
            </select>
          </Field>
        </div>
        <Field label="Scope (optional)">
          <textarea rows={2} value={values.scope} placeholder="What the review covered." onChange={(event) => set('scope', event.target.value)} />
        </Field>
        <Field label="Notes (optional)">
          <textarea
            rows={2}
            value={values.notes}
            placeholder="Any deficiencies noted, follow-up, etc."
            onChange={(event) => set('notes', event.target.value)}
          />
        </Field>
        <Field label="Report link (optional)">
          <input
            type="text"
            value={values.reportUrl}
            placeholder="Peer review reports are public — paste the URL if published."
            onChange={(event) => set('reportUrl', event.target.value)}
          />
        </Field>
      </div>
      <FormButtons saving={saving} error={error} onCancel={onCancel} saveLabel={review ? 'Save changes' : 'Save review'} />
    </FormCard>
  );
}
