#!/usr/bin/env bash
# Cross-builds the Windows release in build-win64/ with MinGW-w64, packs
# build-win64/quorvane-<version>-win64.zip and makes the installer
# build-win64/quorvane-<version>-setup.exe with NSIS.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_WINDOWS_PACKAGES[@]}"

. tools/ccache-env.sh
cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUORVANE_GUI=ON -DQUORVANE_VIDEO=OFF \
    -DQUORVANE_WERROR="${QUORVANE_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build build-win64

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win64/CMakeCache.txt)
# The build has put the programs' folder together, and the installer made of it.
(cd build-win64/stage && rm -f "../quorvane-$version-win64.zip" &&
    zip -q -r -X "../quorvane-$version-win64.zip" "quorvane-$version-win64")
echo "build-win64/quorvane-$version-win64.zip"
echo "build-win64/quorvane-$version-setup.exe"
