import { describe, expect, it } from 'vitest';
import { dateWarning, futureDayProblem, leftBeforeProblem } from './date-warnings';

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const showDay = (date: Date) => date.toISOString().slice(0, 10);
const today = day('2026-05-20');
const cy = { name: 'Cy Former', separationDate: day('2026-02-28') };
const ann = { name: 'Ann Auditor', separationDate: null };

describe('dates asked about before saving', () => {
  it.each([
    { name: 'today, by someone still here', signer: ann, date: '2026-05-20', warning: null },
    { name: 'on the day they left', signer: cy, date: '2026-02-28', warning: null },
    {
      name: 'the day after they left',
      signer: cy,
      date: '2026-03-01',
      warning: 'Cy Former left on 2026-02-28; this statement is dated after that. Correct it, or press “Save anyway” to keep it.',
    },
    {
      name: 'after today, by someone still here',
      signer: ann,
      date: '2026-05-21',
      warning: '“Date signed” is 2026-05-21, after today. Correct it, or press “Save anyway” to keep it.',
    },
    {
      name: 'after today and after they left: both are named',
      signer: cy,
      date: '2026-06-29',
      warning:
        'Cy Former left on 2026-02-28; this statement is dated after that. “Date signed” is 2026-06-29, after today. ' +
        'Correct it, or press “Save anyway” to keep it.',
    },
  ])('$name', ({ signer, date, warning }) => {
    const typed = day(date);
    expect(dateWarning([leftBeforeProblem(signer, typed, showDay), futureDayProblem({ label: 'Date signed', day: typed, today, showDay })])).toBe(warning);
  });
});
