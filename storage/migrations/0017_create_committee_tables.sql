-- The audit committee roster and the log of communications to those charged
-- with governance. The roster is standing, not tied to a year; the log records
-- what was reported, when and how. Both stand alone, with no foreign keys.

CREATE TABLE committee_member (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    role TEXT,
    term_start TEXT,
    term_end TEXT,
    note TEXT,
    created_at TEXT NOT NULL
);

CREATE TABLE committee_communication (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    comm_date TEXT NOT NULL,
    comm_type TEXT NOT NULL,
    subject TEXT NOT NULL,
    method TEXT,
    note TEXT,
    created_at TEXT NOT NULL
);

CREATE INDEX idx_committee_comm_date ON committee_communication (comm_date);
