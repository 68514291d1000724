#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of the build's own:
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# It is the cross build's CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs every test through it.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# Console programs need neither Mono nor Gecko, whose installers would ask on the first start;
# and nothing a test installs may reach the desktop's menus and file types, where Wine's menu
# builder would copy Start menu entries and file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The prefix is made once (half a minute); tests started beside the first wait for it on the lock
# instead of each making its own.
if [ ! -e "$WINEPREFIX/.quorvane-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -e "$WINEPREFIX/.quorvane-ready" ]; then
        "$wine" wineboot -i >/dev/null 2>&1
        "$wineserver" -w
        touch "$WINEPREFIX/.quorvane-ready"
    fi
    exec 9>&-
fi
exec "$wine" "$@"
