// What a page shows before and instead of its records.

export function LoadingNotice() {
  return <p className="orv-loading">Loading…</p>;
}

/** The usual read-failure wording, naming what the page reads ("staff data", "findings data"…). */
export function readFailureText(object: string): string {
  return (
    `Couldn\u2019t read the ${object} \u2014 your records are intact. Close and reopen the app; ` +
    'if this persists, check that no backup or antivirus tool is holding the database file.'
  );
}

/** `text` is for the pages whose notice departs from the usual wording. */
export type ReadFailureNoticeProps = { object: string } | { text: string };

export function ReadFailureNotice(props: ReadFailureNoticeProps) {
  return (
    <p className="orv-read-failure" role="alert">
      {'text' in props ? props.text : readFailureText(props.object)}
    </p>
  );
}

/** "Save failed: …" / "Delete failed: …" with the error's own message. */
export function actionFailedText(action: 'Save' | 'Delete', error: unknown): string {
  const message = error instanceof Error ? error.message : String(error);
  return `${action} failed: ${message}`;
}
