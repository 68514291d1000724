#!/usr/bin/env bash
# Runs a window test of the Windows build on an X server of its own:
#   with-x-server.sh PREFIX COMMAND [ARGUMENTS...]
# Xvfb gives the display; Wine's server for PREFIX (a prefix the window tests alone use) is
# stopped afterwards, so that the next test's programs meet their own display. Exits 77 (skipped)
# with the reason when no X server can start.
set -uo pipefail
prefix=$1
shift
if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed (package xvfb)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
display=""
# The server writes its display number once it accepts clients.
read -r -t 60 display <"$work/display" || true
if [ -z "$display" ]; then
    echo "skipped: Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    kill "$xvfb" 2>/dev/null
    exit 77
fi
DISPLAY=":$display" "$@"
status=$?
WINEPREFIX=$prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
