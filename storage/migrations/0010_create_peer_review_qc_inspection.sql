-- Monitoring and remediation: external peer reviews and internal
-- quality-control inspections of completed engagements.
-- One row per peer review; the latest review_date drives when the next one
-- is due.
-- A new inspection is 'Open' by default and stays so until its corrective
-- actions are complete.

CREATE TABLE peer_review (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    reviewing_org TEXT NOT NULL,
    review_date TEXT NOT NULL,
    rating TEXT NOT NULL,
    scope TEXT,
    notes TEXT,
    report_url TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE qc_inspection (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT NOT NULL,
    inspection_date TEXT NOT NULL,
    inspector_name TEXT NOT NULL,
    scope TEXT,
    findings TEXT,
    corrective_actions TEXT,
    status TEXT NOT NULL DEFAULT 'Open',
    closed_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
