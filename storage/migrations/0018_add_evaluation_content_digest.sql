-- The SHA-256 of a signed evaluation's frozen content, taken when it is
-- signed, so a printed report can be checked against the stored record and
-- the record against itself. Drafts have NULL; evaluations signed before this
-- column existed keep NULL and have no digest to compare.

ALTER TABLE quality_evaluation ADD COLUMN content_digest TEXT;
