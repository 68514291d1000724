#!/usr/bin/env bash
# Sums the compile time of a build from its .ninja_log: the product's objects against the tests'
# (objects and precompiled headers under tests/, fuzz/, a built GoogleTest or of a target named
# *test*), and their ratio.
# Meaningful after a clean build with the compiler cache off, for example:
#   CCACHE_DISABLE=1 cmake --build build-ct -j2 && tools/compile-times.sh build-ct [TOP]
# TOP (default 0) also lists that many of the slowest compiles.
set -euo pipefail
log=${1:?usage: tools/compile-times.sh BUILD_DIR [TOP]}/.ninja_log
top=${2:-0}
[ -f "$log" ] || { echo "no $log" >&2; exit 2; }

# Each line: start and end in ms, mtime, output, command hash. An output built more than once
# counts once, its last build, as ninja reads the log.
awk -v top="$top" '
    !/^#/ && $4 ~ /\.(o|obj|gch|pch)$/ { ms[$4] = $2 - $1 }
    END {
        for (out in ms) {
            if (out ~ /^(tests|fuzz|googletest)\/|test[^/]*\.dir\//) tests += ms[out]; else product += ms[out]
            if (top > 0) printf "%9.1f %s\n", ms[out] / 1000, out | "sort -rn | head -n " top
        }
        close("sort -rn | head -n " top)
        printf "product %8.1f s\ntests   %8.1f s\nratio   %8.2f\n",
            product / 1000, tests / 1000, product ? tests / product : 0
    }' "$log"
