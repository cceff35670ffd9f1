// The template and the three exports. Each builds its file from the data
// client and returns the count the settings page reports.
import { componentLabel } from '../../content/sqm-components';
import type { DataClient } from '../../client/data-client';
import { cpeBasisLabels, hoursTwoDecimals } from '../../client/rules/cpe-standing';
import type { Staff } from '../../client/records/staff';
import { csvDate, csvFileName, downloadCsv, writeCsv, type CsvCell, type CsvFile } from './csv-writer';
import { cpeEventsByStaff } from '../../client/records/staff';
import { pageOfEntry, type HistoryEntry, type HistoryPage } from '../../client/records/history';
import { entryHeadline, entrySentences } from '../../client/rules/history-words';
import { pageLabel } from '../../shell/pages';

export interface BuiltExport extends CsvFile {
  count: number;
}

export const IMPORT_COLUMNS = ['Auditor', 'Email', 'Date', 'Topic', 'Hours', 'Category', 'Provider', 'Notes'] as const;

export function buildImportTemplate(): CsvFile {
  return {
    fileName: csvFileName('cpe-import-template'),
    text: writeCsv([IMPORT_COLUMNS, ['Jordan Lee', 'jordan.lee@example.gov', '2025-03-10', 'GAGAS Update', '8', 'Government', 'ALGA', '']]),
  };
}

export async function buildFindingsExport(client: DataClient): Promise<BuiltExport> {
  const [findings, engagements] = await Promise.all([client.listFindings(), client.listEngagements()]);
  const titles = new Map(engagements.map((engagement) => [engagement.id, engagement.title]));
  const records: CsvCell[][] = [
    ['Finding', 'Title', 'Engagement', 'Severity', 'Status', 'Category', 'Identified', 'Due', 'Resolved', 'Framework', 'Condition', 'Criteria', 'Cause', 'Effect', 'Recommendation'],
  ];
  for (const finding of findings) {
    records.push([
      finding.shortId,
      finding.title,
      finding.auditId ? (titles.get(finding.auditId) ?? '') : '',
      finding.severity,
      finding.status,
      finding.category,
      csvDate(finding.identifiedAt),
      csvDate(finding.dueDate),
      csvDate(finding.resolvedAt),
      finding.framework,
      finding.condition,
      finding.criteria,
      finding.cause,
      finding.consequence,
      finding.corrective,
    ]);
  }
  return { fileName: csvFileName('brellwick-findings'), text: writeCsv(records), count: findings.length };
}

/** The person's CPE setting as the last three cells of their records; appended, so the import still reads the file. */
function settingCells(person: Staff): CsvCell[] {
  const exemptions = person.cpeExemptions
    .map((period) => `${csvDate(period.fromDate)} to ${csvDate(period.toDate)} (${period.reason})`)
    .join('; ');
  return [cpeBasisLabels[person.cpeBasis], csvDate(person.gagasFrom), exemptions];
}

export async function buildCpeLogExport(client: DataClient): Promise<BuiltExport> {
  const staff = await client.listStaff();
  const byStaff = cpeEventsByStaff(await client.listCpeEvents());
  const entriesPerPerson = staff.map((person) => byStaff.get(person.id) ?? []);
  const records: CsvCell[][] = [
    ['Auditor', 'Email', 'Roles', 'Separated', 'Date', 'Topic', 'Hours', 'Category', 'Provider', 'Notes', 'CPE basis', 'GAGAS work from', 'CPE exemptions'],
  ];
  let count = 0;
  staff.forEach((person, index) => {
    for (const entry of entriesPerPerson[index]!) {
      records.push([
        person.displayName,
        person.email,
        person.roles.join('; '),
        csvDate(person.separationDate),
        csvDate(entry.eventDate),
        entry.topic,
        hoursTwoDecimals(entry.minutes),
        entry.category,
        entry.provider,
        entry.notes,
        ...settingCells(person),
      ]);
      count += 1;
    }
  });
  return { fileName: csvFileName('brellwick-cpe'), text: writeCsv(records), count };
}

export async function buildSqmRegisterExport(client: DataClient): Promise<BuiltExport> {
  const [objectives, risks, responses] = await Promise.all([
    client.listQualityObjectives(),
    client.listQualityRisks(),
    client.listQualityResponses(),
  ]);
  const records: CsvCell[][] = [['Component', 'Code', 'Objective', 'Risk', 'Likelihood', 'Impact', 'Response']];
  for (const objective of objectives) {
    const objectiveCells = [componentLabel(objective.component), objective.code, objective.text];
    const itsRisks = risks.filter((risk) => risk.objectiveId === objective.id);
    if (itsRisks.length === 0) records.push([...objectiveCells, '', '', '', '']);
    for (const risk of itsRisks) {
      const riskCells = [risk.description, risk.likelihood, risk.impact];
      const itsResponses = responses.filter((response) => response.riskId === risk.id);
      if (itsResponses.length === 0) records.push([...objectiveCells, ...riskCells, '']);
      for (const response of itsResponses) records.push([...objectiveCells, ...riskCells, response.description]);
    }
  }
  return { fileName: csvFileName('brellwick-sqm-register'), text: writeCsv(records), count: records.length - 1 };
}

/** Builds an export and hands it to the download; an export whose reads fail writes nothing. */
function pageLabelOfEntry(entry: HistoryEntry): string {
  const page = pageOfEntry(entry);
  return page ? pageLabel(page) : entry.table;
}

/** The recent changes as listed, newest first; one row per change. */
export async function buildRecentChangesExport(client: DataClient, page?: HistoryPage): Promise<BuiltExport> {
  const entries = await client.listRecentChanges(page ? { page } : {});
  const records: CsvCell[][] = [['Changed (UTC)', 'Page', 'Record', 'Record id', 'What happened', 'Details', 'Changed after signing']];
  for (const entry of entries) {
    records.push([
      entry.changedAt,
      pageLabelOfEntry(entry),
      entry.recordLabel,
      entry.recordId,
      entryHeadline(entry),
      entrySentences(entry).join('; '),
      entry.afterSigning ? 'Yes' : '',
    ]);
  }
  return { fileName: csvFileName('brellwick-changes'), text: writeCsv(records), count: entries.length };
}

export async function runExport(build: (client: DataClient) => Promise<BuiltExport>, client: DataClient): Promise<number> {
  const built = await build(client);
  downloadCsv(built);
  return built.count;
}

export function downloadImportTemplate(): void {
  downloadCsv(buildImportTemplate());
}
