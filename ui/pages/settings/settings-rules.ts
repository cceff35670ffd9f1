// The settings page's small rules: when Save is offered, and what an export says.
import type { AppSettings } from '../../client/records/settings';

export interface IdentityFields {
  organizationName: string;
  organizationHead: string;
}

/** Save is offered once either field differs from what is stored, as typed (a trailing space counts). */
export function identityChanged(fields: IdentityFields, stored: AppSettings | null): boolean {
  const name = stored?.organizationName ?? '';
  const head = stored?.organizationHead ?? '';
  return fields.organizationName !== name || fields.organizationHead !== head;
}

export type ExportKind = 'finding' | 'CPE' | 'register' | 'change';

/** "Exported 1 finding row to your Downloads.", "Exported 12 CPE rows to your Downloads." */
export function exportedText(count: number, kind: ExportKind): string {
  return `Exported ${count} ${kind} ${count === 1 ? 'row' : 'rows'} to your Downloads.`;
}

export function updateCheckText(optIn: boolean): string {
  return optIn ? 'On \u2014 the app will check at launch.' : 'Off \u2014 no online checks.';
}

export const DATABASE_FILE_NAME = 'tarnwick.db';
