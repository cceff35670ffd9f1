import type { SqmComponentKey } from './sqm-components';

export interface ObjectiveStarterRow {
  readonly code: string;
  readonly component: SqmComponentKey;
  readonly text: string;
}

// The GAGAS starter pack: codes are stable, so a row the user edited still
// counts as present when the pack is seeded again.
export const objectiveStarterPack = [
  { code: 'RAP-1', component: 'RiskAssessmentProcess', text: 'The organization establishes quality objectives for each SQM component, plus any additional objectives its circumstances require.' },
  { code: 'RAP-2', component: 'RiskAssessmentProcess', text: 'Quality risks are identified and assessed by considering how, and the degree to which, they could adversely affect the achievement of the quality objectives, given the nature of the organization and its engagements.' },
  { code: 'RAP-3', component: 'RiskAssessmentProcess', text: 'Responses are designed and implemented to address each assessed quality risk, and the process is revisited when monitoring identifies deficiencies or when the organization’s circumstances change.' },
  { code: 'GOV-1', component: 'GovernanceLeadership', text: 'Leadership demonstrates a commitment to quality through a culture that exists throughout the organization and recognizes the public-interest role of government auditing.' },
  { code: 'GOV-2', component: 'GovernanceLeadership', text: 'Leadership is responsible and accountable for quality, and the head of the audit organization assumes ultimate responsibility for the system of quality management.' },
  { code: 'GOV-3', component: 'GovernanceLeadership', text: 'Strategic decisions and actions, including financial and operational priorities, do not compromise the organization’s commitment to quality.' },
  { code: 'GOV-4', component: 'GovernanceLeadership', text: 'The organizational structure and the assignment of roles, responsibilities, and authority are appropriate to support the design, implementation, and operation of the SQM.' },
  { code: 'GOV-5', component: 'GovernanceLeadership', text: 'Resource needs are planned for, and resources are obtained, allocated, or assigned in a manner consistent with the organization’s commitment to quality.' },
  { code: 'ETH-1', component: 'EthicsIndependence', text: 'Personnel understand and fulfill their responsibilities under relevant ethical requirements, including the GAGAS requirements for independence, integrity, and objectivity.' },
  { code: 'ETH-2', component: 'EthicsIndependence', text: 'Threats to independence are identified, evaluated, and addressed — with threats and any safeguards applied documented — before an engagement begins and as circumstances change during it.' },
  { code: 'ETH-3', component: 'EthicsIndependence', text: 'Breaches of relevant ethical requirements are identified promptly and responded to appropriately, including remediation and communication to those who need to know.' },
  { code: 'ACC-1', component: 'AcceptanceContinuance', text: 'Judgments about accepting or continuing an engagement consider whether the organization can perform the engagement in accordance with professional standards and applicable legal and regulatory requirements.' },
  { code: 'ACC-2', component: 'AcceptanceContinuance', text: 'Acceptance and continuance judgments consider the availability and capability of the resources — time, competent staff, and access to information — needed to perform the engagement.' },
  { code: 'ACC-3', component: 'AcceptanceContinuance', text: 'The organization’s financial and operational priorities do not lead to inappropriate judgments about whether to accept or continue an engagement.' },
  { code: 'ENG-1', component: 'EngagementPerformance', text: 'Engagement teams understand and fulfill their responsibilities, including appropriate direction and supervision of the work and review of the work performed.' },
  { code: 'ENG-2', component: 'EngagementPerformance', text: 'Engagement teams exercise appropriate professional judgment and, where applicable to the engagement type, professional skepticism throughout the engagement.' },
  { code: 'ENG-3', component: 'EngagementPerformance', text: 'Consultation is undertaken on difficult or contentious matters, and the conclusions agreed on are documented and implemented.' },
  { code: 'ENG-4', component: 'EngagementPerformance', text: 'Engagement quality reviews are performed for engagements meeting the organization’s established criteria, and each review is completed before the report is issued.' },
  { code: 'ENG-5', component: 'EngagementPerformance', text: 'Engagement documentation is assembled on a timely basis and retained and maintained in accordance with professional standards and the organization’s retention policy.' },
  { code: 'RES-1', component: 'Resources', text: 'Personnel are hired, developed, and retained with the competence — including continuing professional education consistent with GAGAS Ch. 4 — and commitment to quality needed to perform the organization’s engagements.' },
  { code: 'RES-2', component: 'Resources', text: 'Appropriate technological resources are obtained or developed, implemented, operated, and maintained to support the SQM and the performance of engagements.' },
  { code: 'RES-3', component: 'Resources', text: 'Appropriate intellectual resources — methodologies, tools, templates, and written guidance consistent with professional standards — are available and used in performing engagements.' },
  { code: 'RES-4', component: 'Resources', text: 'Resources obtained from service providers are appropriate for use in the SQM and in the performance of engagements.' },
  { code: 'IC-1', component: 'InformationCommunication', text: 'The organization’s information system identifies, captures, processes, and maintains relevant and reliable information that supports the operation of the SQM.' },
  { code: 'IC-2', component: 'InformationCommunication', text: 'The organization’s culture reinforces each person’s responsibility to exchange information with the organization and one another, and information is communicated in a timely manner.' },
  { code: 'IC-3', component: 'InformationCommunication', text: 'Relevant and reliable information is communicated to engagement teams and to others performing activities within the SQM, and to external parties when required by GAGAS, law, or regulation.' },
  { code: 'MON-1', component: 'MonitoringRemediation', text: 'Monitoring activities, including periodic inspection of completed engagements, provide relevant, reliable, and timely information about the design, implementation, and operation of the SQM.' },
  { code: 'MON-2', component: 'MonitoringRemediation', text: 'Findings from monitoring are evaluated to determine whether deficiencies exist, and identified deficiencies are evaluated for severity and pervasiveness, including analysis of root causes.' },
  { code: 'MON-3', component: 'MonitoringRemediation', text: 'Remediation actions responsive to the root causes of identified deficiencies are designed, implemented, and evaluated for effectiveness.' },
  { code: 'MON-4', component: 'MonitoringRemediation', text: 'The SQM is evaluated at least annually with a documented conclusion on whether it provides reasonable assurance, and an external peer review is obtained at least once every three years.' },
] as const satisfies readonly ObjectiveStarterRow[];
