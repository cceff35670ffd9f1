// The one way a page prints: the web view's print command, after whatever
// must be checked first has been shown (a stored record hashed afresh).
import { useState } from 'react';
import { PrimaryButton } from './buttons';
import { printDocument } from './print';

export const PRINT_LABEL = 'Print / Save as PDF';

export interface PrintButtonProps {
  disabled?: boolean;
  /** Runs first; the page shows its outcome before the print dialog copies it. */
  beforePrint?: () => Promise<void>;
  /** The document's title and period, which name the file a print to PDF offers. */
  document?: { title: string; period: string };
}

export function PrintButton({ disabled = false, beforePrint, document: printed }: PrintButtonProps) {
  const [preparing, setPreparing] = useState(false);
  const print = async () => {
    if (preparing) return;
    setPreparing(true);
    try {
      await beforePrint?.();
    } finally {
      setPreparing(false);
    }
    if (printed) printDocument(printed.title, printed.period);
    else window.print();
  };
  return (
    <PrimaryButton disabled={disabled || preparing} onClick={() => void print()}>
      {PRINT_LABEL}
    </PrimaryButton>
  );
}
