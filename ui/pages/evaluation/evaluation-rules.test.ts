// The evaluation page's rules: the wording it prints, what signing accepts,
// and the register appendix read from records in a real database.
import { describe, expect, it } from 'vitest';
import { createDatabaseClient } from '../../client/database/database-client';
import type { QualityDeficiency } from '../../client/records/monitoring';
import { useDevhost } from '../../tests/use-devhost';
import {
  appendixRegister,
  checkDeficiency,
  checkSigning,
  conclusionOf,
  conclusions,
  groupByComponent,
  newDeficiencyValues,
  organizationOrDefault,
  periodLabelFor,
  severityLabel,
  signatureLine,
} from './evaluation-rules';

useDevhost();
const client = createDatabaseClient();

describe('conclusions', () => {
  it('are offered in the order Achieves, except-for, does-not', () => {
    expect(conclusions.map((conclusion) => conclusion.value)).toEqual(['Achieves', 'AchievesExceptFor', 'DoesNotAchieve']);
  });

  it.each([
    ['Achieves', 'Provides reasonable assurance', /^The system of quality management provides reasonable assurance/],
    ['AchievesExceptFor', 'Reasonable assurance except for', /^Except for the matters described in the identified deficiencies, /],
    ['DoesNotAchieve', 'Does not provide reasonable assurance', /^The system of quality management does not provide/],
  ])('%s reads "%s"', (value, label, statement) => {
    const conclusion = conclusionOf(value);
    expect(conclusion?.label).toBe(label);
    expect(conclusion?.statement).toMatch(statement);
    expect(conclusion?.statement).toMatch(/objectives of the system are being achieved\.$/);
  });

  it('knows nothing of a value outside the set, or of a draft', () => {
    expect(conclusionOf('Maybe')).toBeNull();
    expect(conclusionOf(null)).toBeNull();
  });
});

describe('labels', () => {
  it.each([
    ['Deficiency', 'Deficiency'],
    ['SevereDeficiency', 'Severe deficiency'],
    ['Unknown', 'Unknown'],
  ])('severity %s shows as "%s"', (value, label) => {
    expect(severityLabel(value)).toBe(label);
  });

  it('names the period after the audit year, and stands in for a missing organisation', () => {
    expect(periodLabelFor(2026)).toBe('FY2026');
    expect(organizationOrDefault('')).toBe('Your organization');
    expect(organizationOrDefault('  ')).toBe('Your organization');
    expect(organizationOrDefault('Harlow County')).toBe('Harlow County');
  });

  it.each([
    ['Chief Auditor', 'Chief Auditor \u00b7 March 20, 2026'],
    ['', 'For the audit organization \u00b7 March 20, 2026'],
    [null, 'For the audit organization \u00b7 March 20, 2026'],
  ])('the signature line of title %j', (title, line) => {
    expect(signatureLine(title, new Date('2026-03-20T00:00:00Z'), 'en-US')).toBe(line);
  });
});

describe('signing check', () => {
  const filled = { conclusion: 'AchievesExceptFor' as const, basis: ' Two inspections. ', name: ' Dana Reyes ', title: ' Auditor ' };

  it.each([
    [{ basis: '   ', name: '' }, 'A written basis for the conclusion is required.'],
    [{ name: ' ' }, 'Enter the name of the person signing.'],
    [{ title: '' }, 'Enter the signer\u2019s title.'],
  ])('refuses %j with the first message in order', (blanks, message) => {
    expect(checkSigning({ ...filled, ...blanks })).toEqual({ message });
  });

  it('hands the data client trimmed texts', () => {
    expect(checkSigning(filled)).toEqual({
      signature: { conclusion: 'AchievesExceptFor', conclusionBasis: 'Two inspections.', signedByName: 'Dana Reyes', signedByTitle: 'Auditor' },
    });
  });
});

describe('deficiency form', () => {
  it('starts on Governance & leadership, severity Deficiency', () => {
    expect(newDeficiencyValues()).toMatchObject({ component: 'GovernanceLeadership', severity: 'Deficiency' });
  });

  it('needs a description; empty optional texts are saved as null', () => {
    expect(checkDeficiency('qev_1', { ...newDeficiencyValues(), description: '  \n' })).toEqual({ message: 'Describe the deficiency.' });
    expect(checkDeficiency('qev_1', { ...newDeficiencyValues(), description: ' Late review ', rootCause: ' ', remediation: ' Train ' })).toEqual({
      input: {
        evaluationId: 'qev_1',
        component: 'GovernanceLeadership',
        severity: 'Deficiency',
        description: 'Late review',
        rootCause: null,
        remediation: 'Train',
      },
    });
  });
});

describe('grouping by component', () => {
  const item = (id: string, component: string) => ({ id, component }) as unknown as QualityDeficiency;

  it('follows component order, keeps recorded order inside a group, skips empty components', () => {
    const groups = groupByComponent([
      item('a', 'MonitoringRemediation'),
      item('b', 'RiskAssessmentProcess'),
      item('c', 'MonitoringRemediation'),
    ]);
    expect(groups.map((group) => [group.label, group.items.map((entry) => entry.id)])).toEqual([
      ['Risk assessment process', ['b']],
      ['Monitoring & remediation', ['a', 'c']],
    ]);
  });

  it('keeps an unknown stored component, last, under its own key', () => {
    expect(groupByComponent([item('x', 'Legacy'), item('y', 'Resources')]).map((group) => group.label)).toEqual(['Resources', 'Legacy']);
  });
});

describe('register appendix', () => {
  it('shows the register frozen at signing, and the live one for an evaluation without a snapshot', async () => {
    const objective = await client.createQualityObjective({ component: 'Resources', text: 'Staff are competent' });
    const other = await client.createQualityObjective({ component: 'RiskAssessmentProcess', text: 'Risks are identified' });
    const risk = await client.createQualityRisk({ objectiveId: objective.id, description: 'Training lapses', likelihood: 'High', impact: 'Medium' });
    await client.createQualityResponse({ riskId: risk.id, description: 'CPE tracking' });

    const evaluation = await client.createQualityEvaluation({ periodLabel: 'FY2026' });
    await client.signQualityEvaluation(evaluation.id, {
      conclusion: 'Achieves',
      conclusionBasis: 'Inspections',
      signedByName: 'Dana Reyes',
      signedByTitle: 'Auditor',
    });
    await client.deleteQualityObjective(objective.id);

    const live = {
      objectives: await client.listQualityObjectives(),
      risks: await client.listQualityRisks(),
      responses: await client.listQualityResponses(),
    };
    const signed = (await client.listQualityEvaluations()).find((entry) => entry.id === evaluation.id)!;
    const frozen = appendixRegister(signed, live);
    expect(frozen.asOfSigning).toBe(true);
    expect(
      frozen.groups.map((group) => [
        group.label,
        group.items.map(({ objective, risks }) => [
          objective.text,
          risks.map(({ risk: shown, responses }) => [shown.description, responses.map((response) => response.description)]),
        ]),
      ]),
    ).toEqual([
      ['Risk assessment process', [['Risks are identified', []]]],
      ['Resources', [['Staff are competent', [['Training lapses', ['CPE tracking']]]]]],
    ]);

    const older = appendixRegister({ registerSnapshot: null }, live);
    expect(older.asOfSigning).toBe(false);
    expect(older.groups.flatMap((group) => group.items.map(({ objective }) => objective.id))).toEqual([other.id]);
  });
});
