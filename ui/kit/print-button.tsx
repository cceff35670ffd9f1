// The one way a page prints: the web view's print command, after whatever
// must be checked first has been shown (a stored record hashed afresh).
import { useEffect, useState } from 'react';
import { PrimaryButton } from './buttons';
import { documentTitle, printDocument } from './print';

export const PRINT_LABEL = 'Print / Save as PDF';

/** A printed document's name: "Peer Review Packet" and "FY2024–FY2026". */
export interface PrintedDocument {
  title: string;
  period: string;
}

/**
 * While a printable document is shown, the page carries its title and period,
 * which the window's "Print to File" and a browser's "Save as PDF" offer as
 * the file's name. Set when it is shown rather than at the click: the window
 * learns a new title only some time after the page sets it.
 */
export function usePrintedTitle({ title, period }: PrintedDocument): void {
  useEffect(() => {
    const shown = document.title;
    document.title = documentTitle(title, period);
    return () => {
      document.title = shown;
    };
  }, [title, period]);
}

export interface PrintButtonProps {
  disabled?: boolean;
  /** Runs first; the page shows its outcome before the print dialog copies it. */
  beforePrint?: () => Promise<void>;
  /** The document's title and period, which name the file a print to PDF offers. */
  document: PrintedDocument;
}

export function PrintButton({ disabled = false, beforePrint, document: printed }: PrintButtonProps) {
  const [preparing, setPreparing] = useState(false);
  usePrintedTitle(printed);
  const print = async () => {
    if (preparing) return;
    setPreparing(true);
    try {
      await beforePrint?.();
    } finally {
      setPreparing(false);
    }
    printDocument(printed.title, printed.period);
  };
  return (
    <PrimaryButton disabled={disabled || preparing} onClick={() => void print()}>
      {PRINT_LABEL}
    </PrimaryButton>
  );
}
