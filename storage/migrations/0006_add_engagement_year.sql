-- The year an engagement belongs to, for grouping and the annual plan.
-- Nullable: engagements recorded before this column have no year.

ALTER TABLE engagement ADD COLUMN year INTEGER;
