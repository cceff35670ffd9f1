import type { ImportResult } from '../csv/cpe-import';
import { downloadImportTemplate } from '../csv/exports';
import { TextLinkButton } from '../../kit/buttons';
import { importSummary } from './import-summary';

/** What the last import did, with the columns it reads and the template. */
export function ImportResultBox({ result }: { result: ImportResult }) {
  const summary = importSummary(result);
  return (
    <div className="orv-card staff-import-result" role="status" aria-label="Import result">
      <p className="staff-import-line">
        <strong className="staff-import-count">{summary.imported}</strong>
        {summary.skipped !== null && (
          <>
            {' '}
            <span className="staff-import-skipped">{summary.skipped}</span>
          </>
        )}
      </p>
      {summary.skippedLines.length > 0 && (
        <ul className="staff-import-skips">
          {summary.skippedLines.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      )}
      <p className="staff-import-columns">
        {summary.columns} <TextLinkButton onClick={downloadImportTemplate}>download the template</TextLinkButton>.
      </p>
    </div>
  );
}
