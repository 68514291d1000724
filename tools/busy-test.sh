#!/usr/bin/env bash
# Runs the tests of the normal and the sanitizer build (test.sh makes both) with two CPU-bound
# processes beside them, as on a loaded machine: every test must pass so. The busy processes end
# with the script, or after QUORVANE_BUSY_SECONDS (3600) should it be killed outright.
#   tools/busy-test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/sanitizer-env.sh
export QT_QPA_PLATFORM=offscreen

for dir in build build-san; do
    [ -f "$dir/CTestTestfile.cmake" ] || { echo "no tests in $dir: run ./test.sh first" >&2; exit 2; }
    cmake --build "$dir"
done

busy=()
stop_busy() {
    [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
    wait
}
trap stop_busy EXIT
for _ in 1 2; do
    timeout "${QUORVANE_BUSY_SECONDS:-3600}" sh -c 'while :; do :; done' &
    busy+=($!)
done

status=0
for dir in build build-san; do
    echo "== $dir, beside two busy processes"
    ctest --test-dir "$dir" --output-on-failure -j2 "$@" || status=1
done
exit $status
