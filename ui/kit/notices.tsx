// What a page shows before and instead of its records, and the error line of
// a page, a card or a panel.
import { useEffect, useRef, type RefObject } from 'react';
import { ValidationError } from '../client/conventions/validation';
import { validationText } from '../client/rules/validation-text';
import './kit.css';

export function LoadingNotice() {
  return <p className="orv-loading">Loading…</p>;
}

/** The usual read-failure wording, naming what the page reads ("staff data", "findings data"…). */
export function readFailureText(object: string): string {
  return (
    `Couldn\u2019t read the ${object} \u2014 your records are intact. Close and reopen the app; ` +
    'if this persists, check that no backup or antivirus tool is holding the database file.'
  );
}

/** `text` is for the pages whose notice departs from the usual wording. */
export type ReadFailureNoticeProps = { object: string } | { text: string };

export function ReadFailureNotice(props: ReadFailureNoticeProps) {
  return (
    <p className="orv-read-failure" role="alert">
      {'text' in props ? props.text : readFailureText(props.object)}
    </p>
  );
}

/** A red line about the records themselves, such as a signed record changed after signing. */
export function WarningNotice({ text, className }: { text: string; className?: string }) {
  return (
    <p className={className ? `orv-read-failure ${className}` : 'orv-read-failure'} role="alert">
      {text}
    </p>
  );
}

/** The one human-readable line a failed operation carries; a refused record's in the words of its form. */
export function messageOf(failure: unknown): string {
  if (failure instanceof ValidationError) return validationText(failure);
  return failure instanceof Error ? failure.message : String(failure);
}

/** "Save failed: …" / "Delete failed: …" with the error's own message. */
export function actionFailedText(action: 'Save' | 'Delete', error: unknown): string {
  return `${action} failed: ${messageOf(error)}`;
}

export interface ErrorLineProps {
  /** Nothing is drawn while null. */
  message: string | null;
  className?: string;
}

/** Brings a new message into view: it may belong to a form or panel below the fold. */
export function useMessageInView(line: RefObject<HTMLElement | null>, message: string | null | undefined): void {
  useEffect(() => {
    if (message) line.current?.scrollIntoView?.({ block: 'nearest' });
  }, [line, message]);
}

/** A red 12-pixel line in the place the message is about, brought into view when it appears. */
export function ErrorLine({ message, className }: ErrorLineProps) {
  const line = useRef<HTMLParagraphElement>(null);
  useMessageInView(line, message);
  if (message === null) return null;
  return (
    <p ref={line} className={className ? `orv-error-line ${className}` : 'orv-error-line'} role="alert">
      {message}
    </p>
  );
}
