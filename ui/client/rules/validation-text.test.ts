import { describe, expect, it } from 'vitest';
import { z } from 'zod';
import { validateRecord, ValidationError } from '../conventions/validation';
import { threatsSchema } from '../records/engagements';
import { qcReviewAreas, reviewAreaSchema } from '../records/monitoring';
import { validationText } from './validation-text';

function refusal(schema: z.ZodType, value: unknown): ValidationError {
  try {
    validateRecord(schema, value, 'record');
  } catch (error) {
    if (error instanceof ValidationError) return error;
    throw error;
  }
  throw new Error('expected the value to be refused');
}

const checklist = z.object({ reviewAreas: z.array(reviewAreaSchema) });
const areas = (changed: Record<string, unknown>) =>
  qcReviewAreas.map((area) => ({ key: area.key, result: 'Satisfactory', note: null, ...(area.key === 'evidence' ? changed : {}) }));
const fields = z.object({
  title: z.string().min(1, 'must not be empty'),
  identifiedAt: z.string().refine(() => false, 'must be a valid date'),
  workPaperRef: z.string(),
});
const freshThreats = (safeguards: string) => ({
  SelfInterest: { isPresent: true, safeguards },
  SelfReview: { isPresent: false, safeguards: null },
  Bias: { isPresent: false, safeguards: null },
  Familiarity: { isPresent: false, safeguards: null },
  UndueInfluence: { isPresent: false, safeguards: null },
  ManagementParticipation: { isPresent: false, safeguards: null },
  Structural: { isPresent: false, safeguards: null },
});

describe('a refused record in the words of its form', () => {
  it.each([
    [
      'a checklist note over the limit names its area and the limit',
      checklist,
      { reviewAreas: areas({ note: 'x'.repeat(10_001) }) },
      'The note on the checklist area \u201cFindings supported by sufficient, appropriate evidence\u201d can hold at most 10,000 characters.',
    ],
    [
      'an unknown checklist area is named by its place',
      checklist,
      { reviewAreas: [{ key: 'ethics', result: 'Satisfactory', note: null }] },
      'Checklist area 1 is not one of the choices offered.',
    ],
    [
      'a missing checklist note',
      checklist,
      { reviewAreas: areas({ note: undefined }) },
      'The note on the checklist area \u201cFindings supported by sufficient, appropriate evidence\u201d must be filled in.',
    ],
    ['a checklist that is not a list', checklist, { reviewAreas: { key: 'planning' } }, 'The checklist is not of the expected kind.'],
    [
      'safeguards over the limit name their threat',
      z.object({ threats: threatsSchema }),
      { threats: freshThreats('s'.repeat(5_001)) },
      'The safeguards on the Self-Interest threat can hold at most 5,000 characters.',
    ],
    [
      'several fields, each by its label, in one line',
      fields,
      { title: '', identifiedAt: 'last spring', workPaperRef: 'WP-1' },
      'The title must not be empty. The date identified must be a valid date.',
    ],
    ['a field the table does not know, in plain words', fields, { title: 't', identifiedAt: 'x' }, 'The date identified must be a valid date. The work paper reference must be filled in.'],
    ['a value that is not a record at all', fields, 'text', 'The record is not of the expected kind.'],
  ])('%s', (_, schema, value, expected) => {
    expect(validationText(refusal(schema, value))).toBe(expected);
  });
});
