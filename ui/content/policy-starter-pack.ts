import type { SqmComponentKey } from './sqm-components';

export interface PolicyStarterRow {
  readonly code: string;
  readonly component: SqmComponentKey;
  readonly title: string;
  readonly body: string;
}

// Bodies are plain text: paragraphs separated by one empty line.
function paragraphs(...parts: readonly string[]): string {
  return parts.join('\n\n');
}

// One written policy per SQM component, in component order.
export const policyStarterPack: readonly PolicyStarterRow[] = [
  {
    code: 'POL-RAP',
    component: 'RiskAssessmentProcess',
    title: 'Quality risk assessment policy',
    body: paragraphs(
      'Purpose. This policy establishes how the audit organization designs and maintains the risk-based system of quality management required by the 2024 Yellow Book.',
      "Policy. The audit organization sets quality objectives for each of the eight SQM components, identifies and assesses the risks to achieving those objectives, and designs and implements responses that address each assessed risk. Objectives, risks, and responses are all documented in the organization's quality-management register.",
      "The head of the audit organization approves the initial register and every significant change to it. The register is revisited at least at each annual evaluation of the system of quality management, and also when (a) monitoring or peer review identifies a deficiency, (b) the organization's structure, staffing, or engagement mix changes significantly, or (c) applicable professional standards change.",
      "A change prompted by a deficiency addresses the deficiency's root cause, not only its symptom. The register shows what was changed and why, so that the next evaluation and the next peer review can follow the organization's reasoning.",
    ),
  },
  {
    code: 'POL-GOV',
    component: 'GovernanceLeadership',
    title: 'Governance and leadership policy',
    body: paragraphs(
      'Purpose. This policy assigns responsibility for quality and establishes the culture the audit organization expects.',
      'Policy. The head of the audit organization holds ultimate responsibility and accountability for the system of quality management. Staff assigned operational responsibility for parts of the system have the experience, ability, and authority those parts require, and they report to the head of the audit organization on how their parts are operating.',
      'Leadership shows its commitment to quality through its own decisions, including how resources are allocated, how engagements are scheduled, and how personnel are evaluated, and by recognizing the public-interest role of government auditing. Commercial, workload, or political considerations do not override quality.',
      "Quality responsibilities are written into each person's job expectations and are considered in performance evaluations. Anyone in the organization may raise a quality concern directly with the head of the audit organization without fear of reprisal. Leadership reviews how well the organization's culture supports quality as part of each annual evaluation.",
    ),
  },
  {
    code: 'POL-ETH',
    component: 'EthicsIndependence',
    title: 'Ethics and independence policy',
    body: paragraphs(
      'Purpose. This policy implements the ethical and independence requirements of GAGAS Chapter 3 for every engagement the audit organization performs.',
      'Policy. All staff follow the GAGAS ethical principles: serving the public interest, integrity, objectivity, proper use of government information, resources, and position, and professional behavior.',
      'Before fieldwork begins on each GAGAS engagement, independence is assessed and documented against the seven threat categories: self-interest, self-review, bias, familiarity, undue influence, management participation, and structural. Safeguards applied to any threat that is not at an acceptable level are documented. When adequate safeguards are not available, the engagement is declined or reassigned; no engagement is performed under a determination of not independent.',
      'Each staff member affirms independence in writing at least annually. An impairment identified during an engagement is reported to the head of the audit organization at once, and the independence assessment is reperformed.',
      "Before the organization provides any nonaudit service, the service's effect on independence is evaluated, and that evaluation is documented.",
    ),
  },
  {
    code: 'POL-ACC',
    component: 'AcceptanceContinuance',
    title: 'Engagement acceptance and continuance policy',
    body: paragraphs(
      'Purpose. This policy governs the decision to begin — or continue — an engagement.',
      'Policy. The audit organization accepts or continues an engagement only when it can complete the engagement in accordance with applicable professional standards, including GAGAS, after considering (a) its independence, (b) the collective competence of the staff available, (c) whether there is enough time and resources to exercise due professional care, and (d) compliance with applicable legal and regulatory requirements.',
      'Where the audit organization is part of a government entity, engagements required by statute, charter, or ordinance are planned so that these conditions are met. When a condition cannot be met, the matter is communicated to those charged with governance and documented.',
      'The acceptance or continuance consideration is documented whenever judgment was needed, including any engagement accepted with an independence safeguard and any engagement declined or discontinued, together with the reasons for the decision. Continuance is reconsidered whenever information comes to light that would have led the organization to decline the engagement had it been known earlier.',
    ),
  },
  {
    code: 'POL-ENG',
    component: 'EngagementPerformance',
    title: 'Engagement performance policy',
    body: paragraphs(
      'Purpose. This policy sets the expectations for directing, supervising, and reviewing every engagement.',
      'Policy. Every engagement is planned, directed, and supervised in proportion to the experience of the staff assigned and the complexity of the work. Supervisory review is evidenced in the engagement documentation.',
      'Engagement documentation is sufficient to enable an experienced auditor with no previous connection to the engagement to understand the work performed, the evidence obtained, and the conclusions reached. Documentation is assembled on a timely basis after the report is issued.',
      'Difficult or contentious matters are resolved through consultation, and both the consultation and the conclusions agreed on are documented and implemented.',
      "Where an engagement meets the organization's criteria for an engagement quality review, a qualified reviewer not otherwise involved in the engagement completes that review, and any differences of opinion are resolved, before the report is issued. The criteria are documented alongside this policy.",
    ),
  },
  {
    code: 'POL-RES',
    component: 'Resources',
    title: 'Resources policy',
    body: paragraphs(
      'Purpose. This policy ensures the organization has the people, technology, and intellectual resources that quality engagements require.',
      'Policy. Engagement teams are staffed so that, collectively, they have the competence the work requires, including knowledge of GAGAS and of the subject matter of the engagement.',
      'Each auditor completes at least 80 hours of continuing professional education (CPE) in every two-year period, at least 24 of them in subjects directly related to government auditing, and at least 20 hours in each year of the period. CPE is tracked and reviewed at least annually, and a shortfall is addressed early rather than at the end of the period. CPE records are retained with their supporting evidence.',
      'Technological resources, including the systems that hold engagement documentation, findings, and quality-management records, are maintained, and their data is protected, including by regular backups. Methodologies and reference material are kept current, and staff are told when they change and trained in their use.',
    ),
  },
  {
    code: 'POL-IC',
    component: 'InformationCommunication',
    title: 'Information and communication policy',
    body: paragraphs(
      'Purpose. This policy keeps quality-relevant information flowing to the people who need it, inside and outside the organization.',
      "Policy. The organization's information system keeps the records the system of quality management depends on (the quality-management register, independence assessments, CPE records, monitoring results, and the annual evaluation) current, reliable, and retrievable for peer review.",
      'Staff are informed of their quality responsibilities, of changes to policies or professional standards, and of relevant monitoring results. Anyone may raise a concern, a suspected independence impairment, or a suggested improvement without fear of reprisal. Concerns raised are acknowledged and followed up, and the outcome is recorded.',
      "External communication follows GAGAS, including making the organization's most recent peer review report publicly available and informing those charged with governance of audited entities as the standards require. Communications with external parties about the system of quality management are documented.",
    ),
  },
  {
    code: 'POL-MON',
    component: 'MonitoringRemediation',
    title: 'Monitoring and remediation policy',
    body: paragraphs(
      'Purpose. This policy establishes how the organization verifies its system of quality management works — and fixes it when it does not.',
      'Policy. Monitoring combines ongoing activities with periodic internal inspections of completed engagements. Inspection results and any concerns are documented and reported to the head of the audit organization.',
      'Deficiencies are evaluated for severity and pervasiveness, and their root causes are investigated. Each remedial action addresses the root cause, has an owner, and is tracked to completion. Deficiencies not yet remediated are reviewed at least quarterly.',
      'An external peer review by an independent reviewer takes place at least once every three years, and the peer review report is made publicly available.',
      'At least annually the head of the audit organization evaluates the system of quality management as a whole and concludes in writing whether it provides reasonable assurance. The signed annual evaluation, with its deficiencies and their remediation status, is retained as the quality-control report of record.',
    ),
  },
];
