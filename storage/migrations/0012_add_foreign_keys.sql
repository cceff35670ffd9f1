-- Gives the child tables real foreign keys, so that deleting a parent removes
-- or refuses its dependants in that one statement, atomically. Deletes done as
-- separate statements by the client could be cut short by a crash and leave
-- orphans behind; with the keys in place that can no longer happen.
-- Assessments, CPE entries, risks, responses and deficiencies go with their
-- parent (ON DELETE CASCADE). Findings and QC inspections are evidence: they
-- get no delete action, so an engagement that still has any cannot be deleted.
--
-- SQLite cannot add a foreign key to an existing table, so each table is
-- rebuilt: rename to _old, create with the key, copy, drop _old, index the key.
-- Foreign keys are enforced while this runs, so only rows whose parent exists
-- are copied (an inner join on the parent); orphans left by an earlier partial
-- delete are dropped instead of failing the migration.
-- Parent tables (staff, quality_objective, engagement, quality_evaluation)
-- keep their names throughout, and a table is renamed only while no other
-- table holds a foreign key to it: SQLite rewrites references to a renamed
-- table, which would leave them pointing at the dropped _old table. That is
-- why quality_risk is rebuilt before quality_response, whose key points at it.

-- CPE entries go with their staff member.
ALTER TABLE cpe_event RENAME TO cpe_event_old;

CREATE TABLE cpe_event (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    event_date TEXT NOT NULL,
    topic TEXT NOT NULL,
    minutes INTEGER NOT NULL,
    category TEXT NOT NULL,
    provider TEXT,
    notes TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

INSERT INTO cpe_event (id, tenant_id, user_id, event_date, topic, minutes, category, provider, notes,
                       created_at, updated_at)
SELECT c.id, c.tenant_id, c.user_id, c.event_date, c.topic, c.minutes, c.category, c.provider, c.notes,
       c.created_at, c.updated_at
FROM cpe_event_old AS c
JOIN staff AS s ON s.id = c.user_id;

DROP TABLE cpe_event_old;

CREATE INDEX idx_cpe_event_user ON cpe_event (user_id);

-- Risks go with their objective.
ALTER TABLE quality_risk RENAME TO quality_risk_old;

CREATE TABLE quality_risk (
    id TEXT PRIMARY KEY,
    objective_id TEXT NOT NULL REFERENCES quality_objective(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    likelihood TEXT NOT NULL,
    impact TEXT NOT NULL
);

INSERT INTO quality_risk (id, objective_id, description, likelihood, impact)
SELECT r.id, r.objective_id, r.description, r.likelihood, r.impact
FROM quality_risk_old AS r
JOIN quality_objective AS o ON o.id = r.objective_id;

DROP TABLE quality_risk_old;

CREATE INDEX idx_quality_risk_objective ON quality_risk (objective_id);

-- Responses go with their risk. Joined on the rebuilt quality_risk, so the
-- responses of risks dropped just above are dropped too.
ALTER TABLE quality_response RENAME TO quality_response_old;

CREATE TABLE quality_response (
    id TEXT PRIMARY KEY,
    risk_id TEXT NOT NULL REFERENCES quality_risk(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    owner_user_id TEXT
);

INSERT INTO quality_response (id, risk_id, description, owner_user_id)
SELECT p.id, p.risk_id, p.description, p.owner_user_id
FROM quality_response_old AS p
JOIN quality_risk AS r ON r.id = p.risk_id;

DROP TABLE quality_response_old;

CREATE INDEX idx_quality_response_risk ON quality_response (risk_id);

-- An independence assessment goes with its engagement.
ALTER TABLE independence_assessment RENAME TO independence_assessment_old;

CREATE TABLE independence_assessment (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT NOT NULL REFERENCES engagement(id) ON DELETE CASCADE,
    status TEXT NOT NULL,
    determination TEXT,
    notes TEXT,
    performed_by TEXT,
    performed_at TEXT,
    threats_json TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

INSERT INTO independence_assessment (id, tenant_id, audit_id, status, determination, notes, performed_by,
                                     performed_at, threats_json, created_at, updated_at)
SELECT a.id, a.tenant_id, a.audit_id, a.status, a.determination, a.notes, a.performed_by,
       a.performed_at, a.threats_json, a.created_at, a.updated_at
FROM independence_assessment_old AS a
JOIN engagement AS e ON e.id = a.audit_id;

DROP TABLE independence_assessment_old;

CREATE INDEX idx_independence_audit ON independence_assessment (audit_id);

-- Deficiencies go with their evaluation.
ALTER TABLE quality_deficiency RENAME TO quality_deficiency_old;

CREATE TABLE quality_deficiency (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    evaluation_id TEXT NOT NULL REFERENCES quality_evaluation(id) ON DELETE CASCADE,
    component TEXT NOT NULL,
    severity TEXT NOT NULL,
    description TEXT NOT NULL,
    remediation TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

INSERT INTO quality_deficiency (id, tenant_id, evaluation_id, component, severity, description, remediation,
                                created_at, updated_at)
SELECT d.id, d.tenant_id, d.evaluation_id, d.component, d.severity, d.description, d.remediation,
       d.created_at, d.updated_at
FROM quality_deficiency_old AS d
JOIN quality_evaluation AS v ON v.id = d.evaluation_id;

DROP TABLE quality_deficiency_old;

CREATE INDEX idx_quality_deficiency_evaluation ON quality_deficiency (evaluation_id);

-- A finding refuses the delete of its engagement (no ON DELETE action).
-- Findings without an engagement are legitimate and are kept.
ALTER TABLE finding RENAME TO finding_old;

CREATE TABLE finding (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT REFERENCES engagement(id),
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

INSERT INTO finding (id, tenant_id, audit_id, short_id, title, severity, status, category, owner, assignee,
                     identified_at, due_date, resolved_at, framework, condition, criteria, cause, consequence,
                     corrective, action_plan, work_paper_ref, created_at, updated_at)
SELECT f.id, f.tenant_id, f.audit_id, f.short_id, f.title, f.severity, f.status, f.category, f.owner, f.assignee,
       f.identified_at, f.due_date, f.resolved_at, f.framework, f.condition, f.criteria, f.cause, f.consequence,
       f.corrective, f.action_plan, f.work_paper_ref, f.created_at, f.updated_at
FROM finding_old AS f
LEFT JOIN engagement AS e ON e.id = f.audit_id
WHERE f.audit_id IS NULL OR e.id IS NOT NULL;

DROP TABLE finding_old;

CREATE INDEX idx_finding_audit ON finding (audit_id);

-- An inspection refuses the delete of its engagement (no ON DELETE action).
-- review_areas_json stays the last column, as it was added.
ALTER TABLE qc_inspection RENAME TO qc_inspection_old;

CREATE TABLE qc_inspection (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    audit_id TEXT NOT NULL REFERENCES engagement(id),
    inspection_date TEXT NOT NULL,
    inspector_name TEXT NOT NULL,
    scope TEXT,
    findings TEXT,
    corrective_actions TEXT,
    status TEXT NOT NULL DEFAULT 'Open',
    closed_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    review_areas_json TEXT
);

INSERT INTO qc_inspection (id, tenant_id, audit_id, inspection_date, inspector_name, scope, findings,
                           corrective_actions, status, closed_at, created_at, updated_at, review_areas_json)
SELECT q.id, q.tenant_id, q.audit_id, q.inspection_date, q.inspector_name, q.scope, q.findings,
       q.corrective_actions, q.status, q.closed_at, q.created_at, q.updated_at, q.review_areas_json
FROM qc_inspection_old AS q
JOIN engagement AS e ON e.id = q.audit_id;

DROP TABLE qc_inspection_old;

CREATE INDEX idx_qc_inspection_audit ON qc_inspection (audit_id);
