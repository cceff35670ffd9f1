-- A separated staff member keeps their row and CPE history; the date they
-- left marks them as no longer current. NULL means still on staff.

ALTER TABLE staff ADD COLUMN separation_date TEXT;
