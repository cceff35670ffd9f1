// SHA-256 through Web Crypto, as 64 lowercase hex digits.

/** The SHA-256 of the text's UTF-8 bytes. */
export async function sha256Hex(text: string): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  // Web Crypto exists only in secure contexts: the host's scheme, localhost and files qualify.
  if (!subtle) throw new Error('SHA-256 is not available here: the page is not a secure context');
  const digest = await subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}
