import { Card } from '../../kit/cards';
import { PrimaryButton, SmallButton } from '../../kit/buttons';
import { ConfirmButton } from '../../kit/confirm-button';
import { ErrorLine } from '../../kit/notices';
import type { CpeEvent } from '../../client/records/staff';
import { CpeForm } from './cpe-form';
import { CpeTable } from './cpe-table';
import type { CpeFormValues, StaffFormValues } from './form-checks';
import type { PanelForm } from './open-form';
import { deletePersonConfirmText, shownRole } from './people';
import { SeparationDateField } from './separation-date-field';
import { StaffForm } from './staff-form';
import type { StaffRow } from './staff-rows';
import { HistoryLink } from '../../kit/record-history';

export interface StaffDetailProps {
  row: StaffRow;
  /** Loads landed so far: each one shows the stored separation date afresh. */
  loadCount: number;
  /** The message about this person's separation date or deletes, shown in the panel. */
  error: string | null;
  form: PanelForm | null;
  onOpenForm: (form: PanelForm) => void;
  onCloseForm: () => void;
  onSaveProfile: (values: StaffFormValues) => Promise<void>;
  /** `entry` is the one being edited; absent when logging a new one. */
  onSaveCpe: (values: CpeFormValues, entry?: CpeEvent) => Promise<void>;
  onDeleteEntry: (entry: CpeEvent) => void;
  onDeletePerson: () => void;
  onSeparationCommit: (text: string, incomplete: boolean) => void;
}

/** The selected person: who they are, their separation date, their actions and their CPE. */
export function StaffDetail(props: StaffDetailProps) {
  const { row, form } = props;
  const { staff, entries } = row;
  const role = shownRole(staff.roles);

  let body;
  if (form?.kind === 'edit-profile') {
    body = (
      <StaffForm
        initial={{ name: staff.displayName, role, email: staff.email }}
        onCancel={props.onCloseForm}
        onSave={props.onSaveProfile}
      />
    );
  } else if (form?.kind === 'log-cpe') {
    body = <CpeForm personName={staff.displayName} onCancel={props.onCloseForm} onSave={(values) => props.onSaveCpe(values)} />;
  } else if (form?.kind === 'edit-cpe') {
    body = (
      <CpeForm
        personName={staff.displayName}
        entry={form.entry}
        onCancel={props.onCloseForm}
        onSave={(values) => props.onSaveCpe(values, form.entry)}
      />
    );
  } else {
    body = (
      <>
        <div className="staff-section-caption">CPE activity</div>
        <CpeTable
          entries={entries}
          onEdit={(entry) => props.onOpenForm({ kind: 'edit-cpe', entry })}
          onDelete={props.onDeleteEntry}
        />
      </>
    );
  }

  return (
    <section className="staff-detail" aria-label={`${staff.displayName} details`}>
      <Card>
        <div className="staff-detail-head">
          <div className="staff-detail-who">
            <div className="staff-detail-name">{staff.displayName}</div>
            <div className="staff-detail-role">
              {`${role} \u00b7 ${staff.email}`}
            </div>
          </div>
          {form === null && (
            <div className="staff-detail-actions">
              <PrimaryButton onClick={() => props.onOpenForm({ kind: 'log-cpe' })}>+ Log CPE</PrimaryButton>
              <SmallButton onClick={() => props.onOpenForm({ kind: 'edit-profile' })}>Edit profile</SmallButton>
              <ConfirmButton
                label="Delete"
                confirmLabel={deletePersonConfirmText(entries.length, row.affirmationCount, row.statementCount)}
                onConfirm={props.onDeletePerson}
              />
            </div>
          )}
        </div>
        <SeparationDateField
          key={staff.id}
          stored={staff.separationDate}
          loadCount={props.loadCount}
          onCommit={props.onSeparationCommit}
        />
        <ErrorLine className="staff-page-error staff-panel-error" message={props.error} />
        <div className="staff-detail-body">{body}</div>
        <HistoryLink table="staff" recordId={staff.id} name={staff.displayName} />
      </Card>
    </section>
  );
}
