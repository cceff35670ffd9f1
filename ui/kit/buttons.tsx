import type { ButtonHTMLAttributes, ReactNode } from 'react';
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
  return (
    <div className="orv-form-footer">
      {error ? (
        <p className="orv-form-error" role="alert">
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
