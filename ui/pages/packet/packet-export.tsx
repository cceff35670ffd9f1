// "Export packet with attachments": every file the packet lists, written
// under its number and name into one folder with their digest list, and the
// packet itself as a PDF. The window prints the packet into the folder; where
// a browser shows the page (Edge, the preview), the print dialog opens for
// the user to save it there.
import { useState } from 'react';
import type { DataClient } from '../../client/data-client';
import { SUMS_FILE_NAME, type EvidenceExport } from '../../client/records/attachments';
import { SecondaryButton } from '../../kit/buttons';
import { downloadBlob } from '../../kit/download';
import { ErrorLine, messageOf } from '../../kit/notices';
import { documentTitle, printDocument } from '../../kit/print';
import { exportedFileName, type EvidenceRow } from './packet-rules';

export const EXPORT_LABEL = 'Export packet with attachments';

function filesText(count: number): string {
  return count === 1 ? '1 attached file' : `${count} attached files`;
}

export function exportProgressText(written: number, total: number): string {
  return written < total ? `Writing file ${written + 1} of ${total}\u2026` : 'Finishing the folder\u2026';
}

/** What the page says once the export is written. */
export function exportDoneText(done: EvidenceExport): string {
  const files = filesText(done.files.length);
  if (done.packetPdf !== null) {
    return `Exported to ${done.location}: the packet as \u201c${done.packetPdf}\u201d, ${files} and ${SUMS_FILE_NAME}.`;
  }
  if (done.download !== null) {
    return (
      `The ${files} and ${SUMS_FILE_NAME} are in \u201c${done.location}\u201d, saved with your downloads. ` +
      'Save the packet beside them: choose \u201cSave as PDF\u201d in the print dialog.'
    );
  }
  return (
    `The ${files} and ${SUMS_FILE_NAME} are in ${done.location}. ` +
    'Save the packet there too: choose \u201cSave as PDF\u201d in the print dialog and that folder.'
  );
}

export function exportFailedText(failure: unknown): string {
  return `The packet was not exported: ${messageOf(failure)}`;
}

export interface PacketExportProps {
  client: DataClient;
  rows: readonly EvidenceRow[];
  /** The packet's period text, which names the folder as it names the PDF. */
  period: string;
  disabled: boolean;
  /** Runs first, as before printing: the page shows its outcome in what is exported. */
  beforeExport: () => Promise<void>;
}

export function PacketExport({ client, rows, period, disabled, beforeExport }: PacketExportProps) {
  const [progress, setProgress] = useState<string | null>(null);
  const [done, setDone] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const exportPacket = async () => {
    if (progress !== null) return;
    setDone(null);
    setError(null);
    setProgress(exportProgressText(0, rows.length));
    let exported: EvidenceExport;
    try {
      await beforeExport();
      exported = await client.exportEvidence(
        documentTitle('Peer Review Packet', period),
        rows.map((row) => ({ id: row.id, name: exportedFileName(row) })),
        (written, total) => setProgress(exportProgressText(written, total)),
      );
    } catch (failure) {
      setError(exportFailedText(failure));
      return;
    } finally {
      setProgress(null);
    }
    if (exported.download) downloadBlob(exported.download.bytes, exported.download.fileName);
    setDone(exportDoneText(exported));
    // The packet still to be saved beside the files: the dialog it is saved from.
    if (exported.packetPdf === null) printDocument('Peer Review Packet', period);
  };

  return (
    <>
      <SecondaryButton disabled={disabled || progress !== null} onClick={() => void exportPacket()}>
        {EXPORT_LABEL}
      </SecondaryButton>
      {/* A line of their own under the controls' row. */}
      <p className="packet-export-status" role="status">
        {progress ?? done ?? ''}
      </p>
      <ErrorLine message={error} className="packet-export-error" />
    </>
  );
}
