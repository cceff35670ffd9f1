// A shop a year into use: enough staff, engagements and findings that the
// registers run well past one window.
import type { RunningDevhost } from '../ui/tests/devhost';
import { day, hostClient } from './host-records';

const PEOPLE = ['Dana Whitcombe', 'Priya Natarajan', 'Luis Ortega', 'Mei Chen', 'Tomas Berg', 'Aisha Bello', 'Grant Oduya', 'Hana Sato'];
const ENGAGEMENTS = ['Cash Handling', 'Fleet Fuel Cards', 'Payroll Controls', 'Grants Compliance', 'Parks Concessions', 'IT Access Review'];

export async function seedBusyShop(devhost: RunningDevhost): Promise<void> {
  const client = hostClient(devhost);
  const staff = [];
  for (const [index, name] of PEOPLE.entries()) {
    const person = await client.createStaff({ displayName: name, email: `${name.split(' ')[0]!.toLowerCase()}@calder.example`, roles: [index === 0 ? 'CAE' : 'Staff'] });
    staff.push(person);
    for (let month = 1; month <= 5; month += 1) {
      await client.createCpeEvent(person.id, { eventDate: day(`2026-0${month}-1${index}`), topic: `Course ${month} of ${name}`, hours: 4, category: month % 2 ? 'Government' : 'General' });
    }
    if (index % 2 === 0) await client.recordIndependenceAffirmation({ staffId: person.id, year: 2026, receivedOn: day('2026-01-15') });
  }
  for (const [year, rating] of [[2020, 'Pass'], [2023, 'PassWithDeficiencies']] as const) {
    await client.createPeerReview({ reviewingOrg: `Association of Local Government Auditors ${year}`, reviewDate: day(`${year}-09-15`), rating, scope: 'System review of the audit organization.' });
  }
  for (const [index, title] of ENGAGEMENTS.entries()) {
    const engagement = await client.createEngagement({ title, category: index % 3 === 2 ? 'NonGagasEngagement' : 'FinancialAudit', year: 2026 });
    await client.createIndependenceAssessment(engagement.id);
    for (const person of staff.slice(index, index + 3)) await client.assignEngagementStaff({ engagementId: engagement.id, staffId: person.id });
    await client.createInspection({
      auditId: engagement.id,
      inspectionDate: day(`2026-04-0${index + 1}`),
      inspectorName: PEOPLE[(index + 4) % PEOPLE.length]!,
      scope: 'Workpapers, supervision and the report against the engagement standards.',
      findings: 'Supervisory review was not evidenced on two workpapers.',
    });
    for (let number = 1; number <= 6; number += 1) {
      await client.createFinding({
        engagementId: engagement.id,
        title: `${title}: exception ${number}`,
        severity: number % 2 ? 'High' : 'Medium',
        identifiedAt: day('2026-03-01'),
        condition: 'Deposits were not reconciled to the ledger within the month for the period reviewed.',
        criteria: 'The cash policy asks for a monthly reconciliation signed by a supervisor.',
      });
    }
  }
}
