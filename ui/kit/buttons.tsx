import { useContext, useEffect, useRef, type ButtonHTMLAttributes, type ReactNode, type RefObject } from 'react';
import { useMessageInView } from './notices';
import { UnsavedTypingContext, formRecordKind, isTypedInput } from './unsaved-typing';
import './kit.css';

type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'className'> & { children: ReactNode };

function styled(className: string) {
  return function StyledButton({ type = 'button', ...rest }: ButtonProps) {
    return <button type={type} className={className} {...rest} />;
  };
}

export const PrimaryButton = styled('orv-button orv-button-primary');
export const SecondaryButton = styled('orv-button orv-button-secondary');
/** Row actions such as "Edit". */
export const SmallButton = styled('orv-button orv-button-secondary orv-button-small');
/** An underlined action without a frame. */
export const TextLinkButton = styled('orv-text-link');
/** "+ Record", "+ Start assessment": fills in something still missing. */
export const DashedButton = styled('orv-button-dashed');

export interface FormButtonsProps {
  saving: boolean;
  /** Validation or save error, shown above the buttons; the form keeps its input. */
  error?: string | null;
  onCancel: () => void;
  saveLabel: string;
  /** Without it the save button submits the surrounding form. */
  onSave?: () => void;
}

export function FormButtons({ saving, error, onCancel, saveLabel, onSave }: FormButtonsProps) {
  const footer = useRef<HTMLDivElement>(null);
  const errorLine = useRef<HTMLParagraphElement>(null);
  useFormKeyboard(footer, onCancel, saving);
  useMessageInView(errorLine, error);
  return (
    <div className="orv-form-footer" ref={footer}>
      {error ? (
        <p className="orv-form-error" role="alert" ref={errorLine}>
          {error}
        </p>
      ) : null}
      <div className="orv-form-buttons">
        <SecondaryButton disabled={saving} onClick={onCancel}>
          Cancel
        </SecondaryButton>
        <PrimaryButton type={onSave ? 'button' : 'submit'} disabled={saving} onClick={onSave}>
          {saving ? 'Saving\u2026' : saveLabel}
        </PrimaryButton>
      </div>
    </div>
  );
}

const FIRST_FIELD = 'input:not([type="hidden"]):not([disabled]), select:not([disabled]), textarea:not([disabled])';

/**
 * The last button pressed on a page (by mouse or keyboard: both click): its
 * text, the list item it sits in, and its rank among the page's buttons of
 * that text, so that a card drawn anew after its form closes gets the focus
 * back, not the first card with an "Edit".
 */
interface PressedButton {
  button: HTMLElement;
  text: string;
  at: number;
  itemKey: string | undefined;
  rank: number;
}

let lastPressed: PressedButton | null = null;

const buttonsReading = (root: ParentNode, text: string) =>
  Array.from(root.querySelectorAll<HTMLElement>('button')).filter((button) => button.textContent === text);

if (typeof document !== 'undefined') {
  document.addEventListener(
    'click',
    (event) => {
      const button = event.target instanceof Element ? event.target.closest<HTMLElement>('main button') : null;
      if (!button) return;
      const text = button.textContent ?? '';
      const main = button.closest('main') ?? document;
      const itemKey = button.closest<HTMLElement>('[data-key]')?.dataset.key;
      lastPressed = { button, text, at: performance.now(), itemKey, rank: buttonsReading(main, text).indexOf(button) };
    },
    true,
  );
}

/** The opener, or the button drawn in its place: in the same list item, else of the same rank. */
function openerAgain(opener: PressedButton): HTMLElement | undefined {
  if (opener.button.isConnected) return opener.button;
  if (opener.itemKey !== undefined) {
    const item = document.querySelector(`main [data-key="${CSS.escape(opener.itemKey)}"]`);
    const inItem = item ? buttonsReading(item, opener.text)[0] : undefined;
    if (inItem) return inItem;
  }
  const same = buttonsReading(document.querySelector('main') ?? document, opener.text);
  return same[opener.rank] ?? same[0];
}

/** The button that opened a form mounting now: pressed just before, outside the form. */
function openerOf(form: HTMLElement): PressedButton | null {
  if (!lastPressed || performance.now() - lastPressed.at > 1000 || form.contains(lastPressed.button)) return null;
  return lastPressed;
}

/**
 * A form opened by a button on the page comes into view and takes the focus
 * (its first field) and gives it back to that button when it
 * closes; Escape closes it as Cancel does. FormButtons and SaveLinkButtons
 * bring it along; a form with buttons of its own calls it with a ref to an
 * element inside the form. A page often hides the button while its form is
 * open and draws it again afterwards: the focus then goes to the button
 * drawn in its place.
 */
export function useFormKeyboard(inside: RefObject<HTMLElement | null>, onCancel: () => void, saving: boolean): void {
  const latest = useRef({ onCancel, saving });
  latest.current = { onCancel, saving };
  const unsaved = useContext(UnsavedTypingContext);
  useEffect(() => {
    const form = inside.current?.closest('form') ?? inside.current?.parentElement;
    if (!form) return undefined;
    const opener = openerOf(form);
    if (opener) {
      // The whole form comes into view, not only its first field: it may open below the fold.
      form.scrollIntoView?.({ block: 'nearest' });
      form.querySelector<HTMLElement>(FIRST_FIELD)?.focus({ preventScroll: true });
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || latest.current.saving) return;
      event.preventDefault();
      latest.current.onCancel();
    };
    // Typed text makes the form one the shell asks about before dropping it.
    const onInput = (event: Event) => {
      if (isTypedInput(event.target)) unsaved?.typed(form, formRecordKind(form));
    };
    form.addEventListener('keydown', onKey);
    form.addEventListener('input', onInput);
    return () => {
      form.removeEventListener('keydown', onKey);
      form.removeEventListener('input', onInput);
      unsaved?.forget(form);
      const now = document.activeElement;
      const focusLeftWithTheForm = now === null || now === document.body || form.contains(now);
      if (!opener || !focusLeftWithTheForm) return;
      // After the page has drawn itself without the form, unless something
      // (a card just added) has taken the focus meanwhile.
      requestAnimationFrame(() => {
        const taken = document.activeElement;
        if (taken !== null && taken !== document.body && taken.isConnected && !form.contains(taken)) return;
        openerAgain(opener)?.focus();
      });
    };
  }, [inside, unsaved]);
}
