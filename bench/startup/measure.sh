#!/usr/bin/env bash
# Start-up time of brellwick-tessary against bare_webview, a WebKitGTK window
# with nothing else: from launch until the page's first script has reached
# the host. For our program that is the database file the interface's first
# command (plugin:sql|load) creates; for the bare one, the file its message
# handler writes. Both are polled the same way, runs alternate, each with a
# fresh HOME, all under one xvfb-run. Prints both medians and their ratio.
# Usage: measure.sh BUILD-DIR [RUNS]   (RUNS defaults to 7)
set -euo pipefail

build=$(cd "${1:?usage: measure.sh BUILD-DIR [RUNS]}" && pwd)
runs=${2:-7}
app="$build/src/brellwick-tessary"
bare="$build/bench/startup/bare_webview"
for program in "$app" "$bare"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
done

if [ "${3:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs" --inside
fi

unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
limit_ms=60000

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# time_one KIND: prints milliseconds from launch to the first script's signal.
time_one() {
  local home marker pid start elapsed
  home=$(mktemp -d "${TMPDIR:-/tmp}/tessary-measure-XXXXXX")
  if [ "$1" = app ]; then
    marker="$home/.local/share/com.brellwick.localedition/tarnwick.db"
    start=$(now_ms)
    HOME="$home" "$app" >/dev/null 2>&1 &
  else
    marker="$home/ready"
    start=$(now_ms)
    HOME="$home" "$bare" "$marker" >/dev/null 2>&1 &
  fi
  pid=$!
  until [ -e "$marker" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(now_ms) - start)) -gt "$limit_ms" ]; then
      kill -KILL "$pid" 2>/dev/null || true
      rm -rf "$home"
      echo "$1: no sign of the page's first script (is the interface built and calling the host?)" >&2
      exit 1
    fi
    sleep 0.005
  done
  elapsed=$(($(now_ms) - start))
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$home"
  echo "$elapsed"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One unmeasured run each first, so both start with the libraries in the page cache.
time_one app >/dev/null
time_one bare >/dev/null

app_times=()
bare_times=()
for ((i = 1; i <= runs; i++)); do
  app_times+=("$(time_one app)")
  bare_times+=("$(time_one bare)")
done

app_median=$(printf '%s\n' "${app_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "brellwick-tessary runs (ms): ${app_times[*]}"
echo "bare_webview runs (ms):      ${bare_times[*]}"
echo "median brellwick-tessary: ${app_median} ms"
echo "median bare_webview:      ${bare_median} ms"
awk -v a="$app_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2f\n", a / b }'
