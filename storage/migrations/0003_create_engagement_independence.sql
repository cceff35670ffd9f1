-- Engagements and the independence threat assessment of each.
-- threats_json holds the assessed threats and safeguards as one JSON document.

CREATE TABLE engagement (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    title TEXT NOT NULL,
    entity TEXT,
    category TEXT NOT NULL,
    status TEXT NOT NULL
);

CREATE TABLE independence_assessment (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT NOT NULL,
    status TEXT NOT NULL,
    determination TEXT,
    notes TEXT,
    performed_by TEXT,
    performed_at TEXT,
    threats_json TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
