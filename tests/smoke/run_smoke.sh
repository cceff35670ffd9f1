#!/usr/bin/env bash
# Smoke test of the real program, run under xvfb-run: the window opens, the
# interface migrates the database through the host, SIGTERM ends it with
# status 0 and nothing left running, the second start takes a backup, and
# without a display it fails with status 101 and one "fatal:" line.
# Usage: run_smoke.sh PATH-TO-brellwick-tessary
set -u

exe=${1:?usage: run_smoke.sh PATH-TO-brellwick-tessary}
limit=60  # seconds for any one wait; only a guard against a hang
# Every migration the program carries, counted from its source, so a new one needs no edit here.
migrations=$(find "$(dirname "$0")/../../storage/migrations" -name '*.sql' | wc -l)

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-smoke-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/run*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1  # no accessibility bus to look for
data="$HOME/.local/share/com.brellwick.localedition"
db="$data/tarnwick.db"

# Its own session, so everything it starts (the web view's processes) can be found.
start() {
  setsid "$exe" >"$work/run$1.log" 2>&1 &
  pid=$!
}

# Polls a condition until it holds, the program ends, or the limit passes.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for: $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $limit s"
    sleep 0.2
  done
}

window_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Brellwick Tessary": .* 1100x700+'; }

# The interface has drawn into the window: a blank or failed web view shows a
# colour or two, the home page with its header, navigation and text hundreds.
colours_in_window() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Brellwick Tessary": .* 1100x700\+/ { print $1; exit }')
  [ -n "$id" ] && import -silent -window "$id" -format '%k' info:- 2>/dev/null
}
interface_drawn() {
  local colours
  colours=$(colours_in_window || true)
  echo "${colours:-0}" >"$work/colours"
  [ "${colours:-0}" -ge 64 ]
}

migrated() {
  [ -f "$db" ] && [ "$(sqlite3 -readonly "$db" 'SELECT count(*) FROM _schema_migrations' 2>/dev/null)" = "$migrations" ]
}

backup_taken() {
  [ -d "$data/backups" ] &&
    [ -n "$(find "$data/backups" -maxdepth 1 -regextype posix-extended -regex '.*/tarnwick-[0-9]+\.db' -print -quit)" ]
}

# Processes of a session still running; the dead ones (zombies) only wait for init.
running_in_session() {
  ps -e -o sid=,stat=,pid=,args= | awk -v session="$1" '$1 == session && $2 !~ /^Z/ { $1 = ""; $2 = ""; print }'
}

# SIGTERM closes the window; the program and every process it started end.
stop() {
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"
  local session=$pid
  pid=
  local deadline=$((SECONDS + limit))
  while [ -n "$(running_in_session "$session")" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      local stray
      stray=$(running_in_session "$session")
      pkill -KILL -s "$session"
      fail "processes left running after exit: $stray"
    fi
    sleep 0.2
  done
}

start 1
wait_for "window titled Brellwick Tessary of 1100x700" window_shown
wait_for "database with $migrations migrations at $db" migrated
wait_for "the interface drawn in the window (64 colours or more)" interface_drawn
window_class=$(xprop -id "$(xwininfo -root -tree | awk '/"Brellwick Tessary": .* 1100x700\+/ { print $1; exit }')" WM_CLASS)
[ "$window_class" = 'WM_CLASS(STRING) = "com.brellwick.localedition", "com.brellwick.localedition"' ] ||
  fail "the window's class is not the application id: $window_class"
stop
[ ! -e "$data/backups" ] || fail "the first start made a backup folder"
echo "first start: window shown, interface drawn ($(cat "$work/colours") colours), database migrated, exit 0"

start 2
wait_for "window on the second start" window_shown
wait_for "backup tarnwick-<digits>.db in $data/backups" backup_taken
stop
echo "second start: backup $(ls "$data/backups"), exit 0"

env -u DISPLAY -u WAYLAND_DISPLAY "$exe" >"$work/run3.out" 2>"$work/run3.log"
status=$?
[ "$status" -eq 101 ] || fail "without a display: exit status $status, expected 101"
[ "$(wc -l <"$work/run3.log")" -eq 1 ] && grep -q '^fatal: ' "$work/run3.log" ||
  fail "without a display: standard error is not one \"fatal:\" line"
echo "without a display: $(cat "$work/run3.log"), exit 101"
echo "smoke test passed"
