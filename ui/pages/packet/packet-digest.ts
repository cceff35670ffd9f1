// What the packet's content digest covers: the packet as drawn for the
// chosen period, with the period text and the organisation's settings, but
// not the preparation date, so two printouts of unchanged records compare
// equal. Dates are written in one fixed locale, so the digest does not
// depend on the machine that prints.
import { dayText } from '../../client/conventions/dates';
import type { QualityEvaluation } from '../../client/records/monitoring';
import { buildPacket, evaluationInPeriod as evaluationOfPeriod, parsePeriod, type PacketData } from './packet-rules';

/** Names this shape of content; a change to the shape gets a new marker. */
// 2: the attached evidence, each file with its SHA-256.
const PACKET_FORMAT = 'tessary-packet/2';
const DIGEST_LOCALE = 'en-US';

export const PACKET_DIGEST_LABEL = 'Content digest (SHA-256)';
export const PACKET_DIGEST_PENDING = `${PACKET_DIGEST_LABEL}: computing\u2026`;
export const packetDigestFailedText = (message: string): string => `${PACKET_DIGEST_LABEL}: not available (${message})`;

export function packetContent(data: PacketData, periodText: string, today: Date, todayUtc: Date) {
  const packet = buildPacket(data, periodText, today, todayUtc, DIGEST_LOCALE);
  return {
    format: PACKET_FORMAT,
    organization: { name: data.settings.organizationName, head: data.settings.organizationHead },
    periodText,
    packet: {
      ...packet,
      policies: packet.policies.map((policy) => ({
        id: policy.id,
        component: policy.component,
        code: policy.code,
        title: policy.title,
        body: policy.body,
        lastReviewedAt: policy.lastReviewedAt ? dayText(policy.lastReviewedAt) : null,
      })),
    },
  };
}

/** Whether a signed evaluation belongs to the period typed: the rule the packet lists evaluations by. */
export function evaluationInPeriod(evaluation: Pick<QualityEvaluation, 'periodLabel'>, periodText: string): boolean {
  return evaluationOfPeriod(evaluation, parsePeriod(periodText));
}

/** The page's warning when signed evaluations of the period no longer match their digests. */
export function changedEvaluationsWarning(periodLabels: readonly string[]): string {
  const names =
    periodLabels.length === 1
      ? `The signed evaluation ${periodLabels[0]} was`
      : `The signed evaluations ${periodLabels.slice(0, -1).join(', ')} and ${periodLabels[periodLabels.length - 1]} were`;
  const records =
    periodLabels.length === 1
      ? 'its stored record no longer matches its content digest'
      : 'their stored records no longer match their content digests';
  return (
    `${names} changed after signing: ${records}. ` +
    'A printed packet says \u201cRecord changed after signing\u201d in place of its own digest.'
  );
}
