// JSON columns are read with a safe default: a broken value shows the row
// with the default and a console warning, and the stored text stays as it is.

export function readJsonColumn<T>(text: string | null | undefined, fallback: T, context: string): T {
  if (text === null || text === undefined || text === '') return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    console.warn(`corrupt JSON in ${context}; showing a safe default for that row`);
    return fallback;
  }
}
