import { useRef } from 'react';
import { SecondaryButton } from '../../kit/buttons';

export interface ImportButtonProps {
  importing: boolean;
  /** With no staff there is nobody to match rows to. */
  hasStaff: boolean;
  onFile: (file: File) => void;
}

const NO_STAFF_TIP = 'Add your staff first \u2014 import matches rows to existing people.';
const TIP = 'Backfill CPE history from a spreadsheet (CSV)';

/** "Import CPE (CSV)": a file chooser for .csv files; choosing one starts the import. */
export function ImportButton({ importing, hasStaff, onFile }: ImportButtonProps) {
  const chooser = useRef<HTMLInputElement>(null);
  return (
    <>
      <input
        ref={chooser}
        type="file"
        accept=".csv,text/csv"
        hidden
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          // Cleared at once, so choosing the same file again is a fresh choice.
          event.currentTarget.value = '';
          if (file) onFile(file);
        }}
      />
      <SecondaryButton
        disabled={importing || !hasStaff}
        title={hasStaff ? TIP : NO_STAFF_TIP}
        style={hasStaff ? undefined : { opacity: 0.5 }}
        onClick={() => chooser.current?.click()}
      >
        {importing ? 'Importing\u2026' : 'Import CPE (CSV)'}
      </SecondaryButton>
    </>
  );
}
