import { describe, it, expect } from 'vitest';
import {
  componentLabel,
  defaultSqmComponent,
  isPlanCategory,
  isSqmComponentKey,
  missingStarterRows,
  objectiveStarterPack,
  planCategories,
  planItemForYear,
  planStarterPack,
  planStarterPackName,
  planStarterPackProvenance,
  planTargetDate,
  policyStarterPack,
  sqmComponentKeys,
  sqmComponents,
  type DatedPlanRow,
  type SqmComponentKey,
} from './index';

const prefixes: Record<SqmComponentKey, string> = {
  RiskAssessmentProcess: 'RAP',
  GovernanceLeadership: 'GOV',
  EthicsIndependence: 'ETH',
  AcceptanceContinuance: 'ACC',
  EngagementPerformance: 'ENG',
  Resources: 'RES',
  InformationCommunication: 'IC',
  MonitoringRemediation: 'MON',
};

const componentIndex = (key: SqmComponentKey) => sqmComponentKeys.indexOf(key);

// Straight apostrophes and unspaced or doubled dashes are typing slips in the
// displayed texts.
function expectTypographic(text: string) {
  expect(text).not.toContain("'");
  expect(text).not.toContain('--');
  expect(text).not.toMatch(/\S—|—\S/);
  expect(text).not.toMatch(/\s{2,}|^\s|\s$/);
}

describe('SQM components', () => {
  it('lists the eight keys in fixed order, each once', () => {
    expect(sqmComponents.map((c) => c.key)).toEqual([
      'RiskAssessmentProcess',
      'GovernanceLeadership',
      'EthicsIndependence',
      'AcceptanceContinuance',
      'EngagementPerformance',
      'Resources',
      'InformationCommunication',
      'MonitoringRemediation',
    ]);
    expect(sqmComponentKeys).toEqual(sqmComponents.map((c) => c.key));
    expect(new Set(sqmComponents.map((c) => c.label)).size).toBe(8);
    expect(defaultSqmComponent).toBe('RiskAssessmentProcess');
  });

  it('keeps labels and hints in their typographic form', () => {
    expect(componentLabel('GovernanceLeadership')).toBe('Governance & leadership');
    expect(componentLabel('RiskAssessmentProcess')).toBe('Risk assessment process');
    expect(sqmComponents[2]?.hint).toBe(
      'Fulfilling GAGAS ethical requirements — independence, integrity, objectivity.',
    );
    for (const c of sqmComponents) {
      expectTypographic(c.label);
      expectTypographic(c.hint);
      expect(c.hint).toMatch(/\.$/);
    }
  });

  it('shows an unknown stored value as it is', () => {
    expect(componentLabel('Retired')).toBe('Retired');
    expect(componentLabel('')).toBe('');
  });

  it.each([
    ['MonitoringRemediation', true],
    ['Resources', true],
    ['resources', false],
    ['Resources ', false],
    ['Monitoring & remediation', false],
    ['', false],
    ['toString', false],
    ['__proto__', false],
    [null, false],
    [undefined, false],
    [3, false],
  ] as const)('isSqmComponentKey(%j) is %s', (value, expected) => {
    expect(isSqmComponentKey(value)).toBe(expected);
  });
});

describe('GAGAS starter pack', () => {
  it('holds 3, 5, 3, 3, 5, 4, 3 and 4 objectives per component', () => {
    const counts = sqmComponentKeys.map(
      (key) => objectiveStarterPack.filter((row) => row.component === key).length,
    );
    expect(counts).toEqual([3, 5, 3, 3, 5, 4, 3, 4]);
    expect(objectiveStarterPack).toHaveLength(30);
  });

  it('runs in component order with codes prefix-ordinal from 1', () => {
    let previous = -1;
    let ordinal = 0;
    for (const row of objectiveStarterPack) {
      expect(isSqmComponentKey(row.component)).toBe(true);
      const index = componentIndex(row.component);
      expect(index).toBeGreaterThanOrEqual(previous);
      ordinal = index === previous ? ordinal + 1 : 1;
      previous = index;
      expect(row.code).toBe(`${prefixes[row.component]}-${ordinal}`);
    }
    expect(new Set(objectiveStarterPack.map((r) => r.code)).size).toBe(30);
  });

  it('keeps each text one typographic sentence', () => {
    for (const row of objectiveStarterPack) {
      expectTypographic(row.text);
      expect(row.text).toMatch(/^[A-Z].*\.$/);
      expect(row.text).not.toMatch(/\.\s+[A-Z]/);
    }
  });

  it.each([
    [
      'RAP-3',
      'Responses are designed and implemented to address each assessed quality risk, and the process is revisited when monitoring identifies deficiencies or when the organization’s circumstances change.',
    ],
    [
      'ETH-2',
      'Threats to independence are identified, evaluated, and addressed — with threats and any safeguards applied documented — before an engagement begins and as circumstances change during it.',
    ],
    [
      'IC-2',
      'The organization’s culture reinforces each person’s responsibility to exchange information with the organization and one another, and information is communicated in a timely manner.',
    ],
  ])('%s reads exactly as shipped', (code, text) => {
    expect(objectiveStarterPack.find((r) => r.code === code)?.text).toBe(text);
  });
});

describe('policy starter pack', () => {
  const paragraphCounts: Record<string, number> = {
    'POL-RAP': 4,
    'POL-GOV': 4,
    'POL-ETH': 5,
    'POL-ACC': 4,
    'POL-ENG': 5,
    'POL-RES': 4,
    'POL-IC': 4,
    'POL-MON': 5,
  };

  it('has one policy per component, in component order, coded POL-prefix', () => {
    expect(policyStarterPack.map((p) => p.component)).toEqual([...sqmComponentKeys]);
    for (const p of policyStarterPack) {
      expect(p.code).toBe(`POL-${prefixes[p.component]}`);
    }
  });

  it('builds each body from Purpose, Policy and plain paragraphs', () => {
    for (const p of policyStarterPack) {
      const paras = p.body.split('\n\n');
      expect(paras, p.code).toHaveLength(paragraphCounts[p.code] ?? -1);
      expect(paras[0]).toMatch(/^Purpose\. \S/);
      expect(paras[1]).toMatch(/^Policy\. \S/);
      for (const para of paras) {
        expect(para).not.toContain('\n');
        expect(para).toBe(para.trim());
        expect(para).toMatch(/\.$/);
      }
      for (const para of paras.slice(2)) {
        expect(para).not.toMatch(/^(Purpose|Policy)\./);
      }
      expect(p.body.length).toBeGreaterThanOrEqual(1000);
      expect(p.body.length).toBeLessThanOrEqual(1500);
      expect(p.body).not.toContain('’');
    }
  });

  it('keeps titles and purpose paragraphs exact', () => {
    const acc = policyStarterPack[3];
    expect(acc?.title).toBe('Engagement acceptance and continuance policy');
    expect(acc?.body.split('\n\n')[0]).toBe(
      'Purpose. This policy governs the decision to begin — or continue — an engagement.',
    );
    expect(policyStarterPack[0]?.title).toBe('Quality risk assessment policy');
  });

  it.each([
    ['POL-RES', ['80 hours', '24', '20 hours', 'two-year']],
    [
      'POL-ETH',
      ['seven threat categories', 'self-interest, self-review, bias, familiarity, undue influence, management participation, and structural'],
    ],
    ['POL-MON', ['once every three years', 'quarterly', 'At least annually']],
  ])('%s states its required facts', (code, facts) => {
    const body = policyStarterPack.find((p) => p.code === code)?.body ?? '';
    for (const fact of facts) expect(body).toContain(fact);
  });
});

describe('Yellow Book year plan', () => {
  it('offers the seven plan categories in order', () => {
    expect(planCategories).toEqual([
      'Independence',
      'CPE',
      'Policies',
      'Monitoring',
      'Peer review',
      'Evaluation',
      'Other',
    ]);
    expect(isPlanCategory('Peer review')).toBe(true);
    expect(isPlanCategory('PeerReview')).toBe(false);
    expect(isPlanCategory(undefined)).toBe(false);
  });

  it('names the pack and its provenance exactly', () => {
    expect(planStarterPackName).toBe('Yellow Book year plan');
    expect(planStarterPackProvenance).toBe(
      'Drawn from the Yellow Book (GAGAS 2024); shops on another framework can adopt the plan and modify the activities to their purpose.',
    );
  });

  it('has eight uniquely coded rows over six categories, never Other', () => {
    expect(planStarterPack.map((r) => r.code)).toEqual([
      'QP-AFF',
      'QP-POL',
      'QP-CPE-MID',
      'QP-INSP',
      'QP-REG',
      'QP-PR-CLOCK',
      'QP-CPE-YE',
      'QP-EVAL',
    ]);
    const categories = new Set<string>(planStarterPack.map((r) => r.category));
    expect(categories.size).toBe(6);
    expect(categories.has('Other')).toBe(false);
    for (const row of planStarterPack) {
      expect(isPlanCategory(row.category)).toBe(true);
      expectTypographic(row.activity);
      expect('owner' in row).toBe(false);
    }
  });

  it('spot-checks activity texts', () => {
    expect(planStarterPack.find((r) => r.code === 'QP-CPE-YE')?.activity).toBe(
      'Year-end CPE verification — confirm every auditor met the year’s hours and document the make-up plan for any shortfall.',
    );
    expect(planStarterPack[0]?.activity).toBe(
      'Collect every staff member’s annual written independence affirmation and record receipt.',
    );
  });

  it('dates every row in leap and common years, in calendar order', () => {
    for (const year of [2023, 2024, 2025, 2100, 2400]) {
      const times = planStarterPack.map((row) => {
        expect(Number.isInteger(row.month) && row.month >= 1 && row.month <= 12).toBe(true);
        const date = planTargetDate(year, row.month, row.day);
        expect(date.getUTCDate()).toBe(row.day);
        return date.getTime();
      });
      expect(times).toEqual([...times].sort((a, b) => a - b));
    }
  });

  it.each([
    ['QP-EVAL', 2026, '2026-12-15T00:00:00.000Z'],
    ['QP-AFF', 2025, '2025-01-31T00:00:00.000Z'],
    ['QP-CPE-MID', 2024, '2024-06-30T00:00:00.000Z'],
    ['QP-PR-CLOCK', 2030, '2030-10-31T00:00:00.000Z'],
  ])('turns %s for %i into %s', (code, year, iso) => {
    const row = planStarterPack.find((r) => r.code === code);
    if (!row) throw new Error(`no row ${code}`);
    const item = planItemForYear(row, year);
    expect(item.targetDate.toISOString()).toBe(iso);
    expect(item).toMatchObject({
      year,
      code: row.code,
      category: row.category,
      activity: row.activity,
    });
  });

  it('keeps two-digit years literal', () => {
    expect(planTargetDate(99, 12, 15).toISOString()).toBe('0099-12-15T00:00:00.000Z');
  });

  it.each([
    [2025, 2, 29],
    [2026, 4, 31],
    [2026, 13, 1],
    [2026, 0, 10],
    [2026, 1, 0],
    [2026.5, 1, 1],
    [Number.NaN, 1, 1],
  ])('refuses %s-%s-%s instead of rolling it over', (year, month, day) => {
    expect(() => planTargetDate(year, month, day)).toThrow(RangeError);
  });

  it('accepts 29 February in a leap year', () => {
    expect(planTargetDate(2024, 2, 29).toISOString()).toBe('2024-02-29T00:00:00.000Z');
  });
});

describe('missing starter rows', () => {
  const allObjectiveCodes = objectiveStarterPack.map((r) => r.code);

  it('returns the whole pack, in order, for an empty register', () => {
    expect(missingStarterRows(objectiveStarterPack, [])).toEqual([...objectiveStarterPack]);
  });

  it.each([
    ['nothing when every code is present', allObjectiveCodes, []],
    ['only the deleted row', allObjectiveCodes.filter((c) => c !== 'ENG-4'), ['ENG-4']],
    [
      'rows whose codes match nothing, ignoring user rows without a code',
      ['RAP-1', null, '', undefined, 'GOV-9', ...allObjectiveCodes.slice(5)],
      ['RAP-2', 'RAP-3', 'GOV-1', 'GOV-2'],
    ],
  ] as const)('gives %s', (_label, existing, expected) => {
    expect(missingStarterRows(objectiveStarterPack, existing).map((r) => r.code)).toEqual(expected);
  });

  it('seeds the year plan per year: once per year, codes repeating only across years', () => {
    const stored: DatedPlanRow[] = [];
    const seed = (year: number) => {
      const present = stored.filter((item) => item.year === year).map((item) => item.code);
      const added = missingStarterRows(planStarterPack, present).map((row) => planItemForYear(row, year));
      stored.push(...added);
      return { added: added.length, skippedExisting: planStarterPack.length - added.length };
    };
    expect(seed(2025)).toEqual({ added: 8, skippedExisting: 0 });
    expect(seed(2026)).toEqual({ added: 8, skippedExisting: 0 });
    expect(seed(2026)).toEqual({ added: 0, skippedExisting: 8 });
    expect(stored).toHaveLength(16);
    for (const year of [2025, 2026]) {
      const codes = stored.filter((i) => i.year === year).map((i) => i.code);
      expect(new Set(codes).size).toBe(8);
      for (const item of stored.filter((i) => i.year === year)) {
        expect(item.targetDate.getUTCFullYear()).toBe(year);
      }
    }
  });
});

// Compile-time only: the shipped content must be read-only.
export function readOnlyContentChecks() {
  // @ts-expect-error readonly list
  sqmComponents.push(sqmComponents[0]);
  // @ts-expect-error readonly row
  objectiveStarterPack[0].text = '';
  // @ts-expect-error readonly row
  policyStarterPack[0]!.body = '';
  // @ts-expect-error readonly row
  planStarterPack[0].day = 1;
  // @ts-expect-error readonly list
  planCategories[0] = 'Other';
}
