import type { RecordFiles } from '../../kit/attachments';
import { Card } from '../../kit/cards';
import { PrimaryButton, SmallButton } from '../../kit/buttons';
import { ConfirmButton } from '../../kit/confirm-button';
import { ErrorLine } from '../../kit/notices';
import type { CpeEvent, CpeExemption } from '../../client/records/staff';
import { shortDateText } from '../../kit/shown-date';
import { cpeBasisLabels, cpeStanding, requirementBasisText } from '../../client/rules/cpe-standing';
import { ExemptionForm } from './exemption-form';
import { CpeForm } from './cpe-form';
import { CpeTable } from './cpe-table';
import { separationText, type CpeFormValues, type ExemptionFormValues, type StaffFormValues } from './form-checks';
import type { PanelForm } from './open-form';
import { deletePersonConfirmText, shownRole } from './people';
import { SeparationDateField } from './separation-date-field';
import { StaffForm } from './staff-form';
import type { StaffRow } from './staff-rows';
import { HistoryLink } from '../../kit/record-history';

export interface StaffDetailProps {
  row: StaffRow;
  auditYear: number;
  today: Date;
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
  filesOf: (entry: CpeEvent) => RecordFiles;
  /** How many files the person's CPE entries, affirmations and statements hold: they go with the person. */
  attachmentCount: number;
  onDeletePerson: () => void;
  onSaveExemption: (values: ExemptionFormValues) => Promise<void>;
  onDeleteExemption: (exemption: CpeExemption) => void;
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
        initial={{
          name: staff.displayName,
          role,
          email: staff.email,
          cpeBasis: staff.cpeBasis,
          gagasFrom: separationText(staff.gagasFrom),
        }}
        onCancel={props.onCloseForm}
        onSave={props.onSaveProfile}
      />
    );
  } else if (form?.kind === 'log-cpe') {
    body = <CpeForm personName={staff.displayName} onCancel={props.onCloseForm} onSave={(values) => props.onSaveCpe(values)} />;
  } else if (form?.kind === 'add-exemption') {
    body = <ExemptionForm personName={staff.displayName} onCancel={props.onCloseForm} onSave={props.onSaveExemption} />;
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
          filesOf={props.filesOf}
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
                confirmLabel={deletePersonConfirmText(entries.length, row.affirmationCount, row.statementCount, props.attachmentCount)}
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
        <RequirementSummary {...props} />
        <ErrorLine className="staff-page-error staff-panel-error" message={props.error} />
        <div className="staff-detail-body">{body}</div>
        <HistoryLink table="staff" recordId={staff.id} name={staff.displayName} />
      </Card>
    </section>
  );
}

/** The person's CPE setting and how their requirement for the window was computed. */
function RequirementSummary({ row, auditYear, today, form, onOpenForm, onDeleteExemption }: StaffDetailProps) {
  const { staff, entries } = row;
  const { requirement } = cpeStanding(entries, auditYear, today, staff);
  const how =
    requirementBasisText(requirement, staff, shortDateText) ??
    `80 h with 24 government-related over ${auditYear - 1}\u2013${auditYear}, at least 20 h in each year.`;
  return (
    <section className="staff-requirement" aria-label="CPE requirement">
      <div>
        <span className="orv-field-label">CPE requirement</span>{' '}
        <span className="staff-requirement-basis">{cpeBasisLabels[staff.cpeBasis]}</span>
        {' \u00b7 GAGAS work from '}
        {staff.gagasFrom ? shortDateText(staff.gagasFrom) : 'before the window'}
        {staff.separationDate ? ` \u00b7 separated on ${shortDateText(staff.separationDate)}` : ''}
      </div>
      <p className="staff-requirement-how">
        {`${auditYear - 1}\u2013${auditYear}: ${how}`}
      </p>
      {staff.cpeExemptions.length > 0 && (
        <ul className="staff-exemptions" aria-label="CPE exemptions">
          {staff.cpeExemptions.map((exemption) => (
            <li key={exemption.id}>
              <span>
                {`Exempt ${shortDateText(exemption.fromDate)} to ${shortDateText(exemption.toDate)} \u00b7 ${exemption.reason}`}
              </span>
              {form === null && (
                <ConfirmButton
                  label={'\u2715'}
                  name={`Remove exemption ${shortDateText(exemption.fromDate)} to ${shortDateText(exemption.toDate)}`}
                  confirmLabel="Remove?"
                  onConfirm={() => onDeleteExemption(exemption)}
                />
              )}
            </li>
          ))}
        </ul>
      )}
      {form === null && (
        <div className="staff-requirement-actions">
          <SmallButton onClick={() => onOpenForm({ kind: 'add-exemption' })}>+ Add exemption</SmallButton>
        </div>
      )}
    </section>
  );
}
