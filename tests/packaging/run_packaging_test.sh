#!/usr/bin/env bash
# What ships: the desktop entry and metainfo validate, every icon has its
# size, the Debian package holds exactly the expected files (its copyright
# file in Debian's machine-readable form among them) and depends on GTK and
# WebKitGTK, has no maintainer scripts, passes lintian when it is installed,
# and, unpacked into a scratch root (nothing installed), starts under Xvfb
# with a fresh home and migrates its database.
# Usage: run_packaging_test.sh BUILD-DIR   (run under xvfb-run)
set -u

build=${1:?usage: run_packaging_test.sh BUILD-DIR}
app=com.brellwick.localedition
limit=60  # seconds for any one wait; only a guard against a hang
# Every migration the program carries, counted from its source, so a new one needs no edit here.
migrations=$(find "$(dirname "$0")/../../storage/migrations" -name '*.sql' | wc -l)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-package-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL -- "-$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/run.log" ] && { echo "--- program output" >&2; cat "$work/run.log" >&2; }
  exit 1
}

desktop-file-validate "$build/packaging/$app.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$build/packaging/$app.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "the metainfo does not validate: $(cat "$work/appstream.log")"
grep -qx "StartupWMClass=$app" "$build/packaging/$app.desktop" || fail "StartupWMClass is not $app"
echo "desktop entry and metainfo validate"

(cd "$build" && cpack -B "$work/out" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'brellwick-tessary_1.8.0_*.deb' -print -quit)
[ -n "$deb" ] || fail "no brellwick-tessary_1.8.0 package in $work/out"

sizes="16 24 32 48 64 128 256 512"
expected=$(
  {
    echo ./usr/bin/brellwick-tessary
    echo ./usr/share/doc/brellwick-tessary/copyright
    echo ./usr/share/doc/brellwick-tessary/changelog.gz
    echo ./usr/share/man/man1/brellwick-tessary.1.gz
    echo ./usr/share/applications/$app.desktop
    echo ./usr/share/metainfo/$app.metainfo.xml
    echo ./usr/share/icons/hicolor/scalable/apps/$app.svg
    for size in $sizes; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/$app.png"; done
  } | sort
)
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$actual" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libsqlite3-0; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Only the control files: no script runs at install, removal or purge.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vE '^\./$|^\./(control|md5sums)$' || true)
[ -z "$scripts" ] || fail "maintainer scripts in the package: $scripts"
echo "package: $(basename "$deb"), $(wc -l <<<"$actual") files, Depends names GTK and WebKitGTK, no maintainer scripts"

root="$work/root"
dpkg-deb -x "$deb" "$root"
copyright="$root/usr/share/doc/brellwick-tessary/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable form"
# Each licence named in a Files paragraph has its text in a paragraph of its own.
for licence in $(awk '/^Files:/ { files = 1 } files && /^License:/ { print $2; files = 0 }' "$copyright" | sort -u); do
  grep -qx "License: $licence" "$copyright" || [ -f "/usr/share/common-licenses/$licence" ] ||
    fail "the copyright file names $licence without its text"
done
echo "copyright: machine-readable, every licence with its text"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
  echo "lintian: no errors or warnings"
fi
for size in $sizes; do
  got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
echo "icons: $sizes"

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
# The unpacked share folder stands where an installed one would, for the icon.
export XDG_DATA_DIRS="$root/usr/share:/usr/local/share:/usr/share"
db="$HOME/.local/share/$app/tarnwick.db"
setsid "$root/usr/bin/brellwick-tessary" >"$work/run.log" 2>&1 &
pid=$!
deadline=$((SECONDS + limit))
until [ -f "$db" ] && [ "$(sqlite3 -readonly "$db" 'SELECT count(*) FROM _schema_migrations' 2>/dev/null)" = "$migrations" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the unpacked program ended before migrating its database"
  [ "$SECONDS" -lt "$deadline" ] || fail "no migrated database at $db within $limit s"
  sleep 0.2
done
# The window carries the application's class and the icon found under its name.
window=$(xwininfo -root -tree | awk '/"Brellwick Tessary": / { print $1; exit }')
[ -n "$window" ] || fail "no window titled Brellwick Tessary"
xprop -id "$window" WM_CLASS | grep -q "\"$app\", \"$app\"" || fail "window class: $(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (' || fail "the window has no icon"
kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the unpacked program exited with $status after SIGTERM"
echo "unpacked program: database migrated, window class $app with its icon, exit 0"
echo "packaging test passed"
