// The annual affirmations of the audit year: one row per person employed in
// some part of it (or with one recorded for it), received or outstanding,
// and the form that records a signed one.
import { useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import type { DataClient } from '../../client/data-client';
import { RecordAttachments, deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import type { AttachableTable } from '../../client/records/attachments';
import { DashedButton, TextLinkButton } from '../../kit/buttons';
import { Card, CardHead } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { requiredDay } from '../../kit/date-input';
import { FormerStaffMark } from '../../kit/former-staff';
import { ErrorLine } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import { useCardWrites } from './card-writes';
import { shownDay } from './display';
import { outstandingCount, type AffirmationRow } from './independence-data';
import { RecordForm, type DayDraft } from './record-form';
import { HistoryLink } from '../../kit/record-history';

const RECORD_PREFIX = 'Couldn\u2019t record the affirmation';
const REMOVE_PREFIX = 'Couldn\u2019t remove the affirmation';

export interface AffirmationsCardProps {
  client: DataClient;
  year: number;
  rows: AffirmationRow[];
  blankShown: boolean;
  onToggleBlank: () => void;
  reload: () => Promise<void>;
  /** A record's files, from the page's one read. */
  filesOf: (table: AttachableTable, recordId: string) => RecordFiles;
}

export function AffirmationsCard({ client, year, rows, blankShown, onToggleBlank, reload, filesOf }: AffirmationsCardProps) {
  const writes = useCardWrites(reload);
  const [openFor, setOpenFor] = useState<string | null>(null);
  // The date stays as chosen from one record to the next; the note does not.
  const [date, setDate] = useState<DayDraft>(() => ({ text: todayText(), incomplete: false }));
  // A half-typed day does not outlive its form: the field opens showing the
  // day kept, and a kept half-typed state would refuse an empty field as "incomplete".
  const openRecordFor = (id: string) => {
    if (date.incomplete) setDate({ text: todayText(), incomplete: false });
    setOpenFor(id);
  };
  const [note, setNote] = useState('');
  const busy = writes.running !== null;
  const { outstanding, active } = outstandingCount(rows);

  const record = async (staffId: string) => {
    const day = requiredDay(date.text, date.incomplete);
    if (!day.ok) {
      writes.refuse(`${RECORD_PREFIX}: ${day.reason}`);
      return;
    }
    const trimmed = note.trim();
    const done = await writes.run('record', RECORD_PREFIX, () =>
      client.recordIndependenceAffirmation({ staffId, year, receivedOn: day.date, note: trimmed === '' ? null : trimmed }),
    );
    if (done) {
      setOpenFor(null);
      setNote('');
    }
  };

  return (
    <Card className="indep-affirmations" label={`Annual independence affirmations \u2014 ${year}`}>
      <CardHead
        tools={
          <span className="orv-screen-only">
            <TextLinkButton onClick={onToggleBlank}>{blankShown ? 'Hide blank form' : 'Print a blank affirmation form'}</TextLinkButton>
          </span>
        }
      >
        <h2 className="indep-card-title">Annual independence affirmations {'\u2014'} {year}</h2>
        <p className="indep-card-lead">
          Each staff member affirms independence in writing once a year; record the date the signed form came in. The paper
          stays in your files {'\u2014'} reviewers sample these.
        </p>
      </CardHead>
      <ErrorLine className="indep-card-error" message={writes.error} />
      {rows.length === 0 ? (
        <p className="orv-empty indep-card-empty">No active staff {'\u2014'} add your team on the Staff & CPE screen first.</p>
      ) : (
        <ul className="indep-rows" aria-label="Affirmations">
          {rows.map(({ person, affirmation }) => (
            <li key={person.id} className="indep-row" data-attach-drop={affirmation ? '' : undefined}>
              <div className="indep-row-main">
                <span className="indep-row-who">
                  <span className="indep-row-name">{person.displayName}</span>
                  <FormerStaffMark person={person} />
                </span>
                <span className="indep-row-tools">
                  {affirmation ? (
                    <>
                      <Pill tone="green">Received {shownDay(affirmation.receivedOn)}</Pill>
                      <ConfirmButton
                        label="Remove"
                        confirmLabel={deleteConfirmText('Remove this record?', filesOf('independence_affirmation', affirmation.id).attachments.length, 'Remove')}
                        disabled={busy}
                        style={{ padding: '2px 8px', fontSize: 11 }}
                        onConfirm={() =>
                          void writes.run('remove', REMOVE_PREFIX, () => client.deleteIndependenceAffirmation(affirmation.id))
                        }
                      />
                    </>
                  ) : (
                    <>
                      <Pill tone="amber">Outstanding</Pill>
                      {openFor !== person.id && (
                        <DashedButton disabled={busy} onClick={() => openRecordFor(person.id)}>
                          + Record
                        </DashedButton>
                      )}
                    </>
                  )}
                </span>
              </div>
              {affirmation?.note ? <p className="indep-row-note">{affirmation.note}</p> : null}
              {!affirmation && openFor === person.id && (
                <RecordForm
                  label={`Record the affirmation of ${person.displayName}`}
                  dateLabel="Date received"
                  notePlaceholder="e.g., signed form in personnel file"
                  date={date}
                  note={note}
                  busy={busy}
                  saving={writes.running === 'record'}
                  onDate={setDate}
                  onNote={setNote}
                  onSave={() => void record(person.id)}
                  onCancel={() => setOpenFor(null)}
                />
              )}
              {affirmation ? (
                <RecordAttachments
                  table="independence_affirmation"
                  recordId={affirmation.id}
                  recordName={`${person.displayName}\u2019s ${year} affirmation`}
                  {...filesOf('independence_affirmation', affirmation.id)}
                />
              ) : null}
              {affirmation ? (
                <HistoryLink table="independence_affirmation" recordId={affirmation.id} name={`${person.displayName}\u2019s ${year} affirmation`} />
              ) : null}
            </li>
          ))}
        </ul>
      )}
      {outstanding > 0 && (
        <p className="indep-outstanding">
          {outstanding} of {active} still outstanding for {year}.
        </p>
      )}
    </Card>
  );
}
