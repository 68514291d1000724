#!/usr/bin/env bash
# Runs the libFuzzer targets of a build for a bounded time, two at a time: one target per seed
# folder in fuzz/corpus, or the targets named.
#   tools/fuzz.sh <build-dir> [target...]
# The targets share a fixed total of fuzzing time, so that a new target does not lengthen the
# run: 240 s under CI=true, else 60 s, split evenly (QUORVANE_FUZZ_TOTAL_SECONDS sets the total).
# QUORVANE_FUZZ_SECONDS gives every target that many seconds instead. The corpus that a run grows
# stays under <build-dir>/fuzz-work; the checked-in seeds in fuzz/corpus are only read.
# Any crash, sanitizer report, broken invariant, leak or hang fails the run; the input that
# caused it is saved as <build-dir>/fuzz-work/<target>/finding-*.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [target...]" >&2; exit 2; }
build="$(cd "$root" && cd "$1" && pwd)" || { echo "no build directory: $1" >&2; exit 2; }
shift

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$seeds")")
    done
fi

if [ -n "${QUORVANE_FUZZ_SECONDS:-}" ]; then
    seconds="$QUORVANE_FUZZ_SECONDS"
else
    if [ -n "${QUORVANE_FUZZ_TOTAL_SECONDS:-}" ]; then
        total="$QUORVANE_FUZZ_TOTAL_SECONDS"
    elif [ "${CI:-}" = "true" ]; then
        total=240
    else
        total=60
    fi
    seconds=$(( total / ${#targets[@]} ))
    [ "$seconds" -ge 1 ] || seconds=1
fi

run_target() {
    local name="$1"
    local binary="$build/fuzz/$name"
    local work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus"
    rm -f "$work"/finding-*
    local dict=()
    [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
    "$binary" "${dict[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$work/finding-" \
        "$work/corpus" "$root/fuzz/corpus/$name" >"$work/log" 2>&1
}

status=0
for name in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/$name" ]; then
        echo "$name: not built in $build (configure with clang and -DQUORVANE_FUZZ=ON)" >&2
        status=1
    fi
done
[ $status -eq 0 ] || exit $status

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each"
# Two at a time: wait for a pair before starting the next.
pids=()
names=()
report() {
    local i
    for i in "${!pids[@]}"; do
        local name="${names[$i]}"
        local log="$build/fuzz-work/$name/log"
        if wait "${pids[$i]}"; then
            echo "$name: ok; $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 \
                | grep -oE 'cov: [0-9]+ ft: [0-9]+|exec/s: [0-9]+' | paste -sd' ')"
            grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/$name: /"
        else
            echo "$name: FINDING (log: $log)" >&2
            tail -n 40 "$log" >&2
            status=1
        fi
    done
    pids=()
    names=()
}
for name in "${targets[@]}"; do
    run_target "$name" &
    pids+=($!)
    names+=("$name")
    [ ${#pids[@]} -lt 2 ] || report
done
[ ${#pids[@]} -eq 0 ] || report
exit $status
