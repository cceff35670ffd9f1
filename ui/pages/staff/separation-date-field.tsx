import { useEffect, useState } from 'react';
import { DateInput } from '../../kit/date-input';
import { separationText } from './form-checks';

export interface SeparationDateFieldProps {
  stored: Date | null;
  /** A new count means a load landed: the field then shows what is stored. */
  loadCount: number;
  /** Called when the field loses focus; `incomplete` when the picker holds a half-typed date. */
  onCommit: (text: string, incomplete: boolean) => void;
}

/** The caption, the date field and the status word; the field commits when it loses focus. */
export function SeparationDateField({ stored, loadCount, onCommit }: SeparationDateFieldProps) {
  const storedText = separationText(stored);
  // A refused text stays in the field until the next load.
  const [text, setText] = useState(storedText);
  useEffect(() => setText(storedText), [storedText, loadCount]);
  return (
    <div className="staff-separation">
      <label className="staff-separation-field">
        <span className="orv-field-label">Separation date</span>
        <DateInput value={text} onChange={(value) => setText(value)} onCommit={onCommit} />
      </label>
      {stored ? (
        <span className="staff-status staff-status-separated">Separated</span>
      ) : (
        <span className="staff-status staff-status-active">Active</span>
      )}
    </div>
  );
}
