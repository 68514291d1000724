#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, in a prefix of its own, and checks the
# installed files and registry keys; converts a file with the installed command line; runs the
# installed window as Wine's (root) user on a virtual X server, converts a file in it with the
# keyboard alone and ends it with Escape, which
# saves its settings; then uninstalls silently and checks that nothing of the program's is left
# but the user's settings in %APPDATA%, and that .srt's default program, set beforehand, was
# never touched.
# Exit 77: skipped.
#   check-installer.sh WINE_RUN PREFIX SOURCE_DIR VERSION_LABEL WINDOW(0|1) [SETUP.exe]
set -euo pipefail
wine_run=$1
prefix=$2
source_dir=$3
version_label=$4
window=$5
setup=${6:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
if [ -z "$setup" ]; then
    echo "SKIP: makensis is not installed (Debian package nsis), so there is no installer"
    exit 77
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ]; then
    echo "SKIP: wine64 is not installed"
    exit 77
fi
if [ "$window" = 1 ] && ! { command -v Xvfb && command -v xdotool; } >/dev/null; then
    echo "SKIP: the window's run needs Xvfb and xdotool"
    exit 77
fi
[ -f "$setup" ] || fail "no installer at $setup: build the target quorvane_setup"

export WINEPREFIX=$prefix
wine() {
    timeout 300 "$wine_run" "$prefix" "$@"
}
# Waits until every program of the prefix has ended: the uninstaller runs from a copy of itself
# that outlives the process started.
wait_for_wine() {
    timeout 300 "$wineserver" -w || fail "programs of the prefix still ran after 300 s"
}
# A failed run removes its prefix, whatever state it left, and the next run starts from a new one.
passed=0
scratch=$(mktemp -d)
xvfb_pid=""
clean_up() {
    [ -z "$xvfb_pid" ] || kill -TERM "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
    if [ "$passed" -ne 1 ]; then
        "$wineserver" -k 2>/dev/null || true
        rm -rf "$prefix"
    fi
}
trap clean_up EXIT
trap 'exit 1' TERM INT HUP

# reg's listing of a key and its subkeys without CRs and blank lines; empty when there is none
# (reg then says so on standard output, and fails).
registry() {
    local listing
    listing=$(wine reg query "$1" /s /reg:64 2>/dev/null) || return 0
    echo "$listing" | tr -d '\r' | sed '/^$/d'
}
expect_registry() {
    local key=$1 expected=$2 actual
    actual=$(registry "$key")
    [ "$actual" = "$expected" ] || fail "$key:
$(diff <(echo "$expected") <(echo "$actual"))"
}

# Another program's choice of default for .srt, which must survive both.
wine reg add 'HKLM\Software\Classes\.srt' /ve /d OtherPlayer.srt /f /reg:64 >/dev/null ||
    fail "could not set .srt's default"
srt_before='HKEY_LOCAL_MACHINE\Software\Classes\.srt
    (Default)    REG_SZ    OtherPlayer.srt'
expect_registry 'HKLM\Software\Classes\.srt' "$srt_before"

wine "$setup" /S || fail "the silent install ended with $?"
wait_for_wine

folder=$prefix/drive_c/Program\ Files/Quorvane
expected_files="LICENSE.txt
README.txt
quorvane-cli.exe
quorvane.installed
uninstall.exe"
[ "$window" = 1 ] && expected_files=$(printf '%s\nquorvane.exe' "$expected_files" | LC_ALL=C sort)
files=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) ||
    fail "no folder $folder"
[ "$files" = "$expected_files" ] || fail "installed files:
$(diff <(echo "$expected_files") <(echo "$files"))"
printf 'Written by the Quorvane installer: settings are kept in %%APPDATA%%\\Quorvane.\r\n' \
    >"$scratch/marker"
cmp "$folder/quorvane.installed" "$scratch/marker" || fail "the marker's text differs"
awk '{ sub(/\r*$/, "\r"); print }' "$source_dir/README.md" | cmp - "$folder/README.txt" ||
    fail "README.txt is not the README with CR LF"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
install_dir='C:\Program Files\Quorvane'
uninstall_listing=$(registry "$uninstall_key")
size=$(echo "$uninstall_listing" | sed -n 's/^ *EstimatedSize *REG_DWORD *//p')
bytes=$(cd "$folder" && find . -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
# Kilobytes, rounded either way.
if [ -z "$size" ] || [ $((size * 1024 - bytes)) -le -1024 ] || [ $((size * 1024 - bytes)) -ge 1024 ]; then
    fail "EstimatedSize $size KB for $bytes bytes"
fi
uninstall_values="    DisplayName    REG_SZ    Quorvane
    DisplayVersion    REG_SZ    $version_label
    EstimatedSize    REG_DWORD    $size
    InstallLocation    REG_SZ    $install_dir
    NoModify    REG_DWORD    0x1
    NoRepair    REG_DWORD    0x1
    Publisher    REG_SZ    Quorvane developers
    QuietUninstallString    REG_SZ    \"$install_dir\\uninstall.exe\" /S
    UninstallString    REG_SZ    \"$install_dir\\uninstall.exe\""
if [ "$window" = 1 ]; then
    uninstall_values=$(printf '%s\n    DisplayIcon    REG_SZ    %s\\quorvane.exe,0' \
        "$uninstall_values" "$install_dir")
fi
# reg lists values in the order they were written; the comparison is of the set.
actual=$(echo "$uninstall_listing" | sed 1d | LC_ALL=C sort)
expected=$(echo "$uninstall_values" | LC_ALL=C sort)
[ "$(echo "$uninstall_listing" | sed -n 1p)" = "${uninstall_key/HKLM/HKEY_LOCAL_MACHINE}" ] ||
    fail "$uninstall_key: $uninstall_listing"
[ "$actual" = "$expected" ] || fail "$uninstall_key:
$(diff <(echo "$expected") <(echo "$actual"))"

shortcut=$prefix/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Quorvane.lnk
application_key='HKLM\Software\Classes\Applications\quorvane.exe'
progid_key='HKLM\Software\Classes\Quorvane.SubRip'
command="\"$install_dir\\quorvane.exe\" \"%1\""
if [ "$window" = 1 ]; then
    [ -f "$shortcut" ] || fail "no Start menu entry $shortcut"
    expect_registry "$application_key" "HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quorvane.exe
    FriendlyAppName    REG_SZ    Quorvane
HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quorvane.exe\\shell
HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quorvane.exe\\shell\\open
HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quorvane.exe\\shell\\open\\command
    (Default)    REG_SZ    $command
HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\quorvane.exe\\SupportedTypes
    .srt    REG_SZ    "
    expect_registry "$progid_key" "HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvane.SubRip
    (Default)    REG_SZ    SubRip subtitles
HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvane.SubRip\\DefaultIcon
    (Default)    REG_SZ    $install_dir\\quorvane.exe,0
HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvane.SubRip\\shell
HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvane.SubRip\\shell\\open
HKEY_LOCAL_MACHINE\\Software\\Classes\\Quorvane.SubRip\\shell\\open\\command
    (Default)    REG_SZ    $command"
    expect_registry 'HKLM\Software\Classes\.srt' "$srt_before
HKEY_LOCAL_MACHINE\\Software\\Classes\\.srt\\OpenWithProgids
    Quorvane.SubRip    REG_NONE    "
else
    # Without the window there is nothing to open files with.
    [ ! -e "$shortcut" ] || fail "a Start menu entry without the window"
    expect_registry "$application_key" ""
    expect_registry "$progid_key" ""
    expect_registry 'HKLM\Software\Classes\.srt' "$srt_before"
fi

# The installed command line converts as the one built.
cp "$source_dir/tests/data/cli/movie.srt" "$scratch/"
(cd "$scratch" && wine "$install_dir\\quorvane-cli.exe" movie.srt) ||
    fail "the installed quorvane-cli.exe failed"
cmp "$scratch/movie.txt" "$source_dir/tests/data/cli/movie_25.txt" ||
    fail "the installed quorvane-cli.exe converted differently"

appdata=$(wine cmd /c 'winepath -u %APPDATA%' | tr -d '\r')
[ -d "$appdata" ] || fail "no folder for %APPDATA%: $appdata"
settings=$appdata/Quorvane/quorvane.ini
[ ! -e "$settings" ] || fail "settings before the first run: $settings"
if [ "$window" = 1 ]; then
    # The server writes its display number once it accepts clients.
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    xvfb_pid=$!
    read -r -t 60 display <"$scratch/display" || fail "Xvfb did not start within 60 s"
    export DISPLAY=:$display
    wine "$install_dir\quorvane.exe" >"$scratch/window.log" 2>&1 &
    window_pid=$!
    id=$(timeout 120 xdotool search --sync --onlyvisible --name '^Quorvane ') ||
        fail "the window did not show within 120 s: $(cat "$scratch/window.log")"
    # A conversion with the keyboard alone, at the values a first start shows (25 frames a
    # second, no offset, no stretch): the source path, Enter for Save, the output's name in the
    # chooser, Enter; then Escape, which keeps the settings.
    mkdir "$scratch/typed"
    cp "$source_dir/tests/data/cli/movie.srt" "$scratch/typed/"
    typed_source="Z:${scratch//\//\\}\\typed\\movie.srt"
    xdotool windowfocus --sync "$id" || fail "could not focus the window"
    printf '%s' "$typed_source" | xdotool type --delay 20 --file - ||
        fail "could not type into the window"
    xdotool key Return
    chooser=$(timeout 60 xdotool search --sync --onlyvisible --name '^Save MicroDVD file' |
        head -n 1) || true
    [ -n "$chooser" ] || fail "Save opened no chooser"
    xdotool key ctrl+a
    printf '%s' "Z:${scratch//\//\\}\\typed\\typed.txt" | xdotool type --delay 20 --file -
    xdotool key Return
    # The output arrives under its name in one step (a rename), so its name is the condition.
    timeout 60 bash -c "until [ -e '$scratch/typed/typed.txt' ]; do sleep 0.1; done" ||
        fail "the installed window wrote no output"
    cmp "$scratch/typed/typed.txt" "$source_dir/tests/data/cli/movie_25.txt" ||
        fail "the installed window converted differently from quorvane-cli"
    xdotool windowfocus --sync "$id" key Escape || fail "could not press Escape in the window"
    status=0
    wait "$window_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the window ended with $status: $(cat "$scratch/window.log")"
    wait_for_wine
    [ -f "$settings" ] || fail "the window kept no settings in %APPDATA%: $(find "$appdata")"
    tr -d '\r' <"$settings" | grep -qxF "Source=$typed_source" ||
        fail "the settings in %APPDATA% do not hold the typed source: $(cat "$settings")"
    [ ! -e "$folder/quorvane.ini" ] || fail "the window wrote its settings into Program Files"
else
    mkdir -p "$(dirname "$settings")"
    printf '[Settings]\r\nOffset=1500\r\n' >"$settings"
fi
# The user's settings, which the uninstaller leaves.
cp "$settings" "$scratch/settings"

uninstall=$(echo "$uninstall_listing" | sed -n 's/^ *QuietUninstallString *REG_SZ *"\(.*\)" \/S$/\1/p')
[ -n "$uninstall" ] || fail "no QuietUninstallString"
wine "$uninstall" /S || fail "the silent uninstall ended with $?"
wait_for_wine

[ ! -e "$folder" ] || fail "left after the uninstall: $(find "$folder")"
[ ! -e "$shortcut" ] || fail "the Start menu entry is left after the uninstall"
for key in "$uninstall_key" "$application_key" "$progid_key"; do
    expect_registry "$key" ""
done
expect_registry 'HKLM\Software\Classes\.srt' "$srt_before"
cmp "$settings" "$scratch/settings" || fail "the user's settings are gone or changed"

# What the test itself added, so that the next run starts as this one did.
rm -r "$(dirname "$settings")"
wine reg delete 'HKLM\Software\Classes\.srt' /f /reg:64 >/dev/null || fail "could not remove .srt"
wait_for_wine
passed=1
echo "installed, checked, uninstalled: fine"
