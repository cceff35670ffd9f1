// The Staff & CPE page: its state, the full reload after every write, and
// which person is selected.
import { useCallback, useEffect, useRef, useState } from 'react';
import { parseDayText } from '../../client/conventions/dates';
import type { CpeEvent, Staff } from '../../client/records/staff';
import { PrimaryButton } from '../../shell/buttons';
import { LoadingNotice, ReadFailureNotice, actionFailedText } from '../../shell/notices';
import type { YearPageProps } from '../../shell/page-props';
import { pageTitle } from '../../shell/pages';
import { importCpe, type ImportResult } from '../csv/cpe-import';
import { checkSeparationDate, enteredHours, type CpeFormValues, type StaffFormValues } from './form-checks';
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

const messageOf = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));

export function StaffPage({ client, auditYear }: YearPageProps) {
  /** Null until the first load ends. */
  const [rows, setRows] = useState<StaffRow[] | null>(null);
  const [readFailed, setReadFailed] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [form, setForm] = useState<OpenForm | null>(null);
  const [pageError, setPageError] = useState<string | null>(null);
  const [importResult, setImportResult] = useState<ImportResult | null>(null);
  const [importing, setImporting] = useState(false);

  // Only the latest load may land: an older one finishing late would bring back stale rows.
  const latestLoad = useRef(0);
  // A selection asked for by a write, kept until a load lands.
  const wantedSelection = useRef<{ id: string | null } | null>(null);

  /** Never rejects: a failed load shows the read-failure notice. */
  const reload = useCallback(
    async (select?: string | null) => {
      if (select !== undefined) wantedSelection.current = { id: select };
      const ticket = ++latestLoad.current;
      try {
        const loaded = await loadStaffRows(client);
        if (ticket !== latestLoad.current) return;
        const wanted = wantedSelection.current;
        wantedSelection.current = null;
        setRows(loaded);
        setReadFailed(false);
        setSelectedId((current) => selectionAfterLoad(loaded, wanted ? wanted.id : current));
      } catch {
        if (ticket !== latestLoad.current) return;
        setRows([]);
        setReadFailed(true);
      }
    },
    [client],
  );

  useEffect(() => {
    void reload();
    // Loads still running when the page is left are dropped.
    return () => {
      latestLoad.current += 1;
    };
  }, [reload]);

  /** Closes the form only if it is still the one the save came from. */
  const closeForm = (opened: OpenForm | null) => setForm((current) => (current === opened ? null : current));

  const staffList: Staff[] = rows?.map((row) => row.staff) ?? [];
  const selected = rows?.find((row) => row.staff.id === selectedId);

  const selectPerson = (id: string) => {
    setSelectedId(id);
    setForm((current) => (panelForm(current) ? null : current));
  };

  const addStaff = async (opened: OpenForm, values: StaffFormValues) => {
    const created = await client.createStaff({ displayName: values.name, email: values.email, roles: [values.role] });
    await reload(created.id);
    closeForm(opened);
  };

  const editProfile = async (opened: OpenForm | null, person: Staff, values: StaffFormValues) => {
    await client.updateStaff(person.id, { displayName: values.name, email: values.email, roles: [values.role] });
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
    setPageError(null);
    try {
      await client.deleteCpeEvent(entry.id);
    } catch (failure) {
      setPageError(actionFailedText('Delete', failure));
      return;
    }
    await reload();
  };

  const deletePerson = async (person: Staff) => {
    setPageError(null);
    try {
      await client.deleteStaff(person.id);
    } catch (failure) {
      setPageError(actionFailedText('Delete', failure));
      return;
    }
    setSelectedId(null);
    await reload(null);
  };

  const commitSeparation = async (person: Staff, text: string, incomplete: boolean) => {
    const check = checkSeparationDate(text, person.separationDate, incomplete);
    if (check.action === 'none') return;
    if (check.action === 'refuse') {
      setPageError(check.error);
      return;
    }
    setPageError(null);
    try {
      await client.updateStaff(person.id, { separationDate: check.date });
    } catch (failure) {
      setPageError(actionFailedText('Save', failure));
      return;
    }
    await reload();
  };

  const runImport = async (file: File) => {
    setPageError(null);
    setImportResult(null);
    setImporting(true);
    try {
      const text = await file.text();
      setImportResult(await importCpe(client, staffList, text));
    } catch (failure) {
      setPageError(`Import failed: ${messageOf(failure)}`);
    }
    // Rows created before anything went wrong stay, so the page reloads whatever the outcome.
    await reload();
    setImporting(false);
  };

  const adding = form?.kind === 'add-staff';

  return (
    <div className="orv-page staff-page" style={{ maxWidth: STAFF_PAGE_WIDTH }}>
      <div className="staff-heading-row">
        <h1 className="orv-page-heading">{pageTitle('staff')}</h1>
        {!adding && (
          <div className="staff-heading-actions">
            <ImportButton importing={importing} hasStaff={staffList.length > 0} onFile={(file) => void runImport(file)} />
            <PrimaryButton onClick={() => setForm({ kind: 'add-staff' })}>+ Add staff</PrimaryButton>
          </div>
        )}
      </div>
      <p className="orv-page-intro">{introText(auditYear)}</p>
      {readFailed && <ReadFailureNotice object="staff data" />}
      {pageError !== null && (
        <p className="staff-page-error" role="alert">
          {pageError}
        </p>
      )}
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
        !readFailed && <p className="staff-empty">{EMPTY_STAFF_TEXT}</p>
      ) : (
        <>
          <ul className="staff-cards" aria-label="Staff">
            {rows.map((row) => (
              <li key={row.staff.id}>
                <StaffCard
                  row={row}
                  auditYear={auditYear}
                  selected={row.staff.id === selectedId}
                  onSelect={() => selectPerson(row.staff.id)}
                />
              </li>
            ))}
          </ul>
          {selected && (
            <StaffDetail
              row={selected}
              form={panelForm(form)}
              onOpenForm={setForm}
              onCloseForm={() => closeForm(form)}
              onSaveProfile={(values) => editProfile(form, selected.staff, values)}
              onSaveCpe={(values, entry) => saveCpe(form, selected.staff, values, entry)}
              onDeleteEntry={(entry) => void deleteEntry(entry)}
              onDeletePerson={() => void deletePerson(selected.staff)}
              onSeparationCommit={(text, incomplete) => void commitSeparation(selected.staff, text, incomplete)}
            />
          )}
        </>
      )}
    </div>
  );
}
