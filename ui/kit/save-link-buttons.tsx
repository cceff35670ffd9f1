import { useRef } from 'react';
import { PrimaryButton, TextLinkButton, useFormKeyboard } from './buttons';
import { useMessageInView } from './notices';
import './kit.css';
import './save-link-buttons.css';

export interface SaveLinkButtonsProps {
  saving: boolean;
  /** Shown above the buttons; the form keeps its input. */
  error?: string | null;
  onCancel: () => void;
  /** Without it the save button submits the surrounding form. */
  onSave?: () => void;
}

/** A short inline form's footer: the primary "Save" and a link-style "Cancel". */
export function SaveLinkButtons({ saving, error, onCancel, onSave }: SaveLinkButtonsProps) {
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
      <div className="orv-form-buttons orv-save-link-buttons">
        <PrimaryButton type={onSave ? 'button' : 'submit'} disabled={saving} onClick={onSave}>
          {saving ? 'Saving\u2026' : 'Save'}
        </PrimaryButton>
        <TextLinkButton disabled={saving} onClick={onCancel}>
          Cancel
        </TextLinkButton>
      </div>
    </div>
  );
}
