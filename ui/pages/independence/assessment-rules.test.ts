import { describe, expect, it } from 'vitest';
import type { Determination } from '../../client/conventions/value-sets';
import { freshThreats, type Threats } from '../../client/records/engagements';
import { completionHint, readyToComplete, safeguardsDocumented, threatsIdentified } from './assessment-rules';

/** Fresh threats with the given ones present, each with its safeguards text (or null). */
function threats(present: Partial<Record<keyof Threats, string | null>> = {}): Threats {
  const all = freshThreats();
  for (const [key, safeguards] of Object.entries(present)) all[key as keyof Threats] = { isPresent: true, safeguards };
  return all;
}

describe('threats identified', () => {
  it.each([
    { name: 'none present', given: threats(), identified: false },
    { name: 'one present', given: threats({ Structural: null }), identified: true },
  ])('$name → $identified', ({ given, identified }) => {
    expect(threatsIdentified(given)).toBe(identified);
  });
});

describe('safeguards documented', () => {
  it.each([
    { name: 'no threat present', given: threats(), documented: true },
    { name: 'present with text', given: threats({ Bias: 'Rotated the lead' }), documented: true },
    { name: 'present without text', given: threats({ Bias: null }), documented: false },
    { name: 'present with only blanks', given: threats({ Bias: '  \n\t ' }), documented: false },
    { name: 'one of two documented', given: threats({ Bias: 'Rotated', SelfReview: '' }), documented: false },
  ])('$name → $documented', ({ given, documented }) => {
    expect(safeguardsDocumented(given)).toBe(documented);
  });

  it('text typed in the editor counts for its threat, blanks included', () => {
    const stored = threats({ Bias: null, Familiarity: 'Second reviewer' });
    expect(safeguardsDocumented(stored, { Bias: 'Cooling-off period' })).toBe(true);
    expect(safeguardsDocumented(stored, { Bias: '   ' })).toBe(false);
    // A draft replaces the stored text, so clearing it in the editor undocuments the threat.
    expect(safeguardsDocumented(stored, { Familiarity: '' })).toBe(false);
  });
});

describe('ready to complete and the hint', () => {
  const both = 'To complete: document safeguards for every present threat and select a determination.';
  it.each<{ name: string; given: Threats; determination: Determination | null; hint: string | null }>([
    { name: 'nothing present, determination chosen', given: threats(), determination: 'Independent', hint: null },
    { name: 'documented, determination chosen', given: threats({ Bias: 'Rotated' }), determination: 'IndependentWithSafeguards', hint: null },
    { name: 'no determination', given: threats(), determination: null, hint: 'To complete: select a determination.' },
    {
      name: 'safeguards missing',
      given: threats({ SelfInterest: '' }),
      determination: 'NotIndependent',
      hint: 'To complete: document safeguards for every present threat.',
    },
    { name: 'both missing', given: threats({ SelfInterest: null }), determination: null, hint: both },
  ])('$name', ({ given, determination, hint }) => {
    const assessment = { threats: given, determination };
    expect(completionHint(assessment)).toBe(hint);
    expect(readyToComplete(assessment)).toBe(hint === null);
  });
});
