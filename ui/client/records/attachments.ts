// Files kept with a record as its evidence: a certificate, a signed statement,
// a report. The database holds what each file is; the bytes live in the
// host's store beside it (or in memory in the browser preview), keyed by
// their SHA-256 so the same file is kept once however often it is attached.

import { attachableTables, MAX_ATTACHMENT_BYTES } from './attachment-kinds';

export { attachableTables, ATTACHMENT_CHUNK_BYTES, MAX_ATTACHMENT_BYTES } from './attachment-kinds';

export type AttachableTable = (typeof attachableTables)[number];

export function isAttachableTable(table: unknown): table is AttachableTable {
  return typeof table === 'string' && (attachableTables as readonly string[]).includes(table);
}

export interface Attachment {
  id: string;
  recordTable: AttachableTable;
  recordId: string;
  /** The file's own name, without any folder. */
  fileName: string;
  mediaType: string;
  /** In bytes. */
  size: number;
  /** 64 lowercase hex digits. */
  sha256: string;
  attachedAt: Date;
}

/** What a stored file's bytes were found to be when hashed again. */
export type AttachmentCheck = 'ok' | 'damaged' | 'missing';

export const DEFAULT_MEDIA_TYPE = 'application/octet-stream';

export const RECORD_GONE = 'The record to attach to no longer exists.';
export const ATTACHMENT_GONE = 'This attachment no longer exists.';

/** A name as a message shows it: quoted, on one line whatever it holds. */
export function quotedName(name: string): string {
  return `\u201c${name.replace(/[\u0000-\u001f\u007f]/g, '?')}\u201d`;
}

/** Megabytes with one decimal, rounded up, so a file over the limit never reads as exactly 50.0 MB. */
export function megabytesUp(size: number): string {
  return (Math.ceil((size * 10) / (1024 * 1024)) / 10).toFixed(1);
}

/** The refusal of a file that cannot be attached, in the host's words; null when it may be sent. */
export function attachmentRefusal(fileName: string, size: number): string | null {
  // A control character or a folder separator would let a name point elsewhere once written out.
  if (fileName === '' || fileName === '.' || fileName === '..' || /[/\\\u0000-\u001f\u007f]/.test(fileName)) {
    return `${quotedName(fileName)} is not a file name.`;
  }
  if (size <= 0) return `${quotedName(fileName)} is empty: there is nothing to attach.`;
  if (size > MAX_ATTACHMENT_BYTES) {
    return `${quotedName(fileName)} is ${megabytesUp(size)} MB; a file attached here may be at most 50 MB.`;
  }
  return null;
}

/** The refusal of a record kind that takes no files, in the host's words. */
export function notAttachableText(table: unknown): string {
  return `${quotedName(String(table))} is not a kind of record that takes files.`;
}

/** The media type to store: the chooser's when it looks like one (a short printable type/subtype), else the generic one. */
export function mediaTypeOf(file: { type: string }): string {
  const given = file.type;
  return given.length > 0 && given.length <= 255 && given.includes('/') && /^[\x21-\x7e]+$/.test(given) ? given : DEFAULT_MEDIA_TYPE;
}

export type AttachProgress = (sent: number, total: number) => void;

/** One file of an evidence export: the attachment and the name the packet lists it under. */
export interface ExportedFileRequest {
  id: string;
  name: string;
}

/** What an evidence export wrote. */
export interface EvidenceExport {
  /** Where it went: the folder's path on the desktop, the .zip file's name in the preview. */
  location: string;
  /** Each file as written, in order; its bytes were checked against this digest on the way. */
  files: { name: string; sha256: string }[];
  /** The packet's PDF in the folder, or null when the page must print it for the user to save there. */
  packetPdf: string | null;
  /** Where the export is one file for the page to save as a download (the preview's .zip). */
  download: { fileName: string; bytes: Blob } | null;
}

export type ExportProgress = (written: number, total: number) => void;

/** The digest list a reviewer checks the folder against: sha256sum's own format. */
export const SUMS_FILE_NAME = 'SHA256SUMS.txt';

export function damagedNotExportedText(fileName: string): string {
  return `${quotedName(fileName)} is damaged: its bytes no longer match their SHA-256, so the packet was not exported.`;
}

export interface AttachmentOperations {
  /** Every attachment, or those of one record kind; by time attached, then name. */
  listAttachments(recordTable?: AttachableTable): Promise<Attachment[]>;
  /** Keeps the file with the record; progress is told as its bytes are sent. */
  attachFile(recordTable: AttachableTable, recordId: string, file: File, onProgress?: AttachProgress): Promise<Attachment>;
  /** Removes the reference; an unknown id is no error. */
  removeAttachment(id: string): Promise<void>;
  /** Opens the file with the system's program for it (a new tab in the preview). */
  openAttachment(id: string): Promise<void>;
  /** The file's bytes, for saving a copy. */
  readAttachment(id: string): Promise<Blob>;
  /** Hashes the stored bytes again. */
  checkAttachment(id: string): Promise<AttachmentCheck>;
  /**
   * Writes the files, in order, into one folder named `folderName` (with the
   * packet's PDF where the window can print it there), each checked against
   * its digest; a damaged or missing file stops the export and nothing is left.
   */
  exportEvidence(folderName: string, files: readonly ExportedFileRequest[], onProgress?: ExportProgress): Promise<EvidenceExport>;
}

/** Base64 of bytes, in slices so a large chunk never overflows the argument list. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let start = 0; start < bytes.length; start += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}
