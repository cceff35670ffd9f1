// A record's attached files, under the record: each one's name (opens it),
// size and date, "Save a copy" and the two-step remove; an "Attach file"
// button with the system's file chooser, and files dropped onto the record.
// The page reads its attachments once (useRecordAttachments) and places
// <RecordAttachments> under each record with that record's own.
import { createContext, useCallback, useContext, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import {
  attachmentRefusal,
  type AttachableTable,
  type Attachment,
  type AttachmentCheck,
  type AttachmentOperations,
} from '../client/records/attachments';
import { TextLinkButton, SmallButton } from './buttons';
import { ConfirmButton } from './confirm-button';
import { downloadBlob } from './download';
import { ErrorLine, actionFailedText, messageOf } from './notices';
import './kit.css';

const AttachmentContext = createContext<AttachmentOperations | null>(null);

/** The shell provides the data client, so a record needs only its table and id. */
export function AttachmentProvider({ client, children }: { client: AttachmentOperations; children: ReactNode }) {
  return <AttachmentContext.Provider value={client}>{children}</AttachmentContext.Provider>;
}

function useAttachmentClient(): AttachmentOperations {
  const client = useContext(AttachmentContext);
  if (!client) throw new Error('RecordAttachments needs an AttachmentProvider');
  return client;
}

/** "820 KB", "12.4 MB". */
export function fileSizeText(bytes: number): string {
  const kilobytes = Math.max(1, Math.round(bytes / 1024));
  // Just under a megabyte rounds to 1024 KB: that reads as 1.0 MB.
  if (kilobytes < 1024) return `${kilobytes} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

// When a file was attached is an instant: shown as the day it was here.
const attachedDay = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });
export function attachedText(attachment: Attachment): string {
  return `attached ${attachedDay.format(attachment.attachedAt)}`;
}

/** The words a two-step delete adds for a record's files: "" or " + 2 attachments". */
export function withAttachmentsText(count: number): string {
  if (count === 0) return '';
  return count === 1 ? ' + 1 attachment' : ` + ${count} attachments`;
}

/** A record's two-step delete asks in its own words, or says how many files go with it: "Delete + 2 attachments?". */
export function deleteConfirmText(plain: string, count: number, verb: 'Delete' | 'Remove' = 'Delete'): string {
  return count === 0 ? plain : `${verb}${withAttachmentsText(count)}?`;
}

/** What a card needs of its record's files: hand it to RecordAttachments as it is. */
export interface RecordFiles {
  attachments: readonly Attachment[];
  onChanged: () => Promise<void>;
}

export interface PageAttachments {
  /** A record's files, by time attached; empty while the page's read runs or after it failed. */
  of(table: AttachableTable, recordId: string): Attachment[];
  /** The same, with the reload a card calls after a change. */
  files(table: AttachableTable, recordId: string): RecordFiles;
  /** Reads them again, after a file is attached or removed. */
  reload(): Promise<void>;
  /** The read failed: the message, shown once on the page. */
  readFailure: string | null;
}

const keyOf = (table: string, recordId: string) => `${table}\u0000${recordId}`;
const NONE: Attachment[] = [];

/** A page's attachments, read once for all its records: one read for one kind, else all kinds in one read. */
export function useRecordAttachments(tables: readonly AttachableTable[]): PageAttachments {
  const client = useAttachmentClient();
  const [byRecord, setByRecord] = useState<Map<string, Attachment[]>>(new Map());
  const [readFailure, setReadFailure] = useState<string | null>(null);
  const latest = useRef(0);
  const wanted = tables.join(',');

  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    const kinds = wanted.split(',') as AttachableTable[];
    try {
      const read = kinds.length === 1 ? await client.listAttachments(kinds[0]) : await client.listAttachments();
      if (ticket !== latest.current) return;
      const grouped = new Map<string, Attachment[]>();
      for (const attachment of read) {
        if (!kinds.includes(attachment.recordTable)) continue;
        const key = keyOf(attachment.recordTable, attachment.recordId);
        grouped.set(key, [...(grouped.get(key) ?? []), attachment]);
      }
      setByRecord(grouped);
      setReadFailure(null);
    } catch (failure) {
      if (ticket !== latest.current) return;
      setReadFailure(`Couldn\u2019t read the attached files: ${messageOf(failure)}`);
    }
  }, [client, wanted]);

  useEffect(() => {
    void reload();
    return () => {
      latest.current += 1;
    };
  }, [reload]);

  const of = useCallback((table: AttachableTable, recordId: string) => byRecord.get(keyOf(table, recordId)) ?? NONE, [byRecord]);
  const files = useCallback((table: AttachableTable, recordId: string) => ({ attachments: of(table, recordId), onChanged: reload }), [of, reload]);
  return { of, files, reload, readFailure };
}

// Each stored file is hashed again once a run, one at a time, when first listed.
const checked = new Map<string, Promise<AttachmentCheck | null>>();
let checking: Promise<unknown> = Promise.resolve();
function checkOnce(client: AttachmentOperations, attachment: Pick<Attachment, 'id' | 'sha256'>): Promise<AttachmentCheck | null> {
  const key = `${attachment.id}\u0000${attachment.sha256}`;
  let found = checked.get(key);
  if (!found) {
    // A check that cannot run says nothing about the file.
    found = checking.then(() => client.checkAttachment(attachment.id)).catch(() => null);
    checking = found;
    checked.set(key, found);
  }
  return found;
}

function useCheck(client: AttachmentOperations, attachment: Pick<Attachment, 'id' | 'sha256'>): AttachmentCheck | null {
  const [result, setResult] = useState<AttachmentCheck | null>(null);
  const { id, sha256 } = attachment;
  useEffect(() => {
    let current = true;
    void checkOnce(client, { id, sha256 }).then((found) => current && setResult(found));
    return () => {
      current = false;
    };
  }, [client, id, sha256]);
  return result;
}

/** The check's word beside a file listed elsewhere (the packet): nothing while it runs or when the file is whole. */
export function AttachmentCheckMark({ id, sha256 }: Pick<Attachment, 'id' | 'sha256'>) {
  const client = useAttachmentClient();
  const check = useCheck(client, { id, sha256 });
  return <CheckMark check={check} />;
}

function CheckMark({ check }: { check: AttachmentCheck | null }) {
  if (check !== 'damaged' && check !== 'missing') return null;
  return <strong className="orv-attachment-damaged">{check === 'damaged' ? DAMAGED : MISSING}</strong>;
}

const DAMAGED = 'damaged';
// As dense as the small button beside it.
const DENSE = { padding: '4px 10px', fontSize: 11 };
const MISSING = 'missing from the store';

/** Where "Save a copy" put the file, in the words the other downloads use. */
export function savedCopyText(fileName: string): string {
  return `Saved a copy of \u201c${fileName}\u201d to your Downloads.`;
}

function AttachmentItem({
  attachment,
  onRemoved,
  onError,
  onSaved,
}: {
  attachment: Attachment;
  onRemoved: () => Promise<void>;
  onError: (message: string | null) => void;
  onSaved: (message: string | null) => void;
}) {
  const client = useAttachmentClient();
  const check = useCheck(client, attachment);
  const [busy, setBusy] = useState(false);
  const name = attachment.fileName;

  const act = async (work: () => Promise<void>, failed: (failure: unknown) => string) => {
    setBusy(true);
    onError(null);
    onSaved(null);
    try {
      await work();
    } catch (failure) {
      onError(failed(failure));
    } finally {
      setBusy(false);
    }
  };

  const open = () => act(() => client.openAttachment(attachment.id), (failure) => `Couldn\u2019t open \u201c${name}\u201d: ${messageOf(failure)}`);
  const save = () =>
    act(
      async () => {
        // A file whose bytes no longer match its digest is never handed out as if whole.
        const state = await client.checkAttachment(attachment.id);
        if (state === 'damaged') throw new Error('its stored bytes no longer match the file that was attached');
        if (state === 'missing') throw new Error('its bytes are missing from the store');
        downloadBlob(await client.readAttachment(attachment.id), name);
        onSaved(savedCopyText(name));
      },
      (failure) => `Couldn\u2019t save a copy of \u201c${name}\u201d: ${messageOf(failure)}`,
    );
  const remove = () =>
    act(
      async () => {
        await client.removeAttachment(attachment.id);
        await onRemoved();
      },
      (failure) => actionFailedText('Delete', failure),
    );

  return (
    <li className="orv-attachment">
      <TextLinkButton disabled={busy} aria-label={`Open ${name}`} onClick={() => void open()}>
        {name}
      </TextLinkButton>
      <span className="orv-attachment-facts">
        {` ${fileSizeText(attachment.size)} \u00b7 ${attachedText(attachment)}`}
      </span>
      <CheckMark check={check} />
      <span className="orv-attachment-tools">
        <SmallButton disabled={busy} aria-label={`Save a copy of ${name}`} onClick={() => void save()}>
          Save a copy
        </SmallButton>
        {/* "Remove file", not "Remove": beside a record's own Remove it must not be mistaken for it. */}
        <ConfirmButton
          label="Remove file"
          confirmLabel="Remove file?"
          name={`Remove file ${name}`}
          disabled={busy}
          style={DENSE}
          onConfirm={() => void remove()}
        />
      </span>
    </li>
  );
}

interface Sending {
  fileName: string;
  sent: number;
  total: number;
}

export interface RecordAttachmentsProps extends RecordFiles {
  table: AttachableTable;
  recordId: string;
  /** How the record is called in the labels: "F-0003 Late reviews". */
  recordName: string;
}

/**
 * The record's files. Files dropped anywhere on the record's own element
 * (the nearest ancestor marked data-attach-drop, else the card around it)
 * are attached too.
 */
export function RecordAttachments({ table, recordId, recordName, attachments, onChanged }: RecordAttachmentsProps) {
  const client = useAttachmentClient();
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const [sending, setSending] = useState<Sending | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const listId = useId();
  const busy = sending !== null;

  const attach = useCallback(
    async (files: readonly File[]) => {
      if (files.length === 0 || sending) return;
      setError(null);
      const refused: string[] = [];
      let attached = 0;
      for (const file of files) {
        // Told at once, without waiting on the host: the same words it would use.
        const refusal = attachmentRefusal(file.name, file.size);
        if (refusal) {
          refused.push(refusal);
          continue;
        }
        setSending({ fileName: file.name, sent: 0, total: file.size });
        try {
          await client.attachFile(table, recordId, file, (sent, total) => setSending({ fileName: file.name, sent, total }));
          attached += 1;
        } catch (failure) {
          refused.push(messageOf(failure));
        }
      }
      setSending(null);
      if (refused.length > 0) setError(refused.join(' '));
      if (attached > 0) await onChanged();
    },
    [client, table, recordId, onChanged, sending],
  );

  // Dropping files: on the record's element, shown while files are over it.
  const attachRef = useRef(attach);
  attachRef.current = attach;
  useEffect(() => {
    const own = root.current;
    if (!own) return undefined;
    const zone = own.closest<HTMLElement>('[data-attach-drop]') ?? own.closest<HTMLElement>('.orv-card') ?? own;
    let depth = 0;
    const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes('Files') ?? false;
    // Each stops at the innermost record: a row inside another record's card lights up alone.
    const enter = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.stopPropagation();
      depth += 1;
      zone.classList.add('orv-attach-drop-active');
      setDragging(true);
    };
    const over = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      // Without this the browser would open the file in place of the app.
      event.preventDefault();
      event.stopPropagation();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const leave = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.stopPropagation();
      depth = Math.max(0, depth - 1);
      if (depth === 0) {
        zone.classList.remove('orv-attach-drop-active');
        setDragging(false);
      }
    };
    const drop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.stopPropagation();
      depth = 0;
      zone.classList.remove('orv-attach-drop-active');
      setDragging(false);
      void attachRef.current(Array.from(event.dataTransfer?.files ?? []));
    };
    zone.addEventListener('dragenter', enter);
    zone.addEventListener('dragover', over);
    zone.addEventListener('dragleave', leave);
    zone.addEventListener('drop', drop);
    return () => {
      zone.removeEventListener('dragenter', enter);
      zone.removeEventListener('dragover', over);
      zone.removeEventListener('dragleave', leave);
      zone.removeEventListener('drop', drop);
      zone.classList.remove('orv-attach-drop-active');
    };
  }, []);

  const percent = sending && sending.total > 0 ? Math.round((sending.sent / sending.total) * 100) : 0;

  return (
    <div ref={root} className="orv-attachments">
      {attachments.length > 0 ? (
        <ul className="orv-attachment-list" id={listId} aria-label={`Files attached to ${recordName}`}>
          {attachments.map((attachment) => (
            <AttachmentItem
              key={attachment.id}
              attachment={attachment}
              onRemoved={onChanged}
              onError={setError}
              onSaved={setSaved}
            />
          ))}
        </ul>
      ) : null}
      <div className="orv-attachment-bar">
        <SmallButton disabled={busy} aria-label={`Attach file to ${recordName}`} onClick={() => input.current?.click()}>
          Attach file
        </SmallButton>
        <input
          ref={input}
          type="file"
          multiple
          hidden
          tabIndex={-1}
          aria-label={`Files to attach to ${recordName}`}
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            // The same file chosen again must fire again.
            event.target.value = '';
            void attach(files);
          }}
        />
        {dragging ? <span className="orv-attach-drop-hint">{`Drop to attach to ${recordName}`}</span> : null}
        {sending ? (
          <span className="orv-attach-progress">
            <progress max={100} value={percent} aria-label={`Sending ${sending.fileName}`} />
            {/* Announced once per file, not at every step of the bar. */}
            <span role="status">{`Sending \u201c${sending.fileName}\u201d\u2026`}</span>
            <span aria-hidden="true">{` ${percent}%`}</span>
          </span>
        ) : null}
      </div>
      <ErrorLine message={error} className="orv-attachment-error" />
      {saved ? (
        <p className="orv-attachment-saved" role="status">
          {saved}
        </p>
      ) : null}
    </div>
  );
}
