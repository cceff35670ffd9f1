-- Audit findings. audit_id is nullable: a finding may stand on its own, not
-- attached to any engagement. short_id is a display label, not a key, so it is
-- not unique.

CREATE TABLE finding (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT,
    short_id TEXT NOT NULL,
    title TEXT NOT NULL,
    severity TEXT NOT NULL,
    status TEXT NOT NULL,
    category TEXT,
    owner TEXT,
    assignee TEXT,
    identified_at TEXT NOT NULL,
    due_date TEXT,
    resolved_at TEXT,
    framework TEXT NOT NULL,
    condition TEXT,
    criteria TEXT,
    cause TEXT,
    consequence TEXT,
    corrective TEXT,
    action_plan TEXT,
    work_paper_ref TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
