#!/usr/bin/env bash
# Runs a command and, once a window of it is titled "click at X Y", clicks
# there through the X server (XTEST): for what a page allows only after a click
# the user made, such as opening a file chooser. Run under xvfb-run, where the
# window sits at the screen's corner without a frame.
# Usage: click_when_titled.sh -- COMMAND [ARGS]...
set -u
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: click_when_titled.sh -- COMMAND [ARGS]..." >&2; exit 2; }
command -v xdotool >/dev/null || { echo "click_when_titled.sh: xdotool is missing" >&2; exit 2; }

# The program takes this shell's place (and so its signals); the clicker
# watches it and ends with it.
program=$$
(
  while kill -0 "$program" 2>/dev/null; do
    window=$(xdotool search --name '^click at [0-9]+ [0-9]+$' 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      read -r _ _ x y <<<"$(xdotool getwindowname "$window")"
      origin=$(xdotool getwindowgeometry --shell "$window")
      ox=$(sed -n 's/^X=//p' <<<"$origin")
      oy=$(sed -n 's/^Y=//p' <<<"$origin")
      xdotool mousemove $((ox + x)) $((oy + y)) click 1
      exit 0
    fi
    sleep 0.1
  done
) &
exec "$@"
