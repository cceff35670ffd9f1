// Calendar-day fields. The text is the day itself (YYYY-MM-DD) and a day is
// stored as UTC midnight of that day, so no time zone ever moves it.
import { useState, type FocusEvent, type FormEvent } from 'react';
import { parseDayText } from '../client/conventions/dates';
import './kit.css';

export interface DateInputProps {
  /** YYYY-MM-DD, or empty. */
  value: string;
  /** `incomplete` while the picker holds a half-typed date (its text is then empty). */
  onChange: (text: string, incomplete: boolean) => void;
  /** When the field loses focus, with what it holds then. */
  onCommit?: (text: string, incomplete: boolean) => void;
  disabled?: boolean;
  className?: string;
  'aria-label'?: string;
}

/** A date picker that looks empty when it is empty and is never refilled by the browser after a reload. */
export function DateInput({ value, onChange, onCommit, disabled, className, ...rest }: DateInputProps) {
  const [incomplete, setIncomplete] = useState(false);
  const changed = (event: FormEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    setIncomplete(input.validity.badInput);
    onChange(input.value, input.validity.badInput);
  };
  // Typing part of a date fires no change (the value stays empty): the
  // half-typed state is read again after each key and when leaving the field.
  const recheck = (input: HTMLInputElement) => {
    if (input.validity.badInput === incomplete) return;
    setIncomplete(input.validity.badInput);
    onChange(input.value, input.validity.badInput);
  };
  const classes = className ? `orv-date-input ${className}` : 'orv-date-input';
  return (
    <input
      type="date"
      className={classes}
      value={value}
      // Browsers restore a field's last text on reload; the field shows what is stored.
      autoComplete="off"
      data-empty={value === '' && !incomplete ? '' : undefined}
      disabled={disabled}
      aria-label={rest['aria-label']}
      onChange={changed}
      onKeyUp={(event) => recheck(event.currentTarget)}
      onBlur={(event: FocusEvent<HTMLInputElement>) => {
        recheck(event.currentTarget);
        onCommit?.(event.currentTarget.value, event.currentTarget.validity.badInput);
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
  if (!date) return { ok: false, reason: `${text} is not a valid date` };
  return { ok: true, date };
}
