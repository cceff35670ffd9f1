// The peer-review packet: one printable evidence pack, scoped by its own
// period field. Reads only; the data is loaded once and re-filtered as the
// period is typed.
import { useEffect, useMemo, useState } from 'react';
import { todayDate } from '../../client/conventions/dates';
import { groupedDigest } from '../../client/evidence/digest-text';
import { evidenceDigest } from '../../client/evidence/evidence-digest';
import type { QualityEvaluation } from '../../client/records/monitoring';
import { RECORD_CHANGED_LINE, changedSignedEvaluations } from '../../client/rules/signed-report';
import { useFreshCheck } from '../../kit/fresh-check';
import { LoadingNotice, ReadFailureNotice, WarningNotice, messageOf } from '../../kit/notices';
import { usePageData } from '../../kit/page-data';
import { PageFrame } from '../../kit/page-frame';
import type { ClientPageProps } from '../../shell/page-props';
import { PacketDocument } from './packet-document';
import { loadPacket } from './packet-data';
import { PrintButton } from '../../kit/print-button';
import { PacketExport } from './packet-export';
import {
  PACKET_DIGEST_LABEL,
  PACKET_DIGEST_PENDING,
  changedEvaluationsWarning,
  evaluationInPeriod,
  packetContent,
  packetDigestFailedText,
} from './packet-digest';
import { buildPacket, defaultPeriodText, emptyPacketData, preparationDate, type PacketData } from './packet-rules';
import './packet-page.css';

export const PACKET_READ_FAILURE =
  'Couldn\u2019t read the packet data \u2014 your records are intact, and this must not be printed as evidence. ' +
  'Close and reopen the app; if this persists, check that no backup or antivirus tool is holding the database file.';

export function PacketPage({ client }: ClientPageProps) {
  const { data, readFailed } = usePageData(() => loadPacket(client), { empty: emptyPacketData });
  const [periodText, setPeriodText] = useState(() => defaultPeriodText());
  const packet = useMemo(
    () => (data ? buildPacket(data, periodText, new Date(), todayDate()) : null),
    [data, periodText],
  );
  const digestLine = usePacketDigestLine(data, periodText);
  // Signed evaluations hashed afresh when the page opens and before printing:
  // one of the period changed after signing voids the packet's own digest line.
  const signedCheck = useFreshCheck(() => changedSignedEvaluations(client), [] as QualityEvaluation[], 'packet');
  const changed = signedCheck.value.filter((evaluation) => evaluationInPeriod(evaluation, periodText));

  return (
    <PageFrame
      maxWidth={900}
      className="packet-page"
      heading="Peer Review Packet"
      intro={
        <>
          A single evidence pack for a Yellow Book peer review. Use Print to save it as a PDF.{' '}
          <em>Scoped by the “Period covered” field — not by the header audit year.</em>
        </>
      }
      actions={
        <div className="packet-controls orv-screen-only">
          <label className="packet-period-field">
            <span>Period covered</span>
            <input
              type="text"
              value={periodText}
              placeholder="e.g., FY2024–FY2026"
              onChange={(event) => setPeriodText(event.target.value)}
            />
          </label>
          {/* An empty packet from a failed read must not go out as evidence. */}
          {/* Nor one whose digest line is still being worked out. */}
          <PrintButton
            disabled={!data || readFailed || digestLine === PACKET_DIGEST_PENDING}
            beforePrint={signedCheck.recheck}
            document={{ title: 'Peer Review Packet', period: periodText }}
          />
          <PacketExport
            client={client}
            rows={packet?.evidence ?? []}
            period={periodText}
            disabled={!data || !packet || readFailed || digestLine === PACKET_DIGEST_PENDING}
            beforeExport={signedCheck.recheck}
          />
        </div>
      }
    >
      {readFailed && (
        <div className="orv-screen-only packet-warning">
          <ReadFailureNotice text={PACKET_READ_FAILURE} />
        </div>
      )}
      {changed.length > 0 && (
        <div className="orv-screen-only packet-warning">
          <WarningNotice text={changedEvaluationsWarning(changed.map((evaluation) => evaluation.periodLabel))} />
        </div>
      )}
      {!data || !packet ? (
        <LoadingNotice />
      ) : (
        <PacketDocument
          packet={packet}
          settings={data.settings}
          periodText={periodText}
          preparedOn={preparationDate()}
          digestLine={readFailed ? null : changed.length > 0 ? RECORD_CHANGED_LINE : digestLine}
        />
      )}
    </PageFrame>
  );
}

/** The header's digest line for the packet as it is for this period text; worked out again on every change. */
function usePacketDigestLine(data: PacketData | null, periodText: string): string {
  const [line, setLine] = useState(PACKET_DIGEST_PENDING);
  useEffect(() => {
    if (!data) return;
    let current = true;
    setLine(PACKET_DIGEST_PENDING);
    evidenceDigest(packetContent(data, periodText, new Date(), todayDate())).then(
      (digest) => current && setLine(`${PACKET_DIGEST_LABEL}: ${groupedDigest(digest)}`),
      (failure: unknown) => current && setLine(packetDigestFailedText(messageOf(failure))),
    );
    // A reply for an older period text must not overwrite the newer one.
    return () => {
      current = false;
    };
  }, [data, periodText]);
  return line;
}
