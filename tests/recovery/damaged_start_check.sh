#!/usr/bin/env bash
# After the run: the damaged file is kept, byte for byte, under a new name;
# the snapshot is in its place; no copy of the damaged file became a snapshot.
set -euo pipefail
data="$HOME/.local/share/com.brellwick.localedition"
kept=$(ls "$data"/tarnwick-damaged-*.db)
cmp "$kept" "$HOME/damaged-original.db" || { echo "the damaged file was not kept as it was"; exit 1; }
cmp "$data/tarnwick.db" "$data/backups/tarnwick-1765800000.db" || { echo "the snapshot is not in place"; exit 1; }
snapshots=$(ls "$data/backups")
[ "$snapshots" = "tarnwick-1765800000.db" ] || { echo "unexpected snapshots: $snapshots"; exit 1; }
