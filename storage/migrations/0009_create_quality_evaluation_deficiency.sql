-- The annual evaluation of the system of quality management (draft or signed)
-- and the deficiencies it identifies; together they make the QC report.
-- An evaluation is signed by filling the signed_by_* and signed_at columns.

CREATE TABLE quality_evaluation (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    period_label TEXT NOT NULL,
    status TEXT NOT NULL,
    conclusion TEXT,
    conclusion_basis TEXT,
    signed_by_name TEXT,
    signed_by_title TEXT,
    signed_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE quality_deficiency (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    evaluation_id TEXT NOT NULL,
    component TEXT NOT NULL,
    severity TEXT NOT NULL,
    description TEXT NOT NULL,
    remediation TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
