// The opt-in version check and the evaluation-season reminder. The check
// sends nothing about the user: a plain GET of one public file, no cache,
// given up after six seconds; every failure ends it silently.

/** Newer only when both texts are valid versions and the first is greater. */
export function isNewerVersion(first: string, second: string): boolean {
  const a = versionParts(first);
  const b = versionParts(second);
  if (!a || !b) return false;
  for (let index = 0; index < Math.max(a.length, b.length); index += 1) {
    const difference = (a[index] ?? 0) - (b[index] ?? 0);
    if (difference !== 0) return difference > 0;
  }
  return false;
}

/** "v1.8.0" → [1, 8, 0]; null for more than four parts or a part that is not all digits. */
function versionParts(text: string): number[] | null {
  const trimmed = text.trim().replace(/^[vV]/, '');
  const parts = trimmed.split('.');
  if (parts.length > 4 || parts.some((part) => !/^\d+$/.test(part))) return null;
  return parts.map(Number);
}

/** October, November, and 1 to 15 December by the computer's clock. */
export function isEvaluationSeason(now: Date): boolean {
  const month = now.getMonth();
  return month === 9 || month === 10 || (month === 11 && now.getDate() <= 15);
}

export interface UpdateResult {
  latest: string;
  /** The release page: the file's own address when it is on the maker's site, else the product page. */
  releasePage: string;
}

const LATEST = /^\d+\.\d+(\.\d+)?$/;

/** The version file's answer, or null when it is void. */
export function readVersionFile(body: unknown, productPage: string): UpdateResult | null {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return null;
  const { latest, url } = body as { latest?: unknown; url?: unknown };
  if (typeof latest !== 'string' || !LATEST.test(latest.trim())) return null;
  return { latest: latest.trim(), releasePage: acceptedReleasePage(url, productPage) };
}

function acceptedReleasePage(url: unknown, productPage: string): string {
  if (typeof url !== 'string') return productPage;
  try {
    const page = new URL(url);
    return page.protocol === 'https:' && page.host === new URL(productPage).host ? page.href : productPage;
  } catch {
    return productPage;
  }
}

export const VERSION_CHECK_TIMEOUT_MS = 6000;

/** Fetches and reads the version file; null on any failure. */
export async function fetchLatestVersion(
  versionFileUrl: string,
  productPage: string,
  timeoutMs: number = VERSION_CHECK_TIMEOUT_MS,
): Promise<UpdateResult | null> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  try {
    const response = await fetch(versionFileUrl, { method: 'GET', cache: 'no-store', signal: abort.signal });
    if (!response.ok) return null;
    return readVersionFile(await response.json(), productPage);
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}
