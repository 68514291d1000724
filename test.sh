#!/usr/bin/env bash
# Checks the formatting, builds and runs every test: the normal build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer (with clang), then the fuzz targets for a
# bounded total time. Under CI=true (or with QUORVANE_TIDY=1) clang-tidy checks the product code too;
# under CI=true (or with QUORVANE_WINDOWS=1) the Windows build is made and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh
ensure_packages "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_TEST_PACKAGES[@]}"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
export QT_QPA_PLATFORM=offscreen
. tools/ccache-env.sh

echo "== Formatting (.clang-format)"
tools/check-format.sh

echo "== Normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=$werror \
    "${launcher[@]}" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2

if [ "${CI:-}" = "true" ] || [ "${QUORVANE_TIDY:-}" = "1" ]; then
    echo "== clang-tidy (.clang-tidy)"
    tools/tidy.sh build
fi

echo "== Sanitizer build (ASan + UBSan)"
. tools/sanitizer-env.sh
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_WERROR=$werror \
    -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-san
ctest --test-dir build-san --output-on-failure -j2

if [ "${CI:-}" = "true" ] || [ "${QUORVANE_WINDOWS:-}" = "1" ]; then
    echo "== Windows build (MinGW-w64), tests under Wine"
    tools/test-windows.sh
fi

if [ -x tools/fuzz.sh ]; then
    echo "== Fuzzing"
    tools/fuzz.sh build-san
fi
