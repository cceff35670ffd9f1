-- Application settings as key/value text pairs. The only table keyed by
-- something other than a generated id, and not split by tenant.

CREATE TABLE app_setting (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
