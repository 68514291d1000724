#!/bin/bash
# The window's start-up against a ten-line QDialog built against the same Qt: under Xvfb with
# openbox, RUNS interleaved runs of each; prints the median time to the mapped window, the
# median peak memory, their ratios, and whether FFmpeg's libraries were loaded in the window.
# Usage: bench/window-startup.sh [BUILD_DIR] [RUNS]     (defaults: build, 10)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-10}
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (Debian packages xvfb, openbox, x11-utils)" >&2; exit 1; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The window keeps its settings beside itself: a copy here, and a fresh home, touch nobody's.
cp "$build/bin/quorvane" "$work/quorvane"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# openbox runs once it has claimed the screen.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
done

measure="$build/bin/quorvane-window-startup"
: >"$work/window" && : >"$work/dialog"
for ((i = 0; i < runs; i++)); do
    "$measure" "$work/quorvane" >>"$work/window"
    "$measure" "$build/bin/quorvane-bare-dialog" >>"$work/dialog"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
window_ms=$(cut -d' ' -f1 "$work/window" | median)
dialog_ms=$(cut -d' ' -f1 "$work/dialog" | median)
window_kb=$(cut -d' ' -f2 "$work/window" | median)
dialog_kb=$(cut -d' ' -f2 "$work/dialog" | median)
libav=$(cut -d' ' -f3 "$work/window" | sort -g | tail -1)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)   runs: $runs each, interleaved"
awk -v wm="$window_ms" -v dm="$dialog_ms" -v wk="$window_kb" -v dk="$dialog_kb" 'BEGIN {
    printf "time to mapped window: quorvane %.1f ms, bare dialog %.1f ms, ratio %.2f (target 1.15)\n", wm, dm, wm / dm
    printf "peak memory:           quorvane %.1f MB, bare dialog %.1f MB, ratio %.2f (target 1.15)\n", wk / 1024, dk / 1024, wk / dk
}'
if [ "$libav" -eq 0 ]; then
    echo "FFmpeg libraries in the window's process: none"
else
    echo "FFmpeg libraries in the window's process: $libav (target none)"
fi
