// Which open forms hold typing not yet saved, so that the shell can ask
// before it throws a page away. Forms take part through useFormKeyboard (every
// form of the kit's pattern calls it); the shell asks through the registry.
import { createContext } from 'react';

export interface UnsavedTyping {
  /** Typing reached `form`; `kind` names its record ("finding", "CPE entry"). */
  typed(form: HTMLElement, kind: string): void;
  /** The form closed, or saved what it held. */
  forget(form: HTMLElement): void;
}

/** Without a provider (a form drawn alone) typing is simply not tracked. */
export const UnsavedTypingContext = createContext<UnsavedTyping | null>(null);

/** The question asked before the typing of a form of this record kind is dropped. */
export function discardQuestion(kind: string): string {
  return `Discard the ${kind} you were writing?`;
}

const LEADING_VERB = /^(?:new|edit|editing|record|add|logging)\s+(?:(?:an?|the)\s+)?/i;

/**
 * The record a form is about, read from its caption: "New finding",
 * "Edit finding F-001" and "Record an inspection" name a finding and an
 * inspection. A form whose caption says it otherwise names its record in a
 * `data-record` attribute.
 */
export function recordKindOf(caption: string): string {
  let kind = caption.trim().replace(LEADING_VERB, '');
  kind = kind.replace(/^\d{4}\s+/, '');
  kind = kind.replace(/\s+(?:of|for)\s.*$/, '');
  // The short id an edit form's caption ends with.
  kind = kind.replace(/\s+\S*\d\S*$/, '');
  if (kind === '') return 'entry';
  const [first = ''] = kind.split(' ');
  // "CPE exemption" keeps its capitals; "Finding" reads "finding" inside a sentence.
  return first === first.toUpperCase() ? kind : kind.charAt(0).toLowerCase() + kind.slice(1);
}

/** The record kind of a form element: its own `data-record`, else what its caption names. */
export function formRecordKind(form: HTMLElement): string {
  return form.dataset.record ?? recordKindOf(form.getAttribute('aria-label') ?? '');
}

const NOT_TYPED = new Set(['checkbox', 'radio', 'file', 'range', 'color', 'button', 'submit', 'reset', 'hidden', 'image']);

/** Typing, as against a choice from a list or a tick: only typed text is worth a question. */
export function isTypedInput(target: EventTarget | null): boolean {
  if (typeof HTMLElement === 'undefined' || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return !NOT_TYPED.has(target.type);
  return target.isContentEditable;
}
