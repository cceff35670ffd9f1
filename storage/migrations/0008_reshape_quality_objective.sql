-- Reshapes quality_objective into the SQM model: each objective belongs to a
-- component, has its text and a sort order, and an optional code.
-- code is the stable key of a starter-pack objective, hence UNIQUE; objectives
-- the organisation writes itself have NULL codes, of which SQLite allows any
-- number, so seeding the starter pack only has to insert the missing codes.
-- SQLite cannot change columns in place, so the table is rebuilt: rename,
-- create, copy, drop. Ids are kept, so risks still point at their objective.
-- The rename is safe because no table holds a foreign key to
-- quality_objective yet; SQLite would otherwise rewrite those references to
-- the _old name.
-- Existing objectives all predate the component model and are filed under the
-- risk assessment process; their description is folded into the text.

ALTER TABLE quality_objective RENAME TO quality_objective_old;

CREATE TABLE quality_objective (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    component TEXT NOT NULL,
    code TEXT UNIQUE,
    text TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0
);

INSERT INTO quality_objective (id, tenant_id, component, code, text, sort_order)
SELECT
    id,
    tenant_id,
    'RiskAssessmentProcess',
    NULL,
    CASE
        WHEN description IS NULL OR description = '' THEN title
        ELSE title || ' - ' || description
    END,
    0
FROM quality_objective_old;

DROP TABLE quality_objective_old;
