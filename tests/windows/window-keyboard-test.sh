#!/usr/bin/env bash
# quorvane.exe driven by the keyboard alone under Wine, as a user would: the source path typed, an
# offset, Enter for Save, the output's name typed into the system's chooser, Enter; then Escape.
# Each output must be byte for byte what the Linux quorvane-cli writes with the same values, and
# the portable copy must keep its settings beside itself. Run inside with-x-server.sh:
#   window-keyboard-test.sh WINE-PREFIX QUORVANE.EXE LINUX-QUORVANE-CLI FIXTURE-FOLDER
set -euo pipefail
prefix=$1
exe=$2
cli=$3
fixtures=$4
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run.sh

if ! command -v xdotool >/dev/null; then
    echo "skipped: xdotool is not installed (package xdotool)"
    exit 77
fi
if [ ! -x "$cli" ]; then
    echo "skipped: no Linux quorvane-cli at $cli to compare with (build the Linux tree first)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The path Wine shows for a file of this system: its drive Z: is /.
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Types the text as keys into the window with the focus (a text beginning with "-" included).
type_text() {
    printf '%s' "$1" | xdotool type --delay 20 --file -
}

# Waits up to 60 s for a visible window whose title is $1.
wait_for_window() {
    timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Counts a row as failed for the reason given and ends its program.
row_failed() {
    echo "FAIL $row: $1"
    kill "$program" 2>/dev/null
    failures=$((failures + 1))
}

# One conversion: ROW-NAME SOURCE OFFSET OUTPUT-NAME [quorvane-cli options...]. The settings file
# may already hold an output type, which the chooser then selects.
convert_row() {
    local row=$1 source=$2 offset=$3 output_name=$4
    shift 4
    local folder=$work/$row
    mkdir -p "$folder/in" "$folder/out"
    cp "$exe" "$folder/quorvane.exe"
    cp "$fixtures/$source" "$folder/in/$source"
    [ -e "$work/$row.ini" ] && cp "$work/$row.ini" "$folder/quorvane.ini"

    "$wine_run" "$prefix" "$folder/quorvane.exe" >"$folder/wine.log" 2>&1 &
    local program=$!
    local window
    window=$(wait_for_window "^Quorvane 0.9 beta 1") || true
    if [ -z "$window" ]; then
        row_failed "the window did not open"
        return
    fi
    # The source field has the focus with its text selected; Tab twice reaches the offset,
    # whose text the dialog manager selects.
    type_text "$(windows_path "$folder/in/$source")"
    xdotool key Tab Tab
    type_text "$offset"
    xdotool key Return
    local chooser
    chooser=$(wait_for_window "^Save MicroDVD file") || true
    if [ -z "$chooser" ]; then
        row_failed "Save opened no chooser"
        return
    fi
    xdotool key ctrl+a
    type_text "$(windows_path "$folder/out/$output_name")"
    # The output's folder is watched before Enter, so that its arrival cannot be missed.
    local events name=""
    exec {events}< <(exec inotifywait -m -e moved_to -e close_write --format %f "$folder/out" 2>&1)
    local watcher=$!
    until [ "$name" = "Watches established." ]; do read -r -u "$events" -t 60 name || break; done
    xdotool key Return
    until [ "$name" = "$output_name" ]; do read -r -u "$events" -t 60 name || break; done
    kill "$watcher" 2>/dev/null
    exec {events}<&-
    if [ "$name" != "$output_name" ]; then
        row_failed "no output was written"
        return
    fi
    xdotool key --window "$window" Escape
    if ! timeout 60 tail --pid="$program" -f /dev/null; then
        row_failed "Escape did not close the window"
    fi

    "$cli" --offset "$offset" --frame-rate "25 (PAL)" "$@" -o "$work/$row.expected" \
        "$fixtures/$source"
    if cmp "$work/$row.expected" "$folder/out/$output_name"; then
        echo "ok $row: the output is quorvane-cli's"
    else
        echo "FAIL $row: the output differs from quorvane-cli's"
        failures=$((failures + 1))
    fi
    # The portable copy keeps its settings beside itself, with what was typed.
    local settings
    settings=$(tr -d '\r' <"$folder/quorvane.ini" 2>/dev/null) || true
    if grep -qx "Offset=$offset" <<<"$settings" &&
        grep -qxF "Source=$(windows_path "$folder/in/$source")" <<<"$settings"; then
        echo "ok $row: the settings are beside the executable"
    else
        echo "FAIL $row: no settings beside the executable with the typed values:"
        echo "$settings"
        failures=$((failures + 1))
    fi
}

# The type the window has always written: the source's bytes, re-timed.
convert_row text movie.srt 15 movie.txt
# A player's type, remembered from the last run: the chooser opens with it, and the text is
# converted to its code page with the tags as MicroDVD codes.
printf '[Settings]\r\nOutputType=windows-1250\r\n' >"$work/player.ini"
convert_row player markup.srt -7 markup.sub --encoding windows-1250 --input-encoding windows-1250 \
    --markup

[ $failures -eq 0 ]
