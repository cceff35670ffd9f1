// The Staff & CPE page: its state, the full reload after every write, and
// which person is selected.
import { useRef, useState } from 'react';
import { parseDayText } from '../../client/conventions/dates';
import type { CpeEvent, CpeExemption, Staff } from '../../client/records/staff';
import { PrimaryButton } from '../../kit/buttons';
import { actionFailedText, ErrorLine, LoadingNotice, messageOf, ReadFailureNotice } from '../../kit/notices';
import { useRecordAttachments } from '../../kit/attachments';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle } from '../../shell/pages';
import { importCpe, type ImportResult } from '../csv/cpe-import';
import {
  checkSeparationDate,
  enteredHours,
  gagasFromDate,
  type CpeFormValues,
  type ExemptionFormValues,
  type StaffFormValues,
} from './form-checks';
import { ImportButton } from './import-button';
import { ImportResultBox } from './import-result';
import { panelForm, type OpenForm } from './open-form';
import { StaffCard } from './staff-card';
import { StaffDetail } from './staff-detail';
import { StaffForm } from './staff-form';
import { loadStaffRows, selectionAfterLoad, type StaffRow } from './staff-rows';
import './staff-page.css';

export const STAFF_PAGE_WIDTH = 760;
export const EMPTY_STAFF_TEXT = 'No staff yet \u2014 add your first one with \u201c+ Add staff\u201d.';

function introText(year: number): string {
  return (
    'Continuing Professional Education toward the GAGAS requirement \u2014 80 hours total and 24 government-specific ' +
    `hours per two-year period. The bars cover the two-year window ending with ${year}; the ring on each avatar ` +
    `shows progress toward 40 hours in ${year} alone.`
  );
}


/** Where a message shows: at the top for the page's own actions, in the panel for the selected person's. */
interface PageMessage {
  text: string;
  place: 'page' | 'panel';
}

// Affirmations' and statements' files too: a person's delete takes them and says how many.
const STAFF_FILES = ['cpe_event', 'independence_affirmation', 'engagement_staff'] as const;

export function StaffPage({ client, auditYear }: YearPageProps) {
  const files = useRecordAttachments(STAFF_FILES);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [form, setForm] = useState<OpenForm | null>(null);
  const [message, setMessage] = useState<PageMessage | null>(null);
  const [importResult, setImportResult] = useState<ImportResult | null>(null);
  const [importing, setImporting] = useState(false);
  // Counts the loads that landed: the separation field starts afresh from each.
  const [loadCount, setLoadCount] = useState(0);

  // A selection asked for by a write, kept until a load lands.
  const wantedSelection = useRef<{ id: string | null } | null>(null);
  const { data: rows, readFailed, reload: reloadRows } = usePageData(() => loadStaffRows(client), {
    empty: () => [],
    onLanded: (loaded) => {
      const wanted = wantedSelection.current;
      wantedSelection.current = null;
      setSelectedId((current) => selectionAfterLoad(loaded, wanted ? wanted.id : current));
      setLoadCount((count) => count + 1);
    },
  });

  /** Never rejects: a failed load shows the read-failure notice. */
  const reload = (select?: string | null) => {
    if (select !== undefined) wantedSelection.current = { id: select };
    return reloadRows();
  };

  const pageError = (text: string) => setMessage({ text, place: 'page' });
  const panelError = (text: string) => setMessage({ text, place: 'panel' });
  const clearMessage = () => setMessage(null);

  /** Closes the form only if it is still the one the save came from. */
  const closeForm = (opened: OpenForm | null) => setForm((current) => (current === opened ? null : current));

  const staffList: Staff[] = rows?.map((row) => row.staff) ?? [];
  const selected = rows?.find((row) => row.staff.id === selectedId);

  const selectPerson = (id: string) => {
    if (id !== selectedId) clearMessage();
    setSelectedId(id);
    setForm((current) => (panelForm(current) ? null : current));
  };

  const addStaff = async (opened: OpenForm, values: StaffFormValues) => {
    const created = await client.createStaff({
      displayName: values.name,
      email: values.email,
      roles: [values.role],
      cpeBasis: values.cpeBasis,
      gagasFrom: gagasFromDate(values.gagasFrom),
    });
    await reload(created.id);
    closeForm(opened);
  };

  const editProfile = async (opened: OpenForm | null, person: Staff, values: StaffFormValues) => {
    await client.updateStaff(person.id, {
      displayName: values.name,
      email: values.email,
      roles: [values.role],
      cpeBasis: values.cpeBasis,
      gagasFrom: gagasFromDate(values.gagasFrom),
    });
    closeForm(opened);
    await reload();
  };

  const saveCpe = async (opened: OpenForm | null, person: Staff, values: CpeFormValues, entry?: CpeEvent) => {
    const fields = {
      eventDate: parseDayText(values.date)!,
      topic: values.topic.trim(),
      hours: enteredHours(values.hours),
      category: values.category,
    };
    const provider = values.provider.trim();
    const notes = values.notes.trim();
    if (entry) {
      await client.updateCpeEvent(entry.id, { ...fields, provider: provider || null, notes: notes || null });
      closeForm(opened);
      await reload();
    } else {
      await client.createCpeEvent(person.id, {
        ...fields,
        ...(provider ? { provider } : {}),
        ...(notes ? { notes } : {}),
      });
      await reload();
      closeForm(opened);
    }
  };

  const deleteEntry = async (entry: CpeEvent) => {
    clearMessage();
    try {
      await client.deleteCpeEvent(entry.id);
    } catch (failure) {
      panelError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const saveExemption = async (opened: OpenForm | null, person: Staff, values: ExemptionFormValues) => {
    await client.createCpeExemption(person.id, {
      fromDate: parseDayText(values.from)!,
      toDate: parseDayText(values.to)!,
      reason: values.reason,
    });
    closeForm(opened);
    await reload();
  };

  const deleteExemption = async (exemption: CpeExemption) => {
    clearMessage();
    try {
      await client.deleteCpeExemption(exemption.id);
    } catch (failure) {
      panelError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const deletePerson = async (person: Staff) => {
    clearMessage();
    try {
      await client.deleteStaff(person.id);
    } catch (failure) {
      panelError(actionFailedText('Delete', failure));
      return;
    }
    setSelectedId(null);
    await reload(null);
  };

  const commitSeparation = async (person: Staff, text: string, incomplete: boolean) => {
    const check = checkSeparationDate(text, person.separationDate, incomplete);
    if (check.action === 'none') return;
    if (check.action === 'refuse') {
      panelError(check.error);
      return;
    }
    clearMessage();
    try {
      await client.updateStaff(person.id, { separationDate: check.date });
    } catch (failure) {
      panelError(actionFailedText('Save', failure));
      return;
    }
    await reload();
  };

  const runImport = async (file: File) => {
    clearMessage();
    setImportResult(null);
    setImporting(true);
    try {
      const text = await file.text();
      setImportResult(await importCpe(client, staffList, text));
    } catch (failure) {
      pageError(`Import failed: ${messageOf(failure)}`);
    }
    // Rows created before anything went wrong stay, so the page reloads whatever the outcome.
    await reload();
    setImporting(false);
  };

  const adding = form?.kind === 'add-staff';
  const actions = adding ? null : (
    <>
      <ImportButton importing={importing} hasStaff={staffList.length > 0} onFile={(file) => void runImport(file)} />
      <PrimaryButton onClick={() => setForm({ kind: 'add-staff' })}>+ Add staff</PrimaryButton>
    </>
  );
  const messageAt = (place: PageMessage['place']) => (message?.place === place ? message.text : null);

  return (
    <PageFrame
      maxWidth={STAFF_PAGE_WIDTH}
      className="staff-page"
      heading={pageTitle('staff')}
      actions={actions}
      intro={introText(auditYear)}
    >
      {readFailed && <ReadFailureNotice object="staff data" />}
      <ErrorLine className="staff-page-error" message={messageAt('page') ?? (selected ? null : messageAt('panel'))} />
      <ErrorLine className="staff-page-error" message={files.readFailure} />
      {importResult !== null && <ImportResultBox result={importResult} />}
      {adding && (
        <div className="staff-add-form">
          <StaffForm onCancel={() => closeForm(form)} onSave={(values) => addStaff(form, values)} />
        </div>
      )}
      {rows === null ? (
        <LoadingNotice />
      ) : rows.length === 0 ? (
        // Under a read failure the records are there but unread: "no staff yet" would be untrue.
        !readFailed && <p className="orv-empty">{EMPTY_STAFF_TEXT}</p>
      ) : (
        <>
          <ul className="staff-cards" aria-label="Staff">
            {rows.map((row) => (
              <li key={row.staff.id}>
                <StaffCard
                  row={row}
                  auditYear={auditYear}
                  today={new Date()}
                  selected={row.staff.id === selectedId}
                  onSelect={() => selectPerson(row.staff.id)}
                />
              </li>
            ))}
          </ul>
          {selected && (
            <StaffDetail
              row={selected}
              auditYear={auditYear}
              today={new Date()}
              loadCount={loadCount}
              error={messageAt('panel')}
              form={panelForm(form)}
              onOpenForm={setForm}
              onCloseForm={() => closeForm(form)}
              onSaveProfile={(values) => editProfile(form, selected.staff, values)}
              onSaveCpe={(values, entry) => saveCpe(form, selected.staff, values, entry)}
              onDeleteEntry={(entry) => void deleteEntry(entry)}
              filesOf={(entry) => files.files('cpe_event', entry.id)}
              attachmentCount={
                selected.entries.reduce((sum, entry) => sum + files.of('cpe_event', entry.id).length, 0) +
                selected.affirmationIds.reduce((sum, id) => sum + files.of('independence_affirmation', id).length, 0) +
                selected.statementIds.reduce((sum, id) => sum + files.of('engagement_staff', id).length, 0)
              }
              onDeletePerson={() => void deletePerson(selected.staff)}
              onSaveExemption={(values) => saveExemption(form, selected.staff, values)}
              onDeleteExemption={(exemption) => void deleteExemption(exemption)}
              onSeparationCommit={(text, incomplete) => void commitSeparation(selected.staff, text, incomplete)}
            />
          )}
        </>
      )}
    </PageFrame>
  );
}
