// "Verify a printed report": a digest typed or pasted from a printout is
// compared with the one stored at signing, and the stored record, read
// afresh, is hashed again to show whether it still is what was signed.
import { useState } from 'react';
import type { DataClient } from '../../client/data-client';
import { groupedDigest, typedDigest } from '../../client/evidence/digest-text';
import { evidenceDigest } from '../../client/evidence/evidence-digest';
import type { QualityEvaluation } from '../../client/records/monitoring';
import { signedReportContent } from '../../client/rules/signed-report';
import { PrimaryButton } from '../../kit/buttons';
import { Card, Field } from '../../kit/cards';
import { ErrorLine, messageOf } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import {
  DIGEST_LABEL,
  RECORD_CHANGED_TEXT,
  RECORD_INTACT_TEXT,
  TYPED_DIGEST_INVALID,
  TYPED_MATCH_TEXT,
  TYPED_MISMATCH_TEXT,
  VERIFY_INTRO,
  VERIFY_TITLE,
  NO_DIGEST_VERIFY_TEXT,
} from './evaluation-rules';

interface Outcome {
  matches: boolean;
  recordIntact: boolean;
}

/** The digest stored now and what the stored record hashes to now, both read afresh. */
async function storedAndRecomputed(client: DataClient, id: string): Promise<{ stored: string | null; recomputed: string | null }> {
  const [evaluations, deficiencies] = await Promise.all([client.listQualityEvaluations(), client.listQualityDeficiencies(id)]);
  const evaluation = evaluations.find((e) => e.id === id);
  if (!evaluation) return { stored: null, recomputed: null };
  return {
    stored: evaluation.contentDigest,
    recomputed: await evidenceDigest(signedReportContent(evaluation, deficiencies)),
  };
}

export function VerifyReportCard({ client, evaluation }: { client: DataClient; evaluation: QualityEvaluation }) {
  const [typed, setTyped] = useState('');
  const [checking, setChecking] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const stored = evaluation.contentDigest;

  const verify = async () => {
    if (checking || stored === null) return;
    setOutcome(null);
    const digest = typedDigest(typed);
    if (digest === null) {
      setMessage(TYPED_DIGEST_INVALID);
      return;
    }
    setMessage(null);
    setChecking(true);
    try {
      const now = await storedAndRecomputed(client, evaluation.id);
      setOutcome({ matches: now.stored !== null && digest === now.stored, recordIntact: now.stored !== null && now.recomputed === now.stored });
    } catch (failure) {
      setMessage(`Couldn\u2019t check the stored record: ${messageOf(failure)}`);
    } finally {
      setChecking(false);
    }
  };

  return (
    <Card className="orv-screen-only eval-verify" label={VERIFY_TITLE}>
      <h2 className="eval-card-title">{VERIFY_TITLE}</h2>
      {stored === null ? (
        <p className="eval-note">{NO_DIGEST_VERIFY_TEXT}</p>
      ) : (
        <>
          <p className="eval-note">{VERIFY_INTRO}</p>
          <form
            className="eval-verify-form"
            noValidate
            onSubmit={(event) => {
              event.preventDefault();
              void verify();
            }}
          >
            <Field label={DIGEST_LABEL} className="eval-verify-field">
              <input
                type="text"
                value={typed}
                spellCheck={false}
                autoComplete="off"
                placeholder="e.g., 1a2b3c4d 5e6f7a8b …"
                onChange={(event) => {
                  setTyped(event.target.value);
                  setOutcome(null);
                  setMessage(null);
                }}
              />
            </Field>
            <PrimaryButton type="submit" disabled={checking}>
              {checking ? 'Verifying\u2026' : 'Verify'}
            </PrimaryButton>
          </form>
          <ErrorLine message={message} className="eval-verify-error" />
          {outcome ? (
            <ul className="eval-verify-results" role="status" aria-label="Verification">
              <li className="eval-verify-result">
                <Pill tone={outcome.matches ? 'green' : 'red'}>{outcome.matches ? 'Matches' : 'No match'}</Pill>
                <span>{outcome.matches ? TYPED_MATCH_TEXT : TYPED_MISMATCH_TEXT}</span>
              </li>
              <li className={outcome.recordIntact ? 'eval-verify-result' : 'eval-verify-result eval-verify-warning'}>
                <Pill tone={outcome.recordIntact ? 'green' : 'red'}>
                  {outcome.recordIntact ? 'Record intact' : 'Record changed'}
                </Pill>
                <span>{outcome.recordIntact ? RECORD_INTACT_TEXT : RECORD_CHANGED_TEXT}</span>
              </li>
            </ul>
          ) : null}
          <p className="eval-verify-stored">
            Digest stored at signing: <span className="eval-digest">{groupedDigest(stored)}</span>
          </p>
        </>
      )}
    </Card>
  );
}
