// One GAGAS engagement's team and each member's signed statement.
import { useRef, useState } from 'react';
import { todayText } from '../../client/conventions/dates';
import type { DataClient } from '../../client/data-client';
import type { Engagement, EngagementStaffing } from '../../client/records/engagements';
import type { Staff } from '../../client/records/staff';
import { DashedButton, PrimaryButton, TextLinkButton, useFormKeyboard } from '../../kit/buttons';
import { CardHead, Field } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { RecordAttachments, deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import type { AttachableTable } from '../../client/records/attachments';
import { requiredDay } from '../../kit/date-input';
import { FormerStaffMark, staffName } from '../../kit/former-staff';
import { ErrorLine } from '../../kit/notices';
import { Pill } from '../../kit/pill';
import { useCardWrites } from './card-writes';
import { sectionLabels, shownDay } from './display';
import { assignableStaff } from './independence-data';
import { RecordForm, type DayDraft } from './record-form';
import { HistoryLink } from '../../kit/record-history';

const ASSIGN_PREFIX = 'Couldn\u2019t assign';
const RECORD_PREFIX = 'Couldn\u2019t record the statement';
const REMOVE_PREFIX = 'Couldn\u2019t remove';

export interface TeamCardProps {
  client: DataClient;
  engagement: Engagement;
  team: EngagementStaffing[];
  /** Everyone, separated people included: they stay listed on the teams they were on. */
  staff: Staff[];
  blankShown: boolean;
  onToggleBlank: () => void;
  reload: () => Promise<void>;
  /** A record's files, from the page's one read. */
  filesOf: (table: AttachableTable, recordId: string) => RecordFiles;
}

export function TeamCard({ client, engagement, team, staff, blankShown, onToggleBlank, reload, filesOf }: TeamCardProps) {
  const writes = useCardWrites(reload);
  const [assigning, setAssigning] = useState(false);
  const [chosen, setChosen] = useState('');
  const [role, setRole] = useState('');
  const [openFor, setOpenFor] = useState<string | null>(null);
  const [date, setDate] = useState<DayDraft>(() => ({ text: todayText(), incomplete: false }));
  // A half-typed day does not outlive its form: the field opens showing the
  // day kept, and a kept half-typed state would refuse an empty field as "incomplete".
  const openRecordFor = (id: string) => {
    if (date.incomplete) setDate({ text: todayText(), incomplete: false });
    setOpenFor(id);
  };
  const [note, setNote] = useState('');
  const busy = writes.running !== null;
  const candidates = assignableStaff(staff, team);
  const nameOf = (staffId: string) => staffName(staff, staffId);
  const signerOf = (staffId: string) => {
    const person = staff.find((candidate) => candidate.id === staffId);
    return person ? { name: person.displayName, separationDate: person.separationDate } : undefined;
  };

  const closeAssign = () => {
    setAssigning(false);
    setChosen('');
    setRole('');
  };

  const assign = async () => {
    if (chosen === '') {
      writes.refuse('Pick a staff member to assign.');
      return;
    }
    const trimmed = role.trim();
    const done = await writes.run('assign', ASSIGN_PREFIX, () =>
      client.assignEngagementStaff({ engagementId: engagement.id, staffId: chosen, role: trimmed === '' ? null : trimmed }),
    );
    if (done) closeAssign();
  };

  const record = async (row: EngagementStaffing) => {
    const day = requiredDay(date.text, date.incomplete);
    if (!day.ok) {
      writes.refuse(`${RECORD_PREFIX}: ${day.reason}`);
      return;
    }
    const trimmed = note.trim();
    const done = await writes.run('record', RECORD_PREFIX, () =>
      client.updateEngagementStaff(row.id, { signedOn: day.date, note: trimmed === '' ? null : trimmed }),
    );
    if (done) {
      setOpenFor(null);
      setNote('');
    }
  };

  return (
    <section className="indep-team" aria-label={`${sectionLabels.teamCard} \u2014 ${engagement.title}`}>
      <CardHead
        tools={
          <span className="indep-team-links orv-screen-only">
            {!assigning && candidates.length > 0 && (
              <TextLinkButton onClick={() => setAssigning(true)}>+ Assign staff</TextLinkButton>
            )}
            <TextLinkButton onClick={onToggleBlank}>{blankShown ? 'Hide blank statement' : 'Print a blank statement'}</TextLinkButton>
          </span>
        }
      >
        <h3 className="indep-team-caption">{sectionLabels.teamCard}</h3>
      </CardHead>
      <ErrorLine className="indep-card-error" message={writes.error} />
      {team.length === 0 && !assigning ? (
        <p className="orv-empty indep-card-empty">
          No one assigned yet {'\u2014'} add the team as staffing firms up, and record each signed statement as it comes in.
        </p>
      ) : (
        <ul className="indep-rows" aria-label="Team">
          {team.map((row) => (
            <li key={row.id} className="indep-row" data-attach-drop="">
              <div className="indep-row-main">
                <span className="indep-row-who">
                  <span className="indep-row-name">{nameOf(row.staffId)}</span>
                  <FormerStaffMark person={staff.find((person) => person.id === row.staffId)} />
                  {row.role ? <span className="indep-row-role">{row.role}</span> : null}
                </span>
                <span className="indep-row-tools">
                  {row.signedOn ? (
                    <Pill tone="green">Statement signed {shownDay(row.signedOn)}</Pill>
                  ) : (
                    <>
                      <Pill tone="amber">Outstanding</Pill>
                      {openFor !== row.id && (
                        <DashedButton disabled={busy} onClick={() => openRecordFor(row.id)}>
                          + Record statement
                        </DashedButton>
                      )}
                    </>
                  )}
                  <ConfirmButton
                    label="Remove"
                    confirmLabel={deleteConfirmText('Remove from team?', filesOf('engagement_staff', row.id).attachments.length, 'Remove')}
                    disabled={busy}
                    style={{ padding: '2px 8px', fontSize: 11 }}
                    onConfirm={() => void writes.run('remove', REMOVE_PREFIX, () => client.removeEngagementStaff(row.id))}
                  />
                </span>
              </div>
              {row.note ? <p className="indep-row-note">{row.note}</p> : null}
              <RecordAttachments
                table="engagement_staff"
                recordId={row.id}
                recordName={`${nameOf(row.staffId)}\u2019s statement for ${engagement.title}`}
                {...filesOf('engagement_staff', row.id)}
              />
              <HistoryLink table="engagement_staff" recordId={row.id} name={`${nameOf(row.staffId)} on the team`} />
              {!row.signedOn && openFor === row.id && (
                <RecordForm
                  label={`Record the statement of ${nameOf(row.staffId)}`}
                  dateLabel="Date signed"
                  notePlaceholder="e.g., signed statement in engagement file"
                  date={date}
                  note={note}
                  busy={busy}
                  saving={writes.running === 'record'}
                  onDate={setDate}
                  onNote={setNote}
                  onSave={() => void record(row)}
                  onCancel={() => setOpenFor(null)}
                  signer={signerOf(row.staffId)}
                />
              )}
            </li>
          ))}
        </ul>
      )}
      {assigning && (
        <form
          className="indep-assign-form"
          aria-label="Assign staff"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void assign();
          }}
        >
          <Field label="Staff member" className="indep-assign-person">
            <select value={chosen} onChange={(event) => setChosen(event.target.value)}>
              <option value="">{'\u2014'} select {'\u2014'}</option>
              {candidates.map((person) => (
                <option key={person.id} value={person.id}>
                  {person.displayName}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Role (optional)" className="indep-assign-role">
            <input type="text" value={role} placeholder="e.g., Lead" onChange={(event) => setRole(event.target.value)} />
          </Field>
          <AssignButtons busy={busy} adding={writes.running === 'assign'} onCancel={closeAssign} />
        </form>
      )}
    </section>
  );
}

/** The assign form's buttons; mounting with the form, they give it the kit's keyboard. */
function AssignButtons({ busy, adding, onCancel }: { busy: boolean; adding: boolean; onCancel: () => void }) {
  const buttons = useRef<HTMLDivElement>(null);
  useFormKeyboard(buttons, onCancel, busy);
  return (
    <div className="indep-record-buttons" ref={buttons}>
      <TextLinkButton disabled={busy} onClick={onCancel}>
        Cancel
      </TextLinkButton>
      <PrimaryButton type="submit" disabled={busy}>
        {adding ? 'Adding\u2026' : 'Add'}
      </PrimaryButton>
    </div>
  );
}
