-- The per-inspection GAGAS QC checklist as JSON. Inspections recorded before
-- this column get NULL, which reads as an empty checklist.

ALTER TABLE qc_inspection ADD COLUMN review_areas_json TEXT;
