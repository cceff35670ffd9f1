-- The CPE requirement the organisation's own policy applies to each person.
-- cpe_basis is 'Full' (80/24/20), 'GovernmentOnly' (the 24 government hours
-- alone) or 'NotSubject'; existing rows take 'Full'. gagas_from is the day
-- the person began GAGAS work, from which the requirement is prorated; NULL
-- means since before any window, so existing staff keep the full window.

ALTER TABLE staff ADD COLUMN cpe_basis TEXT NOT NULL DEFAULT 'Full'
    CHECK (cpe_basis IN ('Full', 'GovernmentOnly', 'NotSubject'));
ALTER TABLE staff ADD COLUMN gagas_from TEXT;

-- Periods the organisation exempts a person from CPE (extended leave such as
-- military service, illness or parental leave), both days included. The
-- reason is kept for the peer-review packet. They go with the person.
CREATE TABLE cpe_exemption (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    from_date TEXT NOT NULL,
    to_date TEXT NOT NULL,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL,
    CHECK (to_date >= from_date)
);

CREATE INDEX idx_cpe_exemption_staff ON cpe_exemption (staff_id);
