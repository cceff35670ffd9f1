-- Written quality-management policies, root cause and remediation tracking of
-- deficiencies, and annual independence affirmations.
--
-- qm_policy.code is the stable key of a starter-pack policy. Seeding is kept
-- idempotent by the application, not by a UNIQUE constraint, and the
-- organisation may add any number of policies of its own.
CREATE TABLE qm_policy (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    component TEXT NOT NULL,
    code TEXT,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    last_reviewed_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

-- Once its evaluation is signed a deficiency's report content is frozen;
-- remediated_at is the one field that may still change. root_cause records
-- the cause the remediation has to address.
ALTER TABLE quality_deficiency ADD COLUMN root_cause TEXT;
ALTER TABLE quality_deficiency ADD COLUMN remediated_at TEXT;

-- One affirmation per person and year. The row records receipt of the signed
-- affirmation; the paper stays in the organisation's files. Deleting a staff
-- member removes their affirmation history with them.
CREATE TABLE independence_affirmation (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    year INTEGER NOT NULL,
    received_on TEXT NOT NULL,
    note TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (staff_id, year)
);

CREATE INDEX idx_independence_affirmation_staff ON independence_affirmation (staff_id);
