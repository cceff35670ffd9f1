#!/usr/bin/env bash
# Prints a page of the window into a PDF and checks its text, run under xvfb-run.
# Usage: run_print.sh [--expect TEXT]... [--absent TEXT]... [--min-pages N]
#                     [--no-page-ends-with REGEX]
#                     [--setup SCRIPT] [--check SCRIPT] -- PRINT-WINDOW [ARGS]...
#
# --no-page-ends-with: no sheet's last line of text matches REGEX (a heading
# left alone at the foot of a sheet, say).
#
# --setup runs before the program and --check after it has closed, both with
# the run's HOME exported: to lay out a data folder, and to look at it after.
#
# PRINT-WINDOW is the test build of the application (print_window.cpp): the
# real shell, bridge and router, with the page's print going straight into a
# PDF file (this script adds --pdf) and with --script FILE run as plain
# JavaScript in the top frame of every page once it has loaded.
#
# To print another page of the real interface, write a driver script like
# print_home.js (given after --script page_driver.js, whose waitFor, button and
# labelled it may use) that finds that page's navigation button
# (document.querySelectorAll('nav.orv-nav button'), by its label), clicks it,
# waits for the page's content to show, and calls window.print(); then add a
# CTest entry that passes it with --script and lists the texts the PDF must
# hold (--expect) and must not (--absent).
set -u

expect=()
absent=()
min_pages=1
page_end=
setup=
check=
while [ $# -gt 0 ]; do
  case $1 in
    --expect) expect+=("$2"); shift 2 ;;
    --absent) absent+=("$2"); shift 2 ;;
    --min-pages) min_pages=$2; shift 2 ;;
    --no-page-ends-with) page_end=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: run_print.sh [--expect TEXT]... [--absent TEXT]... [--min-pages N] [--setup SCRIPT] [--check SCRIPT] -- PRINT-WINDOW [ARGS]..." >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "run_print.sh: no program given" >&2; exit 2; }
limit=60  # seconds for the print; only a guard against a hang

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-print-XXXXXX")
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

# A home of its own: the interface's database and web storage go there.
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1  # no accessibility bus to look for
pdf="$work/page.pdf"
if [ -n "$setup" ]; then
  "$setup" >"$work/setup.log" 2>&1 || fail "the setup failed: $(cat "$work/setup.log")"
fi

"$@" --pdf "$pdf" >"$work/run.log" 2>&1 &
pid=$!

# The shell writes this line once the print has finished and the file is complete.
deadline=$((SECONDS + limit))
until grep -qxF "printed to $pdf" "$work/run.log"; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before printing"
  grep -q '^printing failed' "$work/run.log" && fail "printing failed"
  [ "$SECONDS" -lt "$deadline" ] || fail "nothing printed within $limit s"
  sleep 0.2
done

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"

text=$(pdftotext -layout "$pdf" - 2>"$work/pdftotext.log") || fail "pdftotext cannot read the PDF: $(cat "$work/pdftotext.log")"
# Where a line wraps depends on the sheet's margins and the fonts: a text is
# also found across a line break.
flat=$(tr -s '[:space:]' ' ' <<<"$text")
for wanted in "${expect[@]}"; do
  grep -qF -- "$wanted" <<<"$text" || grep -qF -- "$wanted" <<<"$flat" || fail "the PDF lacks \"$wanted\"; its text:
$text"
done
for unwanted in "${absent[@]}"; do
  grep -qF -- "$unwanted" <<<"$text" && fail "the PDF holds \"$unwanted\"; its text:
$text"
done
if [ -n "$check" ]; then
  "$check" >"$work/check.log" 2>&1 || fail "the check after the run failed: $(cat "$work/check.log")"
fi
pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -ge "$min_pages" ] || fail "the PDF has ${pages:-no} page(s), expected at least $min_pages"
if [ -n "$page_end" ]; then
  for ((sheet = 1; sheet < pages; sheet++)); do
    last=$(pdftotext -f "$sheet" -l "$sheet" -layout "$pdf" - | grep -v '^[[:space:]]*$' | tail -n 1)
    grep -qE -- "$page_end" <<<"$last" && fail "sheet $sheet ends with \"$last\""
  done
fi
echo "printed $pages page(s); text found: ${expect[*]}"
