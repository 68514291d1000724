#!/usr/bin/env bash
# The Windows stage: the cross build of tools/build-windows.sh, then its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_WINDOWS_PACKAGES[@]}" "${QUORVANE_WINDOWS_TEST_PACKAGES[@]}"
[ "${CI:-}" = "true" ] && export QUORVANE_WERROR=ON
tools/build-windows.sh
ctest --test-dir build-win64 --output-on-failure -j2
# The Linux and the Windows command line give the same bytes, messages and statuses; test.sh has
# built the Linux one by now.
if [ -x build/bin/quorvane-cli ]; then
    tools/cross-check-windows.sh build/bin/quorvane-cli build-win64/bin/quorvane-cli.exe
else
    echo "test-windows.sh: no build/bin/quorvane-cli, so no cross-check with Linux" >&2
fi
