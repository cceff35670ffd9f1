import type { CpeCategory } from '../../client/conventions/value-sets';
import type { CpeEvent } from '../../client/records/staff';
import { RecordAttachments, deleteConfirmText, type RecordFiles } from '../../kit/attachments';
import { SmallButton } from '../../kit/buttons';
import { ConfirmButton } from '../../kit/confirm-button';
import { hoursOneDecimal } from '../../client/conventions/figures';
import { entryDateText } from './display';

export interface CpeTableProps {
  /** Newest first, as loaded. */
  entries: readonly CpeEvent[];
  onEdit: (entry: CpeEvent) => void;
  onDelete: (entry: CpeEvent) => void;
  /** Each entry's files (its certificate), from the page's one read. */
  filesOf: (entry: CpeEvent) => RecordFiles;
}

const pillClass: Record<CpeCategory, string> = {
  Government: 'staff-pill-government',
  General: 'staff-pill-general',
  Other: 'staff-pill-other',
};

const DENSE = { padding: '3px 8px', fontSize: 11 };

export function CpeTable({ entries, onEdit, onDelete, filesOf }: CpeTableProps) {
  if (entries.length === 0) return <p className="staff-no-entries">No CPE recorded yet.</p>;
  return (
    <table className="staff-cpe-table">
      <thead>
        <tr>
          <th scope="col">Date</th>
          <th scope="col">Topic</th>
          <th scope="col" className="staff-cpe-hours">
            Hours
          </th>
          <th scope="col">Category</th>
          <th scope="col">
            <span className="orv-visually-hidden">Actions</span>
          </th>
        </tr>
      </thead>
      {/* One group per entry: its row, then its files across the whole width, both one place to drop a file. */}
      {entries.map((entry) => {
        const files = filesOf(entry);
        const name = `CPE entry ${entry.topic}, ${entryDateText(entry.eventDate)}`;
        return (
          <tbody key={entry.id} className="staff-cpe-group" data-attach-drop="">
            <tr className="staff-cpe-entry">
              <td className="staff-cpe-date">{entryDateText(entry.eventDate)}</td>
              <td>
                {entry.topic}
                {entry.provider ? <span className="orv-text-muted">{` \u00b7 ${entry.provider}`}</span> : null}
              </td>
              <td className="staff-cpe-hours">{hoursOneDecimal(entry.minutes)}</td>
              <td>
                <span className={`orv-badge ${pillClass[entry.category]}`}>{entry.category}</span>
              </td>
              <td className="staff-cpe-actions">
                <SmallButton onClick={() => onEdit(entry)}>Edit</SmallButton>
                <ConfirmButton
                  label={'\u2715'}
                  name="Delete entry"
                  confirmLabel={deleteConfirmText('Delete?', files.attachments.length)}
                  onConfirm={() => onDelete(entry)}
                  style={DENSE}
                />
              </td>
            </tr>
            <tr className="staff-cpe-files">
              <td colSpan={5}>
                <RecordAttachments table="cpe_event" recordId={entry.id} recordName={name} {...files} />
              </td>
            </tr>
          </tbody>
        );
      })}
    </table>
  );
}
