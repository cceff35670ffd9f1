// A digest as people read and type it: printed in groups of eight, and
// accepted back with any spacing, grouping marks or letter case.

const HEX_DIGEST = /^[0-9a-f]{64}$/;

/** "1a2b3c4d 5e6f…": eight groups of eight hex digits. */
export function groupedDigest(digest: string): string {
  return digest.match(/.{1,8}/g)?.join(' ') ?? '';
}

/**
 * The 64 hex digits in what someone typed or pasted, or null when it is not
 * one digest. White space, hyphens, colons and a leading label are ignored.
 */
export function typedDigest(typed: string): string | null {
  const digits = typed
    .replace(/^.*sha-?256\)?\s*:/is, '')
    .replace(/[\s\-:]/g, '')
    .toLowerCase();
  return HEX_DIGEST.test(digits) ? digits : null;
}
