#!/usr/bin/env bash
# The Windows stage: the cross build of tools/build-windows.sh, then its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_WINDOWS_PACKAGES[@]}" "${QUORVANE_WINDOWS_TEST_PACKAGES[@]}"
[ "${CI:-}" = "true" ] && export QUORVANE_WERROR=ON
tools/build-windows.sh
# The suites, and the cross-check with the Linux command line, which test.sh has built by now.
ctest --test-dir build-win64 --output-on-failure -j2
