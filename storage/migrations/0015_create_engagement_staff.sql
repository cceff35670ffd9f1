-- Staff assigned to an engagement, one row per person and engagement.
-- signed_on and note record receipt of that auditor's per-engagement
-- independence statement. Assignments are records, not evidence, so they go
-- with either parent: deleting the engagement or the staff member removes them.

CREATE TABLE engagement_staff (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    engagement_id TEXT NOT NULL REFERENCES engagement(id) ON DELETE CASCADE,
    staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    role TEXT,
    signed_on TEXT,
    note TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (engagement_id, staff_id)
);

CREATE INDEX idx_engagement_staff_engagement ON engagement_staff (engagement_id);
CREATE INDEX idx_engagement_staff_staff ON engagement_staff (staff_id);
