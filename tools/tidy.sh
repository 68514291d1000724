#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the product code (files, convert, video,
# settings, ui, app, cli; not tests, fuzz targets or the benchmark) of a configured build
# folder. Takes minutes on two cores.
#   tools/tidy.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 2; }
# Qt's generated sources (moc, rcc) are not ours.
mapfile -t files < <(git ls-files 'files/*.cpp' 'convert/*.cpp' 'video/*.cpp' 'settings/*.cpp' 'ui/*.cpp' 'app/*.cpp' 'cli/*.cpp')
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${files[@]/#/$PWD/}"
