// The Audit Committee: the standing roster and the header year's log of what
// was reported to it.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { DataClient } from '../../client/data-client';
import type { CommitteeCommunication, CommitteeMember } from '../../client/records/quality';
import { DashedButton, TextLinkButton } from '../../kit/buttons';
import { Card } from '../../kit/cards';
import { ConfirmButton } from '../../kit/confirm-button';
import { ErrorLine, LoadingNotice, ReadFailureNotice, messageOf } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import { shortDateText as shownDay } from '../../kit/shown-date';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle, qualityManagementHeading } from '../../shell/pages';
import { CommForm, MemberForm } from './committee-forms';
import {
  COMMITTEE_INTRO,
  COMMITTEE_READ_FAILURE,
  NO_MEMBERS_TEXT,
  REMOVE_PREFIX,
  editCommValues,
  editMemberValues,
  newCommValues,
  newMemberValues,
  noCommsText,
  termText,
  type CommFields,
  type MemberFields,
} from './committee-rules';
import './committee-page.css';
import { HistoryLink } from '../../kit/record-history';

export const COMMITTEE_PAGE_WIDTH = 820;

interface Records {
  members: CommitteeMember[];
  comms: CommitteeCommunication[];
}

async function loadRecords(client: DataClient, year: number): Promise<Records> {
  const [members, comms] = await Promise.all([client.listCommitteeMembers(), client.listCommitteeComms(year)]);
  return { members, comms };
}

function Section(props: { title: string; addLabel: string; adding: boolean; onAdd: () => void; children: ReactNode }) {
  return (
    <Card className="committee-card" label={props.title}>
      <div className="committee-card-head">
        <h2 className="committee-card-title">{props.title}</h2>
        {props.adding ? null : <DashedButton onClick={props.onAdd}>{props.addLabel}</DashedButton>}
      </div>
      {props.children}
    </Card>
  );
}

function EntryActions({ busy, confirmLabel, onEdit, onRemove }: { busy: boolean; confirmLabel: string; onEdit: () => void; onRemove: () => void }) {
  return (
    <span className="committee-entry-actions">
      <TextLinkButton disabled={busy} onClick={onEdit}>
        Edit
      </TextLinkButton>
      <ConfirmButton label="Remove" confirmLabel={confirmLabel} disabled={busy} onConfirm={onRemove} />
    </span>
  );
}

export function CommitteePage({ client, auditYear }: YearPageProps) {
  const { data, readFailed, reload } = usePageData(() => loadRecords(client, auditYear), {
    empty: () => ({ members: [], comms: [] }),
  });
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [addingMember, setAddingMember] = useState(false);
  const [editingMemberId, setEditingMemberId] = useState<string | null>(null);
  const [addingComm, setAddingComm] = useState(false);
  const [editingCommId, setEditingCommId] = useState<string | null>(null);

  // The first load is the page data's own; later years load again.
  const shownYear = useRef(auditYear);
  useEffect(() => {
    if (shownYear.current === auditYear) return;
    shownYear.current = auditYear;
    void reload();
  }, [auditYear, reload]);

  const remove = async (action: () => Promise<void>) => {
    setBusy(true);
    setActionError(null);
    try {
      await action();
      await reload();
    } catch (failure) {
      setActionError(`${REMOVE_PREFIX}: ${messageOf(failure)}`);
    } finally {
      setBusy(false);
    }
  };

  const addMember = async (fields: MemberFields) => {
    await client.createCommitteeMember(fields);
    setAddingMember(false);
    await reload();
  };
  const updateMember = async (id: string, fields: MemberFields) => {
    await client.updateCommitteeMember(id, fields);
    setEditingMemberId((current) => (current === id ? null : current));
    await reload();
  };
  const addComm = async (fields: CommFields) => {
    await client.createCommitteeComm(fields);
    setAddingComm(false);
    await reload();
  };
  const updateComm = async (id: string, fields: CommFields) => {
    await client.updateCommitteeComm(id, fields);
    setEditingCommId((current) => (current === id ? null : current));
    await reload();
  };

  return (
    <PageFrame
      maxWidth={COMMITTEE_PAGE_WIDTH}
      heading={qualityManagementHeading(pageTitle('committee'))}
      intro={COMMITTEE_INTRO}
      className="committee-page"
    >
      {data === null ? (
        <LoadingNotice />
      ) : (
        <div className="orv-stack">
          {readFailed && <ReadFailureNotice text={COMMITTEE_READ_FAILURE} />}
          <ErrorLine message={actionError} className="committee-action-error" />

          <Section title="Committee roster" addLabel="+ Add member" adding={addingMember} onAdd={() => setAddingMember(true)}>
            {data.members.length === 0 && !addingMember ? <p className="orv-empty">{NO_MEMBERS_TEXT}</p> : null}
            {data.members.map((member) =>
              member.id === editingMemberId ? (
                <div key={member.id} className="committee-entry">
                  <MemberForm
                    label="Edit member"
                    initial={editMemberValues(member)}
                    onCancel={() => setEditingMemberId(null)}
                    onSave={(fields) => updateMember(member.id, fields)}
                  />
                </div>
              ) : (
                <div key={member.id} className="committee-entry committee-member" aria-label={member.name} role="group">
                  <div className="committee-entry-line">
                    <strong className="committee-name">{member.name}</strong>
                    {member.role ? <span className="committee-chip">{member.role}</span> : null}
                    {termText(member) ? <span className="committee-small">{termText(member)}</span> : null}
                    {member.note ? <span className="committee-small">{member.note}</span> : null}
                    <EntryActions
                      busy={busy}
                      confirmLabel="Remove member?"
                      onEdit={() => setEditingMemberId(member.id)}
                      onRemove={() => void remove(() => client.deleteCommitteeMember(member.id))}
                    />
                  </div>
                  <HistoryLink table="committee_member" recordId={member.id} name={member.name} />
                </div>
              ),
            )}
            {addingMember ? (
              <div className="committee-entry">
                <MemberForm label="Add member" initial={newMemberValues()} onCancel={() => setAddingMember(false)} onSave={addMember} />
              </div>
            ) : null}
          </Section>

          <Section
            title={`Communications log \u2014 ${auditYear}`}
            addLabel="+ Record communication"
            adding={addingComm}
            onAdd={() => setAddingComm(true)}
          >
            {data.comms.length === 0 && !addingComm ? <p className="orv-empty">{noCommsText(auditYear)}</p> : null}
            {data.comms.map((comm) =>
              comm.id === editingCommId ? (
                <div key={comm.id} className="committee-entry">
                  <CommForm
                    label="Edit communication"
                    initial={editCommValues(comm)}
                    onCancel={() => setEditingCommId(null)}
                    onSave={(fields) => updateComm(comm.id, fields)}
                  />
                </div>
              ) : (
                <div key={comm.id} className="committee-entry committee-comm" aria-label={comm.subject} role="group">
                  <div className="committee-entry-line">
                    <strong className="committee-date">{shownDay(comm.commDate)}</strong>
                    <span className="committee-chip">{comm.type}</span>
                    {comm.method ? <span className="committee-small">{comm.method}</span> : null}
                    <EntryActions
                      busy={busy}
                      confirmLabel="Remove entry?"
                      onEdit={() => setEditingCommId(comm.id)}
                      onRemove={() => void remove(() => client.deleteCommitteeComm(comm.id))}
                    />
                  </div>
                  <p className="committee-subject">{comm.subject}</p>
                  {comm.note ? <p className="committee-small committee-comm-note">{comm.note}</p> : null}
                  <HistoryLink table="committee_communication" recordId={comm.id} name={comm.subject} />
                </div>
              ),
            )}
            {addingComm ? (
              <div className="committee-entry">
                <CommForm label="Record communication" initial={newCommValues()} onCancel={() => setAddingComm(false)} onSave={addComm} />
              </div>
            ) : null}
          </Section>
        </div>
      )}
    </PageFrame>
  );
}
