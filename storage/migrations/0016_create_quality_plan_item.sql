-- The annual quality plan: the monitoring activities scheduled for a year.
-- code records which starter-pack row an item came from. UNIQUE (year, code)
-- makes seeding a year's plan twice harmless, while items the organisation
-- writes itself have NULL codes and are unlimited.
-- completed_on set means the activity was performed. Whether an item is
-- overdue depends on today's date, so it is computed when shown, never stored.

CREATE TABLE quality_plan_item (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    year INTEGER NOT NULL,
    activity TEXT NOT NULL,
    category TEXT NOT NULL,
    code TEXT,
    owner TEXT,
    target_date TEXT NOT NULL,
    completed_on TEXT,
    note TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (year, code)
);

CREATE INDEX idx_quality_plan_item_year ON quality_plan_item (year);
