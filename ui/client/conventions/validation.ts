// Six record kinds are checked every time a row becomes a record; one bad row
// fails the whole read, so a page never shows half a list as if it were whole.
import type { z } from 'zod';

/** One broken rule: where in the checked value, and what the rule says. */
export interface ValidationIssue {
  path: readonly PropertyKey[];
  message: string;
}

export class ValidationError extends Error {
  /** "field.0.name: rule", for logs and tests; pages show the issues in the user's words instead. */
  readonly problems: readonly string[];

  constructor(
    readonly kind: string,
    readonly issues: readonly ValidationIssue[],
    /** The value that was checked, so an issue inside a list can name its item. */
    readonly checked: unknown = undefined,
  ) {
    const problems = issues.map((issue) => `${issue.path.length > 0 ? issue.path.map(String).join('.') : '(record)'}: ${issue.message}`);
    super(`invalid ${kind}: ${problems.join('; ')}`);
    this.name = 'ValidationError';
    this.problems = problems;
  }
}

/** Checks a value against a record kind's rules; returns only the fields the rules name. */
export function validateRecord<Schema extends z.ZodType>(schema: Schema, value: unknown, kind: string): z.output<Schema> {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  throw new ValidationError(
    kind,
    result.error.issues.map((issue) => ({ path: issue.path, message: issue.message })),
    value,
  );
}
