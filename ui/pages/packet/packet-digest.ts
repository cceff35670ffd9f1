// What the packet's content digest covers: the packet as drawn for the
// chosen period, with the period text and the organisation's settings, but
// not the preparation date, so two printouts of unchanged records compare
// equal. Dates are written in one fixed locale, so the digest does not
// depend on the machine that prints.
import { dayText } from '../../client/conventions/dates';
import { buildPacket, type PacketData } from './packet-rules';

/** Names this shape of content; a change to the shape gets a new marker. */
const PACKET_FORMAT = 'tessary-packet/1';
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
