#!/usr/bin/env bash
# Start-up time and the size of backups/ for one shop with TOTAL-MB of
# attached files (2 GB by default, in 4 MB files) beside the same shop
# without them. The start is timed from launch until the program serves the
# interface: the test host (tessary-devhost) runs the same start-up sequence
# as the window (the stale-file clean-up, the integrity check, the records'
# snapshot into backups/ and the collection of unneeded attached files) and
# prints its address only after it, so no window or web view blurs the figure.
# The new attached files are then copied into backups/attachments.db in the
# background, while the program serves; that copy is timed too, until the
# host reports it done. Each shop gets one first start (for the one with
# attachments, the start whose background copy takes every file once), then
# RUNS later starts like every other day's. Prints medians and the ratio.
# Usage: measure.sh BUILD-DIR [RUNS] [TOTAL-MB]   (7 runs, 2048 MB by default)
set -euo pipefail

build=$(cd "${1:?usage: measure.sh BUILD-DIR [RUNS] [TOTAL-MB]}" && pwd)
runs=${2:-7}
total_mb=${3:-2048}
devhost="$build/src/devhost/tessary-devhost"
shop="$build/bench/attachments/attachment_shop"
for program in "$devhost" "$shop"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-attachments-XXXXXX")
results="$work/results"
trap 'rm -rf "$work"' EXIT
limit_ms=600000

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for_line FILE PATTERN PROBLEM: until the running test host ($pid,
# started at $start) writes a line matching PATTERN into FILE.
wait_for_line() {
  until grep -q -- "$2" "$1" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(now_ms) - start)) -gt "$limit_ms" ]; then
      echo "$3:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    sleep 0.005
  done
}

# start_once KIND DATA PHASE: appends "KIND PHASE milliseconds" to the results.
start_once() {
  local out="$work/out" start pid
  : >"$out"
  # Whatever an earlier step left for the disk to write is written first:
  # a start must not be timed waiting behind gigabytes of another's writeback.
  sync
  start=$(now_ms)
  "$devhost" --data-dir "$2" >"$out" 2>"$work/err" &
  pid=$!
  wait_for_line "$out" '^listening ' "the test host did not start"
  echo "$1 $3 $(($(now_ms) - start))" >>"$results"
  # The first start with attachments backs them up behind the served window: until it says so.
  if [ "$1" = with ] && [ "$3" = first ]; then
    wait_for_line "$work/err" 'attached file(s) backed up in' "the background copy did not finish"
    echo "$1 copied $(($(now_ms) - start))" >>"$results"
  fi
  kill -TERM "$pid"
  wait "$pid" || true
  if [ -s "$work/err" ]; then
    echo "--- $1 start reported:" >&2
    cat "$work/err" >&2
  fi
  # Snapshots are named by the second: one start a second.
  sleep 1
}

: >"$results"
for kind in without with; do
  data="$work/$kind"
  mb=0
  [ "$kind" = with ] && mb=$total_mb
  made=$("$shop" "$data" "$mb")
  echo "shop $kind attachments: $made" >&2
  sync
  start_once "$kind" "$data" first
  for ((i = 1; i <= runs; i++)); do start_once "$kind" "$data" later; done
  sync
  echo "$kind size backups $(du -sb "$data/backups" | cut -f1)" >>"$results"
  echo "$kind size backups-attachments $(stat -c %s "$data/backups/attachments.db" 2>/dev/null || echo 0)" >>"$results"
  echo "$kind size live-records $(stat -c %s "$data/tarnwick.db")" >>"$results"
  echo "$kind size live-attachments $(stat -c %s "$data/attachments.db" 2>/dev/null || echo 0)" >>"$results"
  echo "$kind size snapshots $(find "$data/backups" -name 'tarnwick-*.db' | wc -l)" >>"$results"
  rm -rf "$data"
done

python3 - "$results" "$total_mb" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def times(kind, phase):
    return [float(r[2]) for r in rows if r[0] == kind and r[1] == phase]
def size(kind, what):
    return next(int(r[3]) for r in rows if r[0] == kind and r[1] == 'size' and r[2] == what)
mb = lambda n: n / 1048576
without, with_ = statistics.median(times('without', 'later')), statistics.median(times('with', 'later'))
print(f'start-up until the interface is served (tessary-devhost), a shop with {sys.argv[2]} MB of attachments / the same shop without')
print(f'  later start, median of {len(times("with", "later"))} (ms)            {with_:9.1f} / {without:9.1f}   ratio {with_ / without:.2f}')
print(f'  first start (ms)                              {times("with", "first")[0]:9.1f} / {times("without", "first")[0]:9.1f}')
print(f'    its background copy of every file into backups/attachments.db, done after (ms) {times("with", "copied")[0]:9.1f}')
print(f'  runs, later starts (ms): with {" ".join(str(int(t)) for t in times("with", "later"))}; '
      f'without {" ".join(str(int(t)) for t in times("without", "later"))}')
print(f'  backups/ after {size("with", "snapshots")} / {size("without", "snapshots")} snapshots of the records (MB)'
      f'   {mb(size("with", "backups")):9.1f} / {mb(size("without", "backups")):9.1f}')
print(f'    of which backups/attachments.db (MB)        {mb(size("with", "backups-attachments")):9.1f} / {mb(size("without", "backups-attachments")):9.1f}')
print(f'  live tarnwick.db (MB)                         {mb(size("with", "live-records")):9.1f} / {mb(size("without", "live-records")):9.1f}')
print(f'  live attachments.db (MB)                      {mb(size("with", "live-attachments")):9.1f} / {mb(size("without", "live-attachments")):9.1f}')
PY
