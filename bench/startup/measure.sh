#!/usr/bin/env bash
# Start-up and memory of the application against bare_webview, a WebKitGTK
# window with a one-line page and nothing else, in one run:
#  - launch until the page's first script reaches the host (for us, the
#    database file the interface's first command creates);
#  - launch until the page is drawn (for us, the home page with every tile,
#    two animation frames on; drawn.js then loads a second database file),
#    both on a first start (the database is created and migrated) and on a
#    start like every later one (the database exists: it is checked and
#    copied into backups/, and needs no migration);
#  - the size of the start-up script (the one index.html loads), beside all
#    the script the interface ships (the rest loads when a page is opened);
#  - memory at idle on that page, IDLE seconds after it was drawn: RSS and PSS
#    summed over the program and every process it started (WebKit's web and
#    network processes). RSS is the steadier figure: a process's PSS shrinks
#    whenever other programs on the machine map the same libraries.
# The application runs as print_window, main.cpp's composition with a page
# script given on its command line (drawn.js). Runs alternate, each with a
# fresh HOME, all under one xvfb-run. Prints the medians and their ratios.
# Usage: measure.sh BUILD-DIR [RUNS] [IDLE-SECONDS]   (7 runs, 3 s by default)
set -euo pipefail

build=$(cd "${1:?usage: measure.sh BUILD-DIR [RUNS] [IDLE-SECONDS]}" && pwd)
runs=${2:-7}
idle=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
app="$build/tests/print/print_window"
bare="$build/bench/startup/bare_webview"
for program in "$app" "$bare"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
done

if [ "${4:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs" "$idle" --inside
fi

unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
limit_ms=60000
results=$(mktemp "${TMPDIR:-/tmp}/tessary-measure-XXXXXX")
template=$(mktemp -d "${TMPDIR:-/tmp}/tessary-measure-XXXXXX")
trap 'rm -rf "$results" "$template"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for FILE PID START: milliseconds from START until FILE exists.
wait_for() {
  until [ -e "$1" ]; do
    if ! kill -0 "$2" 2>/dev/null || [ $(($(now_ms) - $3)) -gt "$limit_ms" ]; then
      echo "no sign of $1 (is the interface built and calling the host?)" >&2
      return 1
    fi
    sleep 0.005
  done
  echo $(($(now_ms) - $3))
}

# run_one KIND: appends "KIND first drawn pss rss processes" to the results.
# KIND app-again starts on a copy of the template's data folder; its first
# command opens an existing file, so only "drawn" is timed (first is 0).
run_one() {
  local home ready drawn pid start first shown memory data
  home=$(mktemp -d "${TMPDIR:-/tmp}/tessary-measure-XXXXXX")
  data="$home/.local/share/com.brellwick.localedition"
  if [ "$1" = app-again ]; then
    mkdir -p "$data"
    cp "$template/tarnwick.db" "$data/tarnwick.db"
    ready="$data/tarnwick.db"
    drawn="$data/drawn.db"
    start=$(now_ms)
    HOME="$home" "$app" --script "$here/drawn.js" >"$home/run.log" 2>&1 &
  elif [ "$1" = app ]; then
    ready="$home/.local/share/com.brellwick.localedition/tarnwick.db"
    drawn="$home/.local/share/com.brellwick.localedition/drawn.db"
    start=$(now_ms)
    HOME="$home" "$app" --script "$here/drawn.js" >"$home/run.log" 2>&1 &
  else
    ready="$home/ready"
    drawn="$home/drawn"
    start=$(now_ms)
    HOME="$home" "$bare" "$ready" "$drawn" >"$home/run.log" 2>&1 &
  fi
  pid=$!
  if first=$(wait_for "$ready" "$pid" "$start") && shown=$(wait_for "$drawn" "$pid" "$start"); then
    sleep "$idle"
    memory=$("$here/tree_memory.py" "$pid")
    [ "$1" = app-again ] && first=0
    echo "$1 $first $shown $memory" >>"$results"
  else
    kill -KILL "$pid" 2>/dev/null || true
    echo "--- $1's output" >&2
    cat "$home/run.log" >&2
    rm -rf "$home"
    exit 1
  fi
  kill -TERM "$pid"
  wait "$pid" || true
  # The first start's migrated database is what later starts open.
  [ -e "$template/tarnwick.db" ] || cp "$data/tarnwick.db" "$template/tarnwick.db" 2>/dev/null || true
  rm -rf "$home"
}

# One unmeasured run each first, so both start with the libraries in the page cache.
run_one app
run_one bare
: >"$results"
for ((i = 1; i <= runs; i++)); do
  run_one app
  run_one app-again
  run_one bare
done

python3 - "$results" "$idle" "$build/ui-dist" <<'PY'
import pathlib, re, statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
ui = pathlib.Path(sys.argv[3])
def column(kind, index):
    return statistics.median(float(row[index]) for row in rows if row[0] == kind)
def runs(kind, index):
    return ' '.join(row[index] for row in rows if row[0] == kind)
names = [(1, 'launch to the first command (ms)'), (2, 'launch to the page drawn (ms)'),
         (4, f'RSS at idle, {sys.argv[2]} s after drawn (MB)'), (3, f'PSS at idle, {sys.argv[2]} s after drawn (MB)')]
processes = ' / '.join(str(int(column(kind, 5))) for kind in ('app', 'bare'))
print(f'start-up and memory, application (print_window) / bare_webview, medians of {sum(r[0] == "app" for r in rows)} runs; processes {processes}')
for index, name in names:
    app, bare = column('app', index), column('bare', index)
    print(f'  {name:44} {app:8.1f} / {bare:8.1f}   ratio {app / bare:.2f}')
    if index == 2:
        again = column('app-again', index)
        print(f'  {"launch to the page drawn, a later start (ms)":44} {again:8.1f} / {bare:8.1f}   ratio {again / bare:.2f}')
for index, name in names:
    print(f'  runs, {name}: application {runs("app", index)}; bare {runs("bare", index)}')
print(f'  runs, launch to the page drawn, a later start (ms): application {runs("app-again", 2)}')
entry = re.search(r'<script type="module"[^>]* src="\./([^"]+)"', (ui / 'index.html').read_text())
if entry:
    start = (ui / entry.group(1)).stat().st_size
    shipped = sum(path.stat().st_size for path in ui.rglob('*.js'))
    print(f'  start-up script {entry.group(1)}: {start / 1024:.1f} KiB of {shipped / 1024:.1f} KiB of script in {ui}')
PY
