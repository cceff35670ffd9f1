#!/usr/bin/env bash
# Lays out a data folder whose database is damaged (one page overwritten)
# beside one intact start-up snapshot holding three staff.
set -euo pipefail
data="$HOME/.local/share/com.brellwick.localedition"
mkdir -p "$data/backups"

sqlite3 "$data/backups/tarnwick-1765800000.db" <<'SQL'
CREATE TABLE staff (id TEXT PRIMARY KEY);
CREATE TABLE engagement (id TEXT PRIMARY KEY);
CREATE TABLE finding (id TEXT PRIMARY KEY);
INSERT INTO staff VALUES ('stf_1'), ('stf_2'), ('stf_3');
INSERT INTO engagement VALUES ('eng_1');
SQL

sqlite3 "$data/tarnwick.db" <<'SQL'
CREATE TABLE filler (v BLOB);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
INSERT INTO filler SELECT randomblob(500) FROM n;
SQL
# The second page, a b-tree page of the table, overwritten with text.
page=$(printf 'not a page of a database %.0s' $(seq 200))
printf '%s' "${page:0:4096}" | dd of="$data/tarnwick.db" bs=4096 seek=1 conv=notrunc status=none
cp "$data/tarnwick.db" "$HOME/damaged-original.db"
