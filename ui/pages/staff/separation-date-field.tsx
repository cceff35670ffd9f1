import { separationText } from './form-checks';

export interface SeparationDateFieldProps {
  stored: Date | null;
  /** Called when the field loses focus; `incomplete` when the picker holds a half-typed date. */
  onCommit: (text: string, incomplete: boolean) => void;
}

/** The caption, the date field and the status word; the field commits when it loses focus. */
export function SeparationDateField({ stored, onCommit }: SeparationDateFieldProps) {
  const storedText = separationText(stored);
  return (
    <div className="staff-separation">
      <label className="staff-separation-field">
        <span className="orv-field-label">Separation date</span>
        <input
          // A new stored value starts the field afresh; a refused text stays in it.
          key={storedText}
          type="date"
          className="staff-separation-input"
          defaultValue={storedText}
          onBlur={(event) => onCommit(event.currentTarget.value, event.currentTarget.validity.badInput)}
        />
      </label>
      {stored ? (
        <span className="staff-status staff-status-separated">Separated</span>
      ) : (
        <span className="staff-status staff-status-active">Active</span>
      )}
    </div>
  );
}
