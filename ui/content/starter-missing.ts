// Pack rows whose code matches no existing record, in pack order. Records the
// user wrote have no code and never match. For the year plan, pass only the
// codes of the items of the year being seeded: codes repeat across years.
export function missingStarterRows<Row extends { readonly code: string }>(
  pack: readonly Row[],
  existingCodes: Iterable<string | null | undefined>,
): Row[] {
  const present = new Set<string>();
  for (const code of existingCodes) {
    if (code) present.add(code);
  }
  return pack.filter((row) => !present.has(row.code));
}
