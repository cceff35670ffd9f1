// The governance (audit) committee: its standing roster and the log of what
// the audit organisation communicated to it.
import { nowStamp } from '../conventions/dates';
import { newId, idPrefixes, TENANT_ID } from '../conventions/ids';
import type {
  CommitteeCommunication,
  CommitteeCommunicationInput,
  CommitteeCommunicationPatch,
  CommitteeMember,
  CommitteeMemberInput,
  CommitteeMemberPatch,
  QualityRegisterOperations,
} from '../records/quality';
import type { Database } from './database';
import { applyPatch, columnsOf, type PatchColumn } from './patch-update';
import { commPatchFields, memberPatchFields, yearStartText } from '../rules/quality-register-rules';

const MEMBER_COLS = 'id, tenant_id, name, role, term_start, term_end, note';
const COMM_COLS = 'id, tenant_id, comm_date, comm_type, subject, method, note';

interface MemberRow {
  id: string;
  tenant_id: string;
  name: string;
  role: string | null;
  term_start: string | null;
  term_end: string | null;
  note: string | null;
}

interface CommRow {
  id: string;
  tenant_id: string;
  comm_date: string;
  comm_type: CommitteeCommunication['type'];
  subject: string;
  method: string | null;
  note: string | null;
}

const memberPatchColumns: readonly PatchColumn<CommitteeMemberPatch>[] = columnsOf<CommitteeMemberPatch>(memberPatchFields);

const commPatchColumns: readonly PatchColumn<CommitteeCommunicationPatch>[] = columnsOf<CommitteeCommunicationPatch>(commPatchFields, { type: 'comm_type' });

const dateOrNull = (text: string | null): Date | null => (text === null ? null : new Date(text));

function memberFromRow(row: MemberRow): CommitteeMember {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    name: row.name,
    role: row.role,
    termStart: dateOrNull(row.term_start),
    termEnd: dateOrNull(row.term_end),
    note: row.note,
  };
}

function commFromRow(row: CommRow): CommitteeCommunication {
  return {
    id: row.id,
    tenantId: row.tenant_id,
    commDate: new Date(row.comm_date),
    type: row.comm_type,
    subject: row.subject,
    method: row.method,
    note: row.note,
  };
}


type CommitteeOperations = Pick<
  QualityRegisterOperations,
  | 'listCommitteeMembers'
  | 'createCommitteeMember'
  | 'updateCommitteeMember'
  | 'deleteCommitteeMember'
  | 'listCommitteeComms'
  | 'createCommitteeComm'
  | 'updateCommitteeComm'
  | 'deleteCommitteeComm'
>;

export function committeeOperations(db: Database): CommitteeOperations {
  const readMember = async (id: string): Promise<CommitteeMember> => {
    const [row] = await db.select<MemberRow>(`SELECT ${MEMBER_COLS} FROM committee_member WHERE id = $1`, [id]);
    if (!row) throw new Error(`committee member ${id} not found`);
    return memberFromRow(row);
  };

  const readComm = async (id: string): Promise<CommitteeCommunication> => {
    const [row] = await db.select<CommRow>(`SELECT ${COMM_COLS} FROM committee_communication WHERE id = $1`, [id]);
    if (!row) throw new Error(`committee communication ${id} not found`);
    return commFromRow(row);
  };

  return {
    async listCommitteeMembers(): Promise<CommitteeMember[]> {
      const rows = await db.select<MemberRow>(`SELECT ${MEMBER_COLS} FROM committee_member ORDER BY name`);
      return rows.map(memberFromRow);
    },

    async createCommitteeMember(input: CommitteeMemberInput): Promise<CommitteeMember> {
      const id = newId(idPrefixes.committeeMember);
      await db.execute(`INSERT INTO committee_member (${MEMBER_COLS}, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`, [
        id,
        TENANT_ID,
        input.name,
        input.role ?? null,
        input.termStart ?? null,
        input.termEnd ?? null,
        input.note ?? null,
        nowStamp(),
      ]);
      return readMember(id);
    },

    async updateCommitteeMember(id: string, patch: CommitteeMemberPatch): Promise<CommitteeMember> {
      await applyPatch(db, 'committee_member', id, patch, memberPatchColumns, { stampUpdatedAt: false });
      return readMember(id);
    },

    async deleteCommitteeMember(id: string): Promise<void> {
      await db.execute('DELETE FROM committee_member WHERE id = $1', [id]);
    },

    async listCommitteeComms(year?: number): Promise<CommitteeCommunication[]> {
      // Stored dates sort as text in calendar order, so a year is a text range.
      const rows =
        year === undefined || year === null
          ? await db.select<CommRow>(`SELECT ${COMM_COLS} FROM committee_communication ORDER BY comm_date DESC`)
          : await db.select<CommRow>(
              `SELECT ${COMM_COLS} FROM committee_communication WHERE comm_date >= $1 AND comm_date < $2 ORDER BY comm_date DESC`,
              [yearStartText(year), yearStartText(year + 1)],
            );
      return rows.map(commFromRow);
    },

    async createCommitteeComm(input: CommitteeCommunicationInput): Promise<CommitteeCommunication> {
      const id = newId(idPrefixes.committeeCommunication);
      await db.execute(
        `INSERT INTO committee_communication (${COMM_COLS}, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
        [id, TENANT_ID, input.commDate, input.type, input.subject, input.method ?? null, input.note ?? null, nowStamp()],
      );
      return readComm(id);
    },

    async updateCommitteeComm(id: string, patch: CommitteeCommunicationPatch): Promise<CommitteeCommunication> {
      await applyPatch(db, 'committee_communication', id, patch, commPatchColumns, { stampUpdatedAt: false });
      return readComm(id);
    },

    async deleteCommitteeComm(id: string): Promise<void> {
      await db.execute('DELETE FROM committee_communication WHERE id = $1', [id]);
    },
  };
}
