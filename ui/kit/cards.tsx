import type { FormEvent, ReactNode } from 'react';
import './kit.css';

export interface CardProps {
  children: ReactNode;
  className?: string;
  /** Names the card for assistive technology and tests. */
  label?: string;
}

export function Card({ children, className, label }: CardProps) {
  return (
    <section className={className ? `orv-card ${className}` : 'orv-card'} aria-label={label}>
      {children}
    </section>
  );
}

/** A card's top row: what it is on the left, its tools (pills, buttons, links) on the right. */
export function CardHead({ children, tools }: { children: ReactNode; tools?: ReactNode }) {
  return (
    <div className="orv-card-head">
      <div>{children}</div>
      {tools ? <div className="orv-card-tools">{tools}</div> : null}
    </div>
  );
}

export interface FormCardProps {
  /** Names the form: "New staff member", "Edit finding"… */
  caption: string;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
  children: ReactNode;
}

/** An inline create/edit form: a dashed card with a small caption. */
export function FormCard({ caption, onSubmit, children }: FormCardProps) {
  return (
    <form
      className="orv-card orv-form-card"
      aria-label={caption}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit?.(event);
      }}
    >
      <div className="orv-form-caption">{caption}</div>
      {children}
    </form>
  );
}

export interface FieldProps {
  label: string;
  children: ReactNode;
  className?: string;
  /** The check's message about this field, shown under it. */
  message?: string | null;
}

/** A label above its input; optional fields say so in the label. */
export function Field({ label, children, className, message }: FieldProps) {
  return (
    <label className={className ? `orv-field ${className}` : 'orv-field'}>
      <span className="orv-field-label">{label}</span>
      {children}
      {message ? (
        <span className="orv-field-message" role="alert">
          {message}
        </span>
      ) : null}
    </label>
  );
}
