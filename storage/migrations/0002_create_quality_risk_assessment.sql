-- The quality risk register: objectives, the risks to each objective and the
-- responses to each risk. Risks and responses belong to their parent and carry
-- no tenant_id of their own.
-- quality_objective starts in a simple title/description shape; a later
-- migration reshapes it into the SQM component/code/text model.

CREATE TABLE quality_objective (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    title TEXT NOT NULL,
    description TEXT
);

CREATE TABLE quality_risk (
    id TEXT PRIMARY KEY,
    objective_id TEXT NOT NULL,
    description TEXT NOT NULL,
    likelihood TEXT NOT NULL,
    impact TEXT NOT NULL
);

-- owner_user_id names a person but is not tied to staff: a response keeps its
-- owner's name even when that staff member is gone.
CREATE TABLE quality_response (
    id TEXT PRIMARY KEY,
    risk_id TEXT NOT NULL,
    description TEXT NOT NULL,
    owner_user_id TEXT
);
