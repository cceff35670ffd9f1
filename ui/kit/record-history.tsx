// The "History" link of a record's card and the list of changes it opens,
// newest first, in plain words. Changes after signing are marked in red and
// in words. The shell provides the data client, so a card needs only the
// record's table and id.
import { createContext, useContext, useEffect, useId, useState, type ReactNode } from 'react';
import type { HistoryEntry, HistoryOperations, HistoryTable } from '../client/records/history';
import { AFTER_SIGNING_TEXT, changedAtText, entryHeadline, entrySentences } from '../client/rules/history-words';
import { TextLinkButton } from './buttons';
import { messageOf } from './notices';
import './record-history.css';

const HistoryContext = createContext<HistoryOperations | null>(null);

export function HistoryProvider({ client, children }: { client: HistoryOperations; children: ReactNode }) {
  return <HistoryContext.Provider value={client}>{children}</HistoryContext.Provider>;
}

/** One change: when, what happened, and each field's change as a sentence. */
export function HistoryEntryItem({ entry, showRecord = false }: { entry: HistoryEntry; showRecord?: boolean }) {
  const sentences = entrySentences(entry);
  return (
    <li className={entry.afterSigning ? 'orv-history-entry orv-history-after-signing' : 'orv-history-entry'}>
      <div className="orv-history-head">
        <time dateTime={entry.changedAt}>{changedAtText(entry)}</time>
        <span className="orv-history-headline">
          {entryHeadline(entry)}
          {showRecord && entry.recordLabel ? <>: <span className="orv-history-record">{entry.recordLabel}</span></> : null}
        </span>
        {entry.afterSigning ? <strong className="orv-history-flag">{AFTER_SIGNING_TEXT}</strong> : null}
      </div>
      {sentences.length > 0 ? (
        <ul className="orv-history-sentences">
          {sentences.map((sentence, index) => (
            <li key={index}>{sentence}</li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}

type Loaded = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; entries: HistoryEntry[] };

/** A record's history, read when shown. */
export function RecordHistoryList({ table, recordId, id }: { table: HistoryTable; recordId: string; id?: string }) {
  const client = useContext(HistoryContext);
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  useEffect(() => {
    let current = true;
    if (!client) return;
    client.listRecordHistory(table, recordId).then(
      (entries) => current && setLoaded({ state: 'ready', entries }),
      (failure) => current && setLoaded({ state: 'failed', message: messageOf(failure) }),
    );
    return () => {
      current = false;
    };
  }, [client, table, recordId]);

  return (
    <section id={id} className="orv-history" aria-label="History" aria-busy={loaded.state === 'loading'}>
      {loaded.state === 'loading' ? <p className="orv-history-note">Reading the history…</p> : null}
      {loaded.state === 'failed' ? (
        <p className="orv-history-note orv-history-failed" role="alert">{`Couldn\u2019t read the history: ${loaded.message}`}</p>
      ) : null}
      {loaded.state === 'ready' && loaded.entries.length === 0 ? (
        <p className="orv-history-note">No changes recorded yet: the history starts with the first change after this version was installed.</p>
      ) : null}
      {loaded.state === 'ready' && loaded.entries.length > 0 ? (
        <ol className="orv-history-list">
          {loaded.entries.map((entry) => (
            <HistoryEntryItem key={entry.id} entry={entry} />
          ))}
        </ol>
      ) : null}
    </section>
  );
}

/** The "History" link of a card; the history opens below it inside the card. */
export function HistoryLink({ table, recordId, name }: { table: HistoryTable; recordId: string; name?: string }) {
  const [open, setOpen] = useState(false);
  const panel = useId();
  return (
    <div className="orv-history-link">
      <TextLinkButton
        aria-expanded={open}
        aria-controls={open ? panel : undefined}
        aria-label={name ? `History of ${name}` : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        {open ? 'Hide history' : 'History'}
      </TextLinkButton>
      {open ? <RecordHistoryList table={table} recordId={recordId} id={panel} /> : null}
    </div>
  );
}
