// A duplicate reported by the database becomes the operation's own message;
// the bridge's error stays attached as the cause.

export function isUniqueViolation(error: unknown): boolean {
  const message = error instanceof Error ? error.message : String(error);
  return /unique/i.test(message);
}

export async function translateUnique<T>(write: () => Promise<T>, friendlyMessage: string): Promise<T> {
  try {
    return await write();
  } catch (error) {
    if (isUniqueViolation(error)) throw new Error(friendlyMessage, { cause: error });
    throw error;
  }
}
