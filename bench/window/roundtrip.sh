#!/usr/bin/env bash
# The page → host → page round trip in the real desktop window (a 1-row
# select, median over 50 batches of 100 calls, timed by page script on the
# drawn home page) beside the same select through the bridge in-process
# (bridge_bench's Select1); then, for where the time goes, the same without
# invoke()'s wrapping and a command that does not reach the database; and
# the floor: the same number of messages to bare_webview --echo, a
# WebKitGTK handler with reply that answers at once.
# Usage: roundtrip.sh BUILD-DIR
set -euo pipefail

build=$(cd "${1:?usage: roundtrip.sh BUILD-DIR}" && pwd)
window="$build/tests/print/print_window"
bench="$build/bench/bridge_bench"
bare="$build/bench/startup/bare_webview"
here=$(cd "$(dirname "$0")" && pwd)
for program in "$window" "$bench" "$bare"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
done

if [ "${2:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" --inside
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/tessary-roundtrip-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1

HOME="$home" "$window" --script "$here/roundtrip.js" >"$home/run.log" 2>&1 &
pid=$!
# await_result FILE LOG WHAT: waits up to 120 s for the program ($pid) to write FILE.
await_result() {
  for _ in $(seq 1 600); do
    [ -s "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$2" >&2; echo "$3 ended early" >&2; exit 1; }
    sleep 0.2
  done
  echo "no result from $3 within 120 s" >&2
  exit 1
}
result="$home/Downloads/roundtrip.txt"
await_result "$result" "$home/run.log" "the window"

kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=

HOME="$home" "$bare" --echo "$home/echo.txt" >"$home/echo.log" 2>&1 &
pid=$!
await_result "$home/echo.txt" "$home/echo.log" "the bare window"

"$bench" --benchmark_filter='^BM_Select1_Bridge$' --benchmark_out="$home/bridge.json" --benchmark_out_format=json >/dev/null 2>&1
bridge_ns=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print(b["real_time"] * {"ns":1,"us":1e3,"ms":1e6}[b["time_unit"]])' "$home/bridge.json")
python3 - "$result" "$bridge_ns" "$home/echo.txt" <<'PY'
import sys
figures = [line.split(' ', 1) for line in open(sys.argv[1]).read().splitlines()]
window_ms, bridge_ms = float(figures[0][0]), float(sys.argv[2]) / 1e6
echo_ms = float(open(sys.argv[3]).read())
print("round trip of a 1-row select")
print(f"  {'desktop window, page -> host -> page (median of 50 x 100)':58} {window_ms:8.4f} ms")
print(f"  {'bridge in-process':58} {bridge_ms:8.4f} ms")
print(f"  {'ratio':58} {window_ms / bridge_ms:8.1f}x")
print(f"  {'bare WebKitGTK message with reply, answered at once':58} {echo_ms:8.4f} ms")
print(f"  {'ratio, window / bare message':58} {window_ms / echo_ms:8.2f}x")
print("  where the time goes, in the window (medians of 50 x 100):")
for value, name in figures[1:]:
    print(f"    {name:56} {float(value):8.4f} ms")
PY
