#!/usr/bin/env bash
# The page's print opens the print dialog over the window, and SIGTERM still
# ends the program with status 0 while the dialog is open. With --offers, the
# dialog's "Print to File" starts from that file name in the home folder (the
# test's home has no Documents folder set). Run under xvfb-run.
# Usage: run_print_dialog.sh [--offers FILE-NAME] PRINT-WINDOW [ARGS]...
set -u
offers=
if [ "${1:-}" = --offers ]; then
  offers=${2:?--offers needs a file name}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: run_print_dialog.sh [--offers FILE-NAME] PRINT-WINDOW [ARGS]..." >&2; exit 2; }
limit=60  # seconds for any one wait; only a guard against a hang

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-print-dialog-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/run.log" ] && { echo "--- program output" >&2; cat "$work/run.log" >&2; }
  exit 1
}

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1

"$@" >"$work/run.log" 2>&1 &
pid=$!

dialog_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Print": '; }
deadline=$((SECONDS + limit))
until dialog_shown; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the print dialog showed"
  [ "$SECONDS" -lt "$deadline" ] || fail "no print dialog within $limit s"
  sleep 0.2
done

if [ -n "$offers" ]; then
  grep -qxF "print to file offered as $HOME/$offers" "$work/run.log" ||
    fail "the dialog does not offer $HOME/$offers"
  echo "the dialog offers $offers"
fi

kill -TERM "$pid"
deadline=$((SECONDS + limit))
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "still running $limit s after SIGTERM with the print dialog open"
  sleep 0.2
done
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"
echo "the print dialog showed; SIGTERM ended the program with status 0"
