// The fourteen pages, in navigation order. Pages print these texts in their
// headings and cross-links, so they live in one place.

export const pageTable = [
  { id: 'home', label: 'Home', title: 'Home' },
  { id: 'engagements', label: 'Engagements', title: 'Engagements' },
  { id: 'independence', label: 'Independence & Objectivity', title: 'Independence & Objectivity' },
  { id: 'findings', label: 'Findings', title: 'Findings' },
  { id: 'quality', label: 'Risk Assessment', title: 'Risk Assessment' },
  { id: 'policies', label: 'QM Policies', title: 'Written Policies' },
  { id: 'plan', label: 'Quality Plan', title: 'Annual Quality Plan' },
  { id: 'committee', label: 'Audit Committee', title: 'Audit Committee' },
  { id: 'staff', label: 'Staff & CPE', title: 'Staff & CPE' },
  { id: 'monitoring', label: 'Monitoring', title: 'Monitoring' },
  { id: 'evaluation', label: 'Annual Evaluation', title: 'Annual Evaluation' },
  { id: 'packet', label: 'Peer Review Packet', title: 'Peer Review Packet' },
  { id: 'guide', label: 'User Guide', title: 'User Guide' },
  { id: 'settings', label: 'Settings', title: 'Settings' },
] as const;

export type PageEntry = (typeof pageTable)[number];
export type PageId = PageEntry['id'];

/** The title a page's heading and cross-references print. */
export function pageTitle(id: PageId): string {
  const entry = pageTable.find((page) => page.id === id);
  if (!entry) throw new Error(`unknown page ${String(id)}`);
  return entry.title;
}

/** The label a page has in the navigation, which cross-references such as the guide print. */
export function pageLabel(id: PageId): string {
  const entry = pageTable.find((page) => page.id === id);
  if (!entry) throw new Error(`unknown page ${String(id)}`);
  return entry.label;
}

/** Prefix of the headings of the quality-management pages. */
export const QUALITY_MANAGEMENT = 'Quality Management';

/** "Quality Management — {title}", an em dash between spaces. */
export function qualityManagementHeading(title: string): string {
  return `${QUALITY_MANAGEMENT} \u2014 ${title}`;
}
