-- Staff members and their continuing-professional-education entries.
-- Conventions for every table: the client makes each id (table prefix and a
-- random UUID) and writes tenant_id, created_at and updated_at itself, so no
-- column has a generated key or a time-stamp default. Dates and enumerated
-- values are TEXT; years, minutes and sort orders are INTEGER.
-- staff rows stay after separation (separation_date, added later) so that
-- their CPE history remains. email is deliberately not unique.
-- cpe_event.user_id gets its foreign key in the foreign-key rebuild later on.

CREATE TABLE staff (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    email TEXT NOT NULL,
    display_name TEXT NOT NULL,
    roles_json TEXT NOT NULL DEFAULT '[]',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE cpe_event (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    event_date TEXT NOT NULL,
    topic TEXT NOT NULL,
    minutes INTEGER NOT NULL,
    category TEXT NOT NULL,
    provider TEXT,
    notes TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
