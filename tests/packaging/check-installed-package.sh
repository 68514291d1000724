#!/usr/bin/env bash
# Installs the package as a user does (apt-get install ./quorvane_….deb), runs the installed
# window as root on a virtual X server with a scratch HOME, ends it as a logout does (SIGTERM),
# converts through the installed helper, and purges the package again, whatever happened: the
# window writes its settings below HOME only, and the purge leaves no settings file behind.
# It changes the machine, so it runs only as root (a CI runner) and never where quorvane is
# installed already. Exit 77: skipped.
# check-installed-package.sh DEB_FOLDER SOURCE_DIR
set -euo pipefail
deb_dir=$1
source_dir=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
installed() {
    dpkg-query -W -f='${db:Status-Abbrev}' quorvane 2>/dev/null | grep -q '^.i'
}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
debs=("$deb_dir"/quorvane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $deb_dir: ${debs[*]}"
deb=$(realpath "${debs[0]}")

# One run at a time on the machine: another run's purge would take the program away mid-test.
exec 9>/run/lock/quorvane-package-test.lock
flock -w 1800 9 || fail "another package test held the machine for 30 minutes"
if installed; then
    echo "SKIP: quorvane is installed on this machine, and the test would remove it"
    exit 77
fi

scratch=$(mktemp -d)
xvfb_pid=""
window_pid=""
apt() {
    DEBIAN_FRONTEND=noninteractive timeout 600 apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"
}
clean_up() {
    [ -z "$window_pid" ] || kill -KILL "$window_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill -TERM "$xvfb_pid" 2>/dev/null || true
    if installed; then
        apt purge quorvane >/dev/null 2>&1 || dpkg --purge quorvane >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 1' TERM INT HUP

# Recommends are left out: the run needs no network, and Qt's translations are a test package.
apt install --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$scratch/apt.log")"
installed || fail "quorvane is not installed after apt-get install"

# The server writes its display number once it accepts clients.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
read -r -t 60 display <"$scratch/display" || fail "Xvfb did not start within 60 s"

mkdir "$scratch/home"
bin_before=$(ls -A /usr/bin)
env -i PATH=/usr/bin:/bin HOME="$scratch/home" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
    /usr/bin/quorvane >"$scratch/window.log" 2>&1 &
window_pid=$!
# Its signal handling is in place once the window is shown.
DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --pid "$window_pid" \
    >/dev/null || fail "the window did not show within 60 s: $(cat "$scratch/window.log")"
kill -TERM "$window_pid"
timeout 60 tail --pid="$window_pid" -f /dev/null || fail "the window did not end within 60 s"
status=0
wait "$window_pid" || status=$?
window_pid=""
[ "$status" -eq 0 ] || fail "the window ended with $status: $(cat "$scratch/window.log")"
bin_after=$(ls -A /usr/bin)
[ "$bin_before" = "$bin_after" ] ||
    fail "/usr/bin changed while the window ran: $(diff <(echo "$bin_before") <(echo "$bin_after"))"
[ -f "$scratch/home/.config/quorvane/quorvane.ini" ] ||
    fail "no settings file in \$HOME/.config/quorvane: $(find "$scratch/home")"

# The installed command finds the installed helper: a film at 24000/1001 frames per second
# converts as typing its rate does.
/usr/bin/quorvane-cli --frame-rate-from "$source_dir/tests/data/video/rate_24000_1001.mkv" \
    -o "$scratch/movie.txt" "$source_dir/tests/data/cli/movie.srt" ||
    fail "the installed quorvane-cli could not read the video's rate"
cmp "$scratch/movie.txt" "$source_dir/tests/data/cli/movie_23976.txt" ||
    fail "the video's rate did not convert as 23.976"

apt purge quorvane >"$scratch/apt.log" 2>&1 || fail "apt-get purge failed: $(cat "$scratch/apt.log")"
! installed || fail "quorvane is still installed after apt-get purge"
left=$(find /usr /etc -xdev -name 'quorvane*.ini' 2>/dev/null)
[ -z "$left" ] || fail "settings files left after the purge: $left"
echo "installed, run as root, purged: fine"
