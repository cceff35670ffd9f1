// Calendar-day fields. The text is the day itself (YYYY-MM-DD) and a day is
// stored as UTC midnight of that day, so no time zone ever moves it.
import { useEffect, useRef, useState } from 'react';
import { parseDayText } from '../client/conventions/dates';
import { dateCharacters, readTypedDay, typedDayText, type TypedDay } from './typed-day';
import './kit.css';

export interface DateInputProps {
  /** YYYY-MM-DD, or empty. */
  value: string;
  /**
   * `incomplete` while the field holds part of a date (its text is then
   * empty). A whole date that names no day comes as YYYY-MM-DD text that
   * every date check refuses, so it is never taken for another day.
   */
  onChange: (text: string, incomplete: boolean) => void;
  /** When the field loses focus, with what it holds then. */
  onCommit?: (text: string, incomplete: boolean) => void;
  disabled?: boolean;
  className?: string;
  'aria-label'?: string;
  /** The id of a hint that explains the field, read with it. */
  'aria-describedby'?: string;
}

function reported(day: TypedDay): [string, boolean] {
  switch (day.kind) {
    case 'empty':
      return ['', false];
    case 'partial':
      return ['', true];
    case 'day':
    case 'impossible':
      return [day.text, false];
  }
}

/**
 * A text field for a day, typed as people write it: 2/28/2026, 02282026 or
 * 2026-02-28. Plain text behaves the same in every engine; a browser's own
 * date field does not (WebKitGTK's drops digits typed in one go).
 */
export function DateInput({ value, onChange, onCommit, disabled, className, ...rest }: DateInputProps) {
  const [typed, setTyped] = useState(() => typedDayText(value));
  // The value this field last reported; another value comes from outside
  // (a reset, a record loaded) and replaces what is typed.
  const reportedValue = useRef(value);
  useEffect(() => {
    if (value === reportedValue.current) return;
    reportedValue.current = value;
    setTyped(typedDayText(value));
  }, [value]);

  const classes = className ? `orv-date-input ${className}` : 'orv-date-input';
  return (
    <input
      type="text"
      inputMode="numeric"
      className={classes}
      value={typed}
      placeholder="MM/DD/YYYY"
      autoComplete="off"
      spellCheck={false}
      maxLength={12}
      disabled={disabled}
      aria-label={rest['aria-label']}
      aria-describedby={rest['aria-describedby']}
      // A day already there is replaced by typing, as in a date picker.
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => {
        const next = dateCharacters(event.currentTarget.value);
        setTyped(next);
        const [text, incomplete] = reported(readTypedDay(next));
        reportedValue.current = text;
        onChange(text, incomplete);
      }}
      onBlur={() => {
        const day = readTypedDay(typed);
        // A day that exists is shown one way however it was typed.
        if (day.kind === 'day') setTyped(typedDayText(day.text));
        const [text, incomplete] = reported(day);
        onCommit?.(text, incomplete);
      }}
    />
  );
}

export type DayCheck = { ok: true; date: Date } | { ok: false; reason: string };

/** A record form's required day: the date at UTC midnight, or why it is refused. */
export function requiredDay(text: string, incomplete = false): DayCheck {
  if (incomplete) return { ok: false, reason: 'the date is incomplete' };
  if (text.trim() === '') return { ok: false, reason: 'enter a date' };
  const date = parseDayText(text);
  if (!date) return { ok: false, reason: `${typedDayText(text)} is not a valid date` };
  return { ok: true, date };
}
