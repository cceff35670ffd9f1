// Record ids: a table prefix, an underscore and a random version-4 UUID.
// Built from getRandomValues, which exists in every context (randomUUID does
// not on a page served over plain http, as the browser preview may be).

const HEX = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

export function randomUuid(): string {
  const bytes = new Uint8Array(16);
  globalThis.crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6]! & 0x0f) | 0x40; // version 4
  bytes[8] = (bytes[8]! & 0x3f) | 0x80; // RFC 4122 variant
  const hex = Array.from(bytes, (byte) => HEX[byte]!);
  return `${hex.slice(0, 4).join('')}-${hex.slice(4, 6).join('')}-${hex.slice(6, 8).join('')}-${hex
    .slice(8, 10)
    .join('')}-${hex.slice(10, 16).join('')}`;
}

export const idPrefixes = {
  staff: 'stf',
  cpeEvent: 'cpe',
  cpeExemption: 'cex',
  engagement: 'eng',
  engagementStaff: 'est',
  independenceAffirmation: 'aff',
  independenceAssessment: 'ind',
  finding: 'fnd',
  qualityObjective: 'qo',
  qualityRisk: 'qr',
  qualityResponse: 'qx',
  qmPolicy: 'pol',
  qualityPlanItem: 'qpi',
  committeeMember: 'cmm',
  committeeCommunication: 'cmc',
  peerReview: 'pr',
  qcInspection: 'insp',
  qualityEvaluation: 'qev',
  qualityDeficiency: 'qdf',
  // The host makes these too, for files attached through it.
  attachment: 'att',
} as const;

export type IdPrefix = (typeof idPrefixes)[keyof typeof idPrefixes];

export function newId(prefix: IdPrefix): string {
  return `${prefix}_${randomUuid()}`;
}

/** Every row with a tenant column carries this one value. */
export const TENANT_ID = 'tnt_local';
