// What both data clients do alike for engagements, teams, affirmations and
// assessments: the refusal messages, the checks made before a write, and how
// a stored engagement reads back.
import { z } from 'zod';
import {
  independenceAssessmentSchema,
  threatEntrySchema,
  threatKeySchema,
  type Engagement,
} from '../records/engagements';

// Checked before an assessment update is written, so that no update leaves a
// row that listIndependence would refuse.
export const assessmentWriteSchema = independenceAssessmentSchema.pick({ status: true, determination: true, notes: true });

export const threatChangeSchema = z.object({ key: threatKeySchema, entry: threatEntrySchema });

export const ENGAGEMENT_HAS_FINDINGS = 'this engagement has findings — delete them first';
export const ENGAGEMENT_HAS_INSPECTIONS =
  'this engagement has QC inspections — delete them on the Monitoring screen first';
export const ALREADY_ASSIGNED = 'this person is already assigned to this engagement';
export const affirmationAlreadyRecorded = (year: number): string =>
  `an affirmation for ${year} is already recorded for this staff member`;

/** A stored engagement as pages see it, before any NULL is turned into a value. */
export interface StoredEngagement extends Omit<Engagement, 'entity' | 'year'> {
  entity: string | null;
  year: number | null;
}

/**
 * An engagement as it reads back: no entity key when there is none, and a
 * missing year read as the current UTC year at the moment of reading, so a
 * yearless engagement moves on at New Year (UTC).
 */
export function engagementAsRead(stored: StoredEngagement): Engagement {
  return {
    id: stored.id,
    tenantId: stored.tenantId,
    title: stored.title,
    ...(stored.entity === null ? {} : { entity: stored.entity }),
    category: stored.category,
    status: stored.status,
    year: engagementYear(stored.year),
  };
}

/** An engagement's audit year as it reads: a missing one is the current UTC year at the moment of reading. */
export function engagementYear(stored: number | null): number {
  return stored ?? new Date().getUTCFullYear();
}
