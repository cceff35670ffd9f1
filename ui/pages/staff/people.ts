// How a person is named and labelled on the staff cards and forms.

/** Offered in this order; a new person starts as "Staff". */
export const STAFF_ROLES = ['CAE', 'Manager', 'Senior', 'Staff'] as const;
export const DEFAULT_ROLE = 'Staff';

/** The first role of the list, or "Staff" when there is none. */
export function shownRole(roles: readonly string[]): string {
  return roles.length > 0 ? roles[0]! : DEFAULT_ROLE;
}

/**
 * The roles the drop-down offers: the four, plus a stored role outside them,
 * so the drop-down shows what a save would write.
 */
export function roleChoices(current: string): string[] {
  return (STAFF_ROLES as readonly string[]).includes(current) ? [...STAFF_ROLES] : [...STAFF_ROLES, current];
}

/** First letter of each of the first two words, upper-case: "jordan de lee" → "JD". */
export function initials(displayName: string): string {
  return displayName
    .trim()
    .split(/\s+/)
    .filter((word) => word !== '')
    .slice(0, 2)
    // By code point, so a letter outside the basic plane is not cut in half.
    .map((word) => Array.from(word)[0]!)
    .join('')
    .toUpperCase();
}

export type AvatarTone = 'lead' | 'senior' | 'other';

/** The avatar's colour follows the shown role. */
export function avatarTone(role: string): AvatarTone {
  if (role === 'CAE') return 'lead';
  if (role === 'Manager' || role === 'Senior') return 'senior';
  return 'other';
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/**
 * The armed delete's text. A person's affirmations and engagement statements go
 * with them (and out of the packet), so the count of each is said before the second click.
 */
export function deletePersonConfirmText(cpeEntries: number, affirmations: number, statements: number, attachments = 0): string {
  const parts = [
    cpeEntries > 0 ? counted(cpeEntries, 'CPE entry', 'CPE entries') : null,
    affirmations > 0 ? counted(affirmations, 'affirmation', 'affirmations') : null,
    statements > 0 ? counted(statements, 'engagement statement', 'engagement statements') : null,
    // The files attached to those records go with them.
    attachments > 0 ? counted(attachments, 'attachment', 'attachments') : null,
  ].filter((part): part is string => part !== null);
  if (parts.length === 0) return 'Delete + CPE history? Nothing else is recorded for them.';
  const list = parts.length === 1 ? parts[0]! : `${parts.slice(0, -1).join(', ')} and ${parts[parts.length - 1]!}`;
  return `Delete + CPE history? This deletes ${list}.`;
}
