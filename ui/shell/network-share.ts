// The network-share check: an application data folder redirected to a network
// location can corrupt the SQLite file, so the shell warns about it.

/** A UNC path (two backslashes) or one written with two forward slashes. */
export function isNetworkPath(path: string): boolean {
  return path.startsWith('\\\\') || path.toLowerCase().startsWith('//');
}

/**
 * The application data folder when it lies on a network share, else null.
 * Any failure of the lookup counts as "not a network share": the banner is a
 * warning, never a reason to stop.
 */
export async function networkDataFolder(appDataDir: () => Promise<string>): Promise<string | null> {
  try {
    const path = await appDataDir();
    return typeof path === 'string' && isNetworkPath(path) ? path : null;
  } catch {
    return null;
  }
}
