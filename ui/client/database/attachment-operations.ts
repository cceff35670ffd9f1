// Attachments over the host: what each file is, in the attachment table
// (plain SQL), and its bytes through the host's narrow attachment commands,
// one base64 chunk of at most 1 MiB at a time so a large file never sits in
// memory as one string or as an array of numbers.
import { invoke } from '../host';
import { hostCommands } from '../host-commands';
import {
  ATTACHMENT_CHUNK_BYTES,
  ATTACHMENT_GONE,
  attachmentRefusal,
  base64ToBytes,
  bytesToBase64,
  isAttachableTable,
  notAttachableText,
  mediaTypeOf,
  type AttachableTable,
  type Attachment,
  type AttachmentCheck,
  type AttachmentOperations,
  type AttachProgress,
  type EvidenceExport,
  type ExportedFileRequest,
  type ExportProgress,
} from '../records/attachments';
import type { Database } from './database';

interface AttachmentRow {
  id: string;
  record_table: AttachableTable;
  record_id: string;
  file_name: string;
  media_type: string;
  size: number;
  sha256: string;
  attached_at: string;
}

/** The same row as finish returns it: the time as ISO text. */
type HostAttachment = Omit<Attachment, 'attachedAt'> & { attachedAt: string };

const COLUMNS = 'id, record_table, record_id, file_name, media_type, size, sha256, attached_at';

function fromRow(row: AttachmentRow): Attachment {
  return {
    id: row.id,
    recordTable: row.record_table,
    recordId: row.record_id,
    fileName: row.file_name,
    mediaType: row.media_type,
    size: Number(row.size),
    sha256: row.sha256,
    attachedAt: new Date(row.attached_at),
  };
}

function fromHost(row: HostAttachment): Attachment {
  return { ...row, size: Number(row.size), attachedAt: new Date(row.attachedAt) };
}

export function attachmentOperations(db: Database): AttachmentOperations {
  const one = async (id: string): Promise<Attachment> => {
    const [row] = await db.select<AttachmentRow>(`SELECT ${COLUMNS} FROM attachment WHERE id = $1`, [id]);
    if (!row) throw new Error(ATTACHMENT_GONE);
    return fromRow(row);
  };

  return {
    async listAttachments(recordTable?: AttachableTable): Promise<Attachment[]> {
      if (recordTable !== undefined && !isAttachableTable(recordTable)) throw new Error(notAttachableText(recordTable));
      const rows = recordTable
        ? await db.select<AttachmentRow>(`SELECT ${COLUMNS} FROM attachment WHERE record_table = $1 ORDER BY attached_at, file_name, id`, [recordTable])
        : await db.select<AttachmentRow>(`SELECT ${COLUMNS} FROM attachment ORDER BY attached_at, file_name, id`);
      return rows.map(fromRow);
    },

    async attachFile(recordTable: AttachableTable, recordId: string, file: File, onProgress?: AttachProgress): Promise<Attachment> {
      if (!isAttachableTable(recordTable)) throw new Error(notAttachableText(recordTable));
      const refusal = attachmentRefusal(file.name, file.size);
      if (refusal) throw new Error(refusal);
      const handle = await db.open();
      const { upload } = await invoke<{ upload: string }>(hostCommands.attachmentsBegin, {
        db: handle,
        recordTable,
        recordId,
        fileName: file.name,
        mediaType: mediaTypeOf(file),
        size: file.size,
      });
      try {
        onProgress?.(0, file.size);
        let offset = 0;
        while (offset < file.size) {
          const chunk = new Uint8Array(await file.slice(offset, offset + ATTACHMENT_CHUNK_BYTES).arrayBuffer());
          if (chunk.length === 0) throw new Error(`\u201c${file.name}\u201d could not be read to the end.`);
          const received = await invoke<number>(hostCommands.attachmentsWrite, { upload, offset, data: bytesToBase64(chunk) });
          offset += chunk.length;
          if (received !== offset) throw new Error(`the host holds ${received} of the ${offset} bytes sent`);
          onProgress?.(offset, file.size);
        }
        return fromHost(await invoke<HostAttachment>(hostCommands.attachmentsFinish, { upload }));
      } catch (failure) {
        // Tell the host to drop what it holds; the first failure is the one to report.
        await invoke<null>(hostCommands.attachmentsCancel, { upload }).catch(() => undefined);
        throw failure;
      }
    },

    async removeAttachment(id: string): Promise<void> {
      await db.execute('DELETE FROM attachment WHERE id = $1', [id]);
    },

    async openAttachment(id: string): Promise<void> {
      const handle = await db.open();
      await invoke<null>(hostCommands.attachmentsOpen, { db: handle, id });
    },

    async readAttachment(id: string): Promise<Blob> {
      const attachment = await one(id);
      const handle = await db.open();
      const parts: Uint8Array<ArrayBuffer>[] = [];
      let offset = 0;
      while (offset < attachment.size) {
        const length = Math.min(ATTACHMENT_CHUNK_BYTES, attachment.size - offset);
        const bytes = base64ToBytes(await invoke<string>(hostCommands.attachmentsRead, { db: handle, id, offset, length }));
        if (bytes.length === 0) throw new Error(`\u201c${attachment.fileName}\u201d ends early in the store.`);
        parts.push(bytes);
        offset += bytes.length;
      }
      return new Blob(parts, { type: attachment.mediaType });
    },

    async checkAttachment(id: string): Promise<AttachmentCheck> {
      const handle = await db.open();
      return invoke<AttachmentCheck>(hostCommands.attachmentsCheck, { db: handle, id });
    },

    async exportEvidence(folderName: string, files: readonly ExportedFileRequest[], onProgress?: ExportProgress): Promise<EvidenceExport> {
      const handle = await db.open();
      const { export: token } = await invoke<{ export: string }>(hostCommands.exportBegin, { db: handle, folder: folderName });
      try {
        onProgress?.(0, files.length);
        for (const [index, file] of files.entries()) {
          await invoke<{ name: string; sha256: string }>(hostCommands.exportFile, { export: token, id: file.id, name: file.name });
          onProgress?.(index + 1, files.length);
        }
        const done = await invoke<{ folder: string; files: EvidenceExport['files']; packetPdf: string | null }>(hostCommands.exportFinish, {
          export: token,
        });
        return { location: done.folder, files: done.files, packetPdf: done.packetPdf, download: null };
      } catch (failure) {
        // The host drops a failed export itself; this covers a failure on the way to it.
        await invoke<null>(hostCommands.exportCancel, { export: token }).catch(() => undefined);
        throw failure;
      }
    },
  };
}
