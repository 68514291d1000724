#!/usr/bin/env bash
# Builds the Debian package BUILD_DIR/quorvane_<version>_<arch>.deb (BUILD_DIR: build-deb unless
# given) from a release build for /usr, with Debian's hardening flags and without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-deb}
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_BUILD_PACKAGES[@]}"
# Fortified functions and the stack protector (CPPFLAGS, CXXFLAGS); relocations read-only and
# bound at start (relro, bindnow: LDFLAGS).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# /usr as the prefix: the programs know /usr/bin as their install folder, the helper's path is
# /usr/lib/<multiarch>/quorvane.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    >/dev/null
cmake --build "$build_dir"
(cd "$build_dir" && cpack -G DEB)
