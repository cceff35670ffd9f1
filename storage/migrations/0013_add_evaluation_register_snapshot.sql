-- The quality risk register as it stood when the evaluation was signed, as
-- JSON, so that a signed report never changes when the live register is
-- edited later. Drafts have NULL; evaluations signed before this column
-- existed have NULL too and fall back to the live register.

ALTER TABLE quality_evaluation ADD COLUMN register_snapshot_json TEXT;
