// Editing one assessment. Every change is a queued save, so a text area that
// saves on losing focus reaches the database before the click that took the
// focus away.
import { useRef, useState } from 'react';
import { determinations, type Determination, type ThreatKey } from '../../client/conventions/value-sets';
import type { DataClient } from '../../client/data-client';
import type { IndependenceAssessment, IndependencePatch, ThreatEntryInput } from '../../client/records/engagements';
import { PrimaryButton, TextLinkButton } from '../../kit/buttons';
import { Field } from '../../kit/cards';
import { ErrorLine } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import { useSaveQueue } from '../../kit/save-queue';
import {
  completionHint,
  determinationLabels,
  missingForCompletion,
  readyToComplete,
  threatTable,
  type SafeguardDrafts,
} from './assessment-rules';

/**
 * What the user chose while its save waits in the queue. Shown until that save
 * settles; then the stored value shows again, changed or not.
 */
function usePendingChoices<V>() {
  const [choices, setChoices] = useState<Record<string, { value: V; ticket: number }>>({});
  const tickets = useRef(0);
  return {
    shown: (key: string, stored: V): V => (key in choices ? choices[key]!.value : stored),
    choose: (key: string, value: V): (() => void) => {
      const ticket = ++tickets.current;
      setChoices((current) => ({ ...current, [key]: { value, ticket } }));
      return () =>
        setChoices((current) => {
          if (current[key]?.ticket !== ticket) return current;
          const { [key]: _settled, ...rest } = current;
          return rest;
        });
    },
  };
}

export interface AssessmentEditorProps {
  client: DataClient;
  assessment: IndependenceAssessment;
  /** The assessment as a save stored it: the page redraws this one engagement, not the year. */
  onSaved: (stored: IndependenceAssessment) => void;
  onDone: () => void;
}

export function AssessmentEditor({ client, assessment, onSaved, onDone }: AssessmentEditorProps) {
  const queue = useSaveQueue();
  const presence = usePendingChoices<boolean>();
  const determination = usePendingChoices<Determination | null>();
  // Typed text outlives "None": choosing "Present" again brings it back while the editor is open.
  const [drafts, setDrafts] = useState<Record<ThreatKey, string>>(
    () =>
      Object.fromEntries(threatTable.map(({ key }) => [key, assessment.threats[key].safeguards ?? ''])) as Record<
        ThreatKey,
        string
      >,
  );
  const [notes, setNotes] = useState(assessment.notes ?? '');
  const id = assessment.id;
  const readOnly = assessment.status === 'Completed';

  // Whether the newest save succeeded, once it has run.
  const lastSave = useRef<Promise<boolean>>(Promise.resolve(true));
  const save = (write: () => Promise<IndependenceAssessment>, settle?: () => void) => {
    let ok = true;
    const run = queue.enqueue(async () => {
      try {
        onSaved(await write());
      } catch (failure) {
        ok = false;
        throw failure;
      } finally {
        settle?.();
      }
    });
    lastSave.current = run.then(() => ok);
    return run;
  };

  // A text area still being typed in saves first; the editor closes once that
  // has worked, and stays open with the message when it has not.
  const done = () => {
    const before = lastSave.current;
    const focused = document.activeElement;
    if (focused instanceof HTMLElement) focused.blur();
    if (lastSave.current === before) {
      onDone();
      return;
    }
    void lastSave.current.then((ok) => {
      if (ok) onDone();
    });
  };

  const saveThreat = (key: ThreatKey, entry: ThreatEntryInput, settle?: () => void) =>
    void save(() => client.updateIndependenceThreat(id, key, entry), settle);

  const saveAssessment = (patch: IndependencePatch, settle?: () => void) =>
    void save(() => client.updateIndependence(id, patch), settle);

  const present = (key: ThreatKey) => presence.shown(key, assessment.threats[key].isPresent);
  const chosenDetermination = determination.shown('determination', assessment.determination);
  const completion = {
    threats: Object.fromEntries(
      threatTable.map(({ key }) => [key, { ...assessment.threats[key], isPresent: present(key) }]),
    ) as IndependenceAssessment['threats'],
    determination: chosenDetermination,
  };
  const hint = completionHint(completion, drafts as SafeguardDrafts);

  const markPresent = (key: ThreatKey, isPresent: boolean) => {
    const settle = presence.choose(key, isPresent);
    const text = drafts[key];
    saveThreat(key, isPresent ? { isPresent, safeguards: text === '' ? null : text } : { isPresent, safeguards: null }, settle);
  };

  const complete = () =>
    void save(async () => {
      // Checked again against what is stored: a save queued before this one may have failed.
      const stored = (await client.listIndependence(assessment.auditId)).find((entry) => entry.id === id);
      if (!stored) throw new Error(`independence assessment ${id} not found`);
      if (!readyToComplete(stored)) {
        throw new Error(`the assessment is not ready \u2014 ${missingForCompletion(stored).join(' and ')}`);
      }
      return client.updateIndependence(id, { status: 'Completed' });
    });

  return (
    <div className="indep-editor" aria-label="Assessment editor" role="group">
      <div className="indep-editor-head">
        <span className="indep-editor-status">Editing {'\u2014'} {assessment.status}</span>
        {/* Pressing it must not take the focus: the blur's save would disable it before the click lands. */}
        <TextLinkButton disabled={queue.busy} onMouseDown={(event) => event.preventDefault()} onClick={done}>
          Done
        </TextLinkButton>
      </div>
      <ul className="indep-editor-threats">
        {threatTable.map(({ key, label, description }) => {
          const isPresent = present(key);
          return (
            <li key={key} className="indep-editor-threat" aria-label={label}>
              <div className="indep-editor-threat-row">
                <span className="indep-editor-threat-label">{label}</span>
                <span className="indep-toggle" role="group" aria-label={`${label} present or not`}>
                  <button
                    type="button"
                    className={isPresent ? 'indep-toggle-button indep-toggle-present' : 'indep-toggle-button'}
                    aria-pressed={isPresent}
                    disabled={readOnly}
                    onClick={() => markPresent(key, true)}
                  >
                    Present
                  </button>
                  <button
                    type="button"
                    className={isPresent ? 'indep-toggle-button' : 'indep-toggle-button indep-toggle-none'}
                    aria-pressed={!isPresent}
                    disabled={readOnly}
                    onClick={() => markPresent(key, false)}
                  >
                    None
                  </button>
                </span>
              </div>
              <p className="indep-editor-threat-description">{description}</p>
              {isPresent && (
                <textarea
                  className="indep-textarea"
                  aria-label={`${label} safeguards`}
                  placeholder="Safeguards that reduce this threat to an acceptable level"
                  value={drafts[key]}
                  readOnly={readOnly}
                  rows={2}
                  onChange={(event) => {
                    const text = event.target.value;
                    setDrafts((current) => ({ ...current, [key]: text }));
                  }}
                  onBlur={() => {
                    if (readOnly) return;
                    const text = drafts[key];
                    saveThreat(key, { isPresent: true, safeguards: text === '' ? null : text });
                  }}
                />
              )}
            </li>
          );
        })}
      </ul>
      <div className="indep-editor-fields">
        <Field label="Determination">
          <select
            value={chosenDetermination ?? ''}
            disabled={readOnly}
            onChange={(event) => {
              const value = event.target.value === '' ? null : (event.target.value as Determination);
              saveAssessment({ determination: value }, determination.choose('determination', value));
            }}
          >
            <option value="">{'\u2014'} select {'\u2014'}</option>
            {determinations.map((value) => (
              <option key={value} value={value}>
                {determinationLabels[value]}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Notes">
          <textarea
            className="indep-textarea"
            placeholder="Basis for the determination, context, follow-up…"
            value={notes}
            readOnly={readOnly}
            rows={3}
            onChange={(event) => setNotes(event.target.value)}
            onBlur={() => {
              if (readOnly) return;
              const trimmed = notes.trim();
              saveAssessment({ notes: trimmed === '' ? null : trimmed });
            }}
          />
        </Field>
      </div>
      {chosenDetermination === 'NotIndependent' && (
        <p className="indep-not-independent" role="note">
          GAGAS Ch. 3: the organization is not independent for this engagement {'\u2014'} it must be reassigned or declined. Do
          not begin fieldwork under this determination.
        </p>
      )}
      <div className="indep-editor-footer">
        {readOnly ? (
          <>
            <Pill tone="green">Completed</Pill>
            <TextLinkButton onClick={() => saveAssessment({ status: 'Reassessed' })}>Reopen to reassess</TextLinkButton>
            <span className="indep-editor-note">Completed assessments are read-only until reopened.</span>
          </>
        ) : (
          <>
            <span className="indep-complete">
              <PrimaryButton disabled={hint !== null} onClick={complete}>
                Mark Completed
              </PrimaryButton>
            </span>
            {hint !== null && <span className="indep-editor-note">{hint}</span>}
          </>
        )}
      </div>
      <ErrorLine className="indep-editor-error" message={queue.error} />
    </div>
  );
}
