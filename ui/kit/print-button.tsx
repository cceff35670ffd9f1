// The one way a page prints: the web view's print command, after whatever
// must be checked first has been shown (a stored record hashed afresh).
import { useState } from 'react';
import { PrimaryButton } from './buttons';

export const PRINT_LABEL = 'Print / Save as PDF';

export interface PrintButtonProps {
  disabled?: boolean;
  /** Runs first; the page shows its outcome before the print dialog copies it. */
  beforePrint?: () => Promise<void>;
}

export function PrintButton({ disabled = false, beforePrint }: PrintButtonProps) {
  const [preparing, setPreparing] = useState(false);
  const print = async () => {
    if (preparing) return;
    setPreparing(true);
    try {
      await beforePrint?.();
    } finally {
      setPreparing(false);
    }
    window.print();
  };
  return (
    <PrimaryButton disabled={disabled || preparing} onClick={() => void print()}>
      {PRINT_LABEL}
    </PrimaryButton>
  );
}
