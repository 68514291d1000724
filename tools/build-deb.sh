#!/usr/bin/env bash
# Builds the Debian package build-deb/quorvane_<version>_<arch>.deb from a release build.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_TEST_PACKAGES[@]}"
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-deb
(cd build-deb && cpack -G DEB)
