// Attachments in the browser preview: the files' bytes kept in memory as
// Blobs keyed by their SHA-256, with the same refusals as the host. Nothing
// is saved; a reload forgets them.
import { TENANT_ID, idPrefixes, newId } from '../conventions/ids';
import {
  ATTACHMENT_GONE,
  RECORD_GONE,
  attachmentRefusal,
  attachableTables,
  isAttachableTable,
  notAttachableText,
  mediaTypeOf,
  type AttachableTable,
  type Attachment,
  type AttachmentCheck,
  type AttachmentOperations,
  type AttachProgress,
  SUMS_FILE_NAME,
  damagedNotExportedText,
  quotedName,
  type EvidenceExport,
  type ExportedFileRequest,
  type ExportProgress,
} from '../records/attachments';
import { storeLists } from './history-preview';
import { storedZip, type ZipEntry } from './stored-zip';
import { compareText, copy, removeWhere, type PreviewAttachment, type PreviewStore } from './preview-store';

async function sha256OfBytes(bytes: ArrayBuffer): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error('SHA-256 is not available here: the page is not a secure context');
  const digest = await subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function recordExists(store: PreviewStore, table: AttachableTable, id: string): boolean {
  return (store[storeLists[table]] as ReadonlyArray<{ id: string }>).some((record) => record.id === id);
}

function asRead(stored: PreviewAttachment): Attachment {
  const { tenantId: _tenant, ...attachment } = stored;
  return copy(attachment);
}

/**
 * What the database's delete triggers do: a record gone takes its
 * attachments with it, and bytes no attachment names are let go.
 */
export function dropOrphanAttachments(store: PreviewStore): void {
  const live = new Map(attachableTables.map((table) => [table, new Set((store[storeLists[table]] as ReadonlyArray<{ id: string }>).map((record) => record.id))]));
  removeWhere(store.attachments, (attachment) => !live.get(attachment.recordTable)?.has(attachment.recordId));
  const named = new Set(store.attachments.map((attachment) => attachment.sha256));
  for (const digest of [...store.attachmentBytes.keys()]) if (!named.has(digest)) store.attachmentBytes.delete(digest);
}

export function attachmentPreview(store: PreviewStore): AttachmentOperations {
  const find = (id: string): PreviewAttachment => {
    const found = store.attachments.find((attachment) => attachment.id === id);
    if (!found) throw new Error(ATTACHMENT_GONE);
    return found;
  };
  const read = async (id: string): Promise<Blob> => {
    const attachment = find(id);
    const bytes = store.attachmentBytes.get(attachment.sha256);
    if (!bytes) throw new Error(`the bytes of \u201c${attachment.fileName}\u201d are missing`);
    return bytes.slice(0, bytes.size, attachment.mediaType);
  };

  return {
    async listAttachments(recordTable?: AttachableTable): Promise<Attachment[]> {
      if (recordTable !== undefined && !isAttachableTable(recordTable)) throw new Error(notAttachableText(recordTable));
      return store.attachments
        .filter((attachment) => recordTable === undefined || attachment.recordTable === recordTable)
        .sort(
          (a, b) =>
            a.attachedAt.getTime() - b.attachedAt.getTime() || compareText(a.fileName, b.fileName) || compareText(a.id, b.id),
        )
        .map(asRead);
    },

    async attachFile(recordTable: AttachableTable, recordId: string, file: File, onProgress?: AttachProgress): Promise<Attachment> {
      if (!isAttachableTable(recordTable)) throw new Error(notAttachableText(recordTable));
      const refusal = attachmentRefusal(file.name, file.size);
      if (refusal) throw new Error(refusal);
      if (!recordExists(store, recordTable, recordId)) throw new Error(RECORD_GONE);
      onProgress?.(0, file.size);
      // A copy of the bytes, not the File: the file on disk may change or go after it is chosen.
      const bytes = await file.arrayBuffer();
      const sha256 = await sha256OfBytes(bytes);
      // The record may have gone while the file was read, as the host checks again at finish.
      if (!recordExists(store, recordTable, recordId)) throw new Error(RECORD_GONE);
      if (!store.attachmentBytes.has(sha256)) store.attachmentBytes.set(sha256, new Blob([bytes], { type: mediaTypeOf(file) }));
      const stored: PreviewAttachment = {
        id: newId(idPrefixes.attachment),
        tenantId: TENANT_ID,
        recordTable,
        recordId,
        fileName: file.name,
        mediaType: mediaTypeOf(file),
        size: bytes.byteLength,
        sha256,
        attachedAt: new Date(),
      };
      store.attachments.push(stored);
      onProgress?.(file.size, file.size);
      return asRead(stored);
    },

    async removeAttachment(id: string): Promise<void> {
      removeWhere(store.attachments, (attachment) => attachment.id === id);
      dropOrphanAttachments(store);
    },

    async openAttachment(id: string): Promise<void> {
      const blob = await read(id);
      const url = URL.createObjectURL(blob);
      window.open(url, '_blank', 'noopener');
      // Long enough for the new tab to load it.
      setTimeout(() => URL.revokeObjectURL(url), 60_000);
    },

    readAttachment: read,

    async checkAttachment(id: string): Promise<AttachmentCheck> {
      const attachment = find(id);
      const bytes = store.attachmentBytes.get(attachment.sha256);
      if (!bytes) return 'missing';
      return (await sha256OfBytes(await bytes.arrayBuffer())) === attachment.sha256 ? 'ok' : 'damaged';
    },

    // One .zip for the page to save: a folder of the files and their sums.
    // The packet's PDF is the user's to add, from the print dialog.
    async exportEvidence(folderName: string, files: readonly ExportedFileRequest[], onProgress?: ExportProgress): Promise<EvidenceExport> {
      const folder = folderName.replaceAll('/', '-');
      const entries: ZipEntry[] = [];
      const written: EvidenceExport['files'] = [];
      const taken = new Set([SUMS_FILE_NAME.toLowerCase()]);
      onProgress?.(0, files.length);
      for (const [index, file] of files.entries()) {
        const attachment = find(file.id);
        if (attachmentRefusal(file.name, 1) !== null) throw new Error(`${quotedName(file.name)} is not a file name.`);
        if (taken.has(file.name.toLowerCase())) throw new Error(`Two files of the export would be named ${quotedName(file.name)}.`);
        taken.add(file.name.toLowerCase());
        const stored = store.attachmentBytes.get(attachment.sha256);
        if (!stored) throw new Error(`The bytes of ${quotedName(attachment.fileName)} are missing from the attachment store, so the packet was not exported.`);
        const bytes = new Uint8Array(await stored.arrayBuffer());
        if ((await sha256OfBytes(bytes.buffer)) !== attachment.sha256) throw new Error(damagedNotExportedText(attachment.fileName));
        entries.push({ name: `${folder}/${file.name}`, bytes });
        written.push({ name: file.name, sha256: attachment.sha256 });
        onProgress?.(index + 1, files.length);
      }
      const sums = written.map((file) => `${file.sha256}  ${file.name}\n`).join('');
      entries.push({ name: `${folder}/${SUMS_FILE_NAME}`, bytes: new TextEncoder().encode(sums) });
      const fileName = `${folder}.zip`;
      return { location: fileName, files: written, packetPdf: null, download: { fileName, bytes: storedZip(entries) } };
    },
  };
}
