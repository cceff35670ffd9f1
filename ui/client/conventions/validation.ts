// Six record kinds are checked every time a row becomes a record; one bad row
// fails the whole read, so a page never shows half a list as if it were whole.
import type { z } from 'zod';

export class ValidationError extends Error {
  constructor(
    readonly kind: string,
    readonly problems: readonly string[],
  ) {
    super(`invalid ${kind}: ${problems.join('; ')}`);
    this.name = 'ValidationError';
  }
}

/** Checks a value against a record kind's rules; returns only the fields the rules name. */
export function validateRecord<Schema extends z.ZodType>(schema: Schema, value: unknown, kind: string): z.output<Schema> {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  const problems = result.error.issues.map((issue) => {
    const field = issue.path.length > 0 ? issue.path.join('.') : '(record)';
    return `${field}: ${issue.message}`;
  });
  throw new ValidationError(kind, problems);
}
