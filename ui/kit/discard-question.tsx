// Before a page holding unsaved typing is thrown away, one question in the
// page itself ("Discard the finding you were writing?"), the same in the
// desktop window and in a browser. The shell asks it; forms only say that
// they hold typing (useFormKeyboard does that for them).
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { PrimaryButton, SecondaryButton } from './buttons';
import { UnsavedTypingContext, discardQuestion, type UnsavedTyping } from './unsaved-typing';
import './kit.css';

/** Runs `proceed` at once when nothing typed would be lost, else after "Discard". */
export type AskBeforeDiscard = (proceed: () => void) => void;

const AskContext = createContext<AskBeforeDiscard>((proceed) => proceed());

/** For the shell: what it calls before it drops the page. */
export function useAskBeforeDiscard(): AskBeforeDiscard {
  return useContext(AskContext);
}

interface Question {
  kind: string;
  proceed: () => void;
  /** Where the focus was: it goes back there whichever the answer. */
  from: Element | null;
}

export function DiscardQuestionProvider({ children }: { children: ReactNode }) {
  // The forms holding typing, each with its record kind, in the order typed into.
  const typedForms = useRef(new Map<HTMLElement, string>());
  const [question, setQuestion] = useState<Question | null>(null);

  const registry = useMemo<UnsavedTyping>(
    () => ({
      typed(form, kind) {
        typedForms.current.delete(form);
        typedForms.current.set(form, kind);
      },
      forget(form) {
        typedForms.current.delete(form);
      },
    }),
    [],
  );

  const ask = useCallback<AskBeforeDiscard>((proceed) => {
    // A form gone without closing (its page redrawn) holds nothing any more.
    for (const form of typedForms.current.keys()) if (!form.isConnected) typedForms.current.delete(form);
    const kinds = [...typedForms.current.values()];
    if (kinds.length === 0) {
      proceed();
      return;
    }
    // The form typed into last is the one in mind.
    setQuestion({ kind: kinds[kinds.length - 1]!, proceed, from: document.activeElement });
  }, []);

  const answer = (discard: boolean) => {
    if (!question) return;
    setQuestion(null);
    if (question.from instanceof HTMLElement && question.from.isConnected) question.from.focus();
    if (discard) {
      typedForms.current.clear();
      question.proceed();
    }
  };

  return (
    <UnsavedTypingContext.Provider value={registry}>
      <AskContext.Provider value={ask}>
        {children}
        {question && <DiscardDialog kind={question.kind} onAnswer={answer} />}
      </AskContext.Provider>
    </UnsavedTypingContext.Provider>
  );
}

/**
 * A modal dialog: the rest of the window is out of reach while it shows; the
 * focus starts on "Keep writing", the answer that loses nothing, and Escape
 * answers the same.
 */
function DiscardDialog({ kind, onAnswer }: { kind: string; onAnswer: (discard: boolean) => void }) {
  const dialog = useRef<HTMLDialogElement>(null);
  // Closed before the answer is acted on: while it is modal, nothing behind it can take the focus back.
  const reply = (discard: boolean) => {
    if (dialog.current?.open) dialog.current.close();
    onAnswer(discard);
  };
  const latest = useRef(reply);
  latest.current = reply;

  useEffect(() => {
    const element = dialog.current;
    if (!element) return undefined;
    if (typeof element.showModal === 'function') element.showModal();
    else element.setAttribute('open', '');
    element.querySelector<HTMLElement>('[data-answer="keep"]')?.focus();
    // Escape cancels a modal dialog; the page, not the browser, then closes it.
    const onCancel = (event: Event) => {
      event.preventDefault();
      latest.current(false);
    };
    element.addEventListener('cancel', onCancel);
    return () => {
      element.removeEventListener('cancel', onCancel);
      if (element.open) element.close();
    };
  }, []);

  const questionText = discardQuestion(kind);
  return (
    <dialog
      ref={dialog}
      className="orv-dialog"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="orv-discard-question"
      onKeyDown={(event) => {
        // Where the dialog element does not cancel by itself.
        if (event.key === 'Escape') {
          event.preventDefault();
          reply(false);
        }
      }}
    >
      <p id="orv-discard-question" className="orv-dialog-question">
        {questionText}
      </p>
      <div className="orv-form-buttons">
        <SecondaryButton data-answer="discard" onClick={() => reply(true)}>Discard</SecondaryButton>
        <PrimaryButton data-answer="keep" onClick={() => reply(false)}>
          Keep writing
        </PrimaryButton>
      </div>
    </dialog>
  );
}
