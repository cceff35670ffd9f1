// The evidence digest of a value: the SHA-256 of its canonical JSON text.
// Inside the host the host computes it, so a report printed from the
// application carries the host's digest; the browser preview computes the
// same digest here.
import { evidence, isInsideHost } from '../host';
import { canonicalJson } from './canonical-json';
import { sha256Hex } from './sha256';

/** 64 lowercase hex digits. A value that is not plain JSON is refused alike inside and outside the host. */
export async function evidenceDigest(value: unknown): Promise<string> {
  // Checked here as well inside the host: the transport would quietly drop an undefined member.
  const text = canonicalJson(value);
  if (isInsideHost()) return evidence.digest(value);
  return sha256Hex(text);
}

/** The browser preview's way, inside the host too: for comparing the two. */
export async function localEvidenceDigest(value: unknown): Promise<string> {
  return sha256Hex(canonicalJson(value));
}
