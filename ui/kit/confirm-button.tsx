import { useEffect, useRef, useState, type CSSProperties } from 'react';
import './kit.css';

/** How long an armed button waits for its second click. */
export const CONFIRM_WINDOW_MS = 4000;

export interface ConfirmButtonProps {
  label: string;
  confirmLabel: string;
  onConfirm: () => void;
  disabled?: boolean;
  /** For dense rows: a smaller padding and font. */
  style?: CSSProperties;
  /** What it does, for screen readers, when `label` is a symbol such as ✕: "Delete finding". */
  name?: string;
}

/**
 * Two-step destructive action: the first click arms, a second within four
 * seconds runs it once; Escape disarms. The arming is announced.
 */
export function ConfirmButton({ label, confirmLabel, onConfirm, disabled = false, style, name }: ConfirmButtonProps) {
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const stopTimer = () => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  };

  // Leaving the page must not leave a timer behind.
  useEffect(() => stopTimer, []);

  const disarm = () => {
    stopTimer();
    setArmed(false);
  };

  const onClick = () => {
    if (disabled) return;
    stopTimer();
    if (!armed) {
      setArmed(true);
      // A fresh window for every arming: an earlier arming's timer must not cut this one short.
      timer.current = setTimeout(() => {
        timer.current = undefined;
        setArmed(false);
      }, CONFIRM_WINDOW_MS);
      return;
    }
    setArmed(false);
    onConfirm();
  };

  return (
    <>
      <button
        type="button"
        className={armed ? 'orv-confirm orv-confirm-armed' : 'orv-confirm'}
        disabled={disabled}
        style={style}
        aria-label={armed ? undefined : name}
        onClick={onClick}
        onKeyDown={(event) => {
          // Escape takes the arming back, and goes no further (an open form stays open).
          if (event.key === 'Escape' && armed) {
            event.stopPropagation();
            disarm();
          }
        }}
      >
        {armed ? confirmLabel : label}
      </button>
      {/* Always there, so that a screen reader reads the arming when it comes. */}
      <span className="orv-visually-hidden" aria-live="polite">
        {armed ? `${confirmLabel} Press again to confirm, or Escape to keep it.` : ''}
      </span>
    </>
  );
}
