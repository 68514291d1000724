#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a bounded time, two at a time.
#   tools/fuzz.sh <build-dir>
# Seconds per target: QUORVANE_FUZZ_SECONDS, else 60 under CI=true, else 15. The corpus that a
# run grows stays under <build-dir>/fuzz-work; the checked-in seeds in fuzz/corpus are only read.
# Any crash, sanitizer report, broken invariant, leak or hang fails the run; the input that
# caused it is saved as <build-dir>/fuzz-work/<target>/finding-*.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
build="$(cd "$root" && cd "$1" && pwd)" || { echo "no build directory: $1" >&2; exit 2; }

if [ -n "${QUORVANE_FUZZ_SECONDS:-}" ]; then
    seconds="$QUORVANE_FUZZ_SECONDS"
elif [ "${CI:-}" = "true" ]; then
    seconds=60
else
    seconds=15
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

targets=()
for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
done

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
