#!/usr/bin/env bash
# Converts every subtitle file of tests/data with the Linux and the Windows quorvane-cli under the
# command line's option sets, and compares what they give: the outputs byte for byte, the messages
# (less the system's own words for a failed file, and the counts of near forms, which differ
# between the systems' character sets) and the exit statuses. One run of each per option set,
# the whole folder as one batch, so that Wine starts only a few times. The Windows build's ctest
# runs it; without a Linux quorvane-cli it exits 77, which ctest counts as skipped.
#   tools/cross-check-windows.sh [LINUX_CLI [WINDOWS_CLI]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=$(realpath -m "${1:-build/bin/quorvane-cli}")
windows=$(realpath "${2:-build-win64/bin/quorvane-cli.exe}")
if [ ! -x "$linux" ]; then
    echo "cross-check: skipped: no Linux quorvane-cli at $linux (build it first: cmake --build build --target quorvane-cli)"
    exit 77
fi
prefix=$(dirname "$(dirname "$windows")")/wine-prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

option_sets=(
    ""
    "--to subrip"
    "-r 23.976 --header --markup"
    "--lenient -s 10 -t 36 --from-rate 25"
    "--encoding UTF-16LE --input-encoding windows-1251 --utf8-first"
    "--encoding windows-1250 --input-encoding windows-1250"
)
sources=$(find tests/data -path tests/data/video -prune -o -type f \( -name '*.srt' -o -name '*.txt' \) -print | sort)

# The messages with the system's words and the near forms' counts taken out.
comparable() {
    sed -E -e "s/^(quorvane-cli: (File not found|Can't write to file|Can't read file): .*) \\([^()]*\\)$/\\1/" \
        -e '/ no form in /d' "$1"
}

failed=0
for i in "${!option_sets[@]}"; do
    read -ra options <<<"${option_sets[$i]}"
    for side in linux windows; do
        mkdir -p "$work/$i/$side"
        for source in $sources; do
            area=$(basename "$(dirname "$source")")
            cp "$source" "$work/$i/$side/${area}_$(basename "$source")"
        done
    done
    (cd "$work/$i/linux" && LC_ALL=C && set +e &&
        "$linux" "${options[@]}" --extension out * >../linux.out 2>../linux.err
        echo $? >../linux.status)
    (cd "$work/$i/windows" && set +e &&
        "$root/tools/wine-run.sh" "$prefix" "$windows" "${options[@]}" --extension out '*' \
            >../windows.out 2>../windows.err
        echo $? >../windows.status)
    near=$(grep -c ' no form in ' "$work/$i/linux.err" "$work/$i/windows.err" | grep -vc ':0$' || true)
    for output in "$work/$i/linux"/*.out; do
        name=$(basename "$output")
        # An output with near forms differs where the two systems' sets differ.
        if [ "$near" != 0 ] && grep -q "no form in .*: ${name%.out}\." "$work/$i/linux.err" "$work/$i/windows.err"; then
            continue
        fi
        if ! cmp -s "$output" "$work/$i/windows/$name"; then
            echo "cross-check: options '${option_sets[$i]}': $name differs" >&2
            failed=1
        fi
    done
    if [ "$(ls "$work/$i/linux" | grep -c '\.out$')" != "$(ls "$work/$i/windows" | grep -c '\.out$')" ]; then
        echo "cross-check: options '${option_sets[$i]}': not the same outputs written" >&2
        failed=1
    fi
    if ! diff <(comparable "$work/$i/linux.err") <(comparable "$work/$i/windows.err") >&2; then
        echo "cross-check: options '${option_sets[$i]}': the messages differ" >&2
        failed=1
    fi
    if ! cmp -s "$work/$i/linux.status" "$work/$i/windows.status"; then
        echo "cross-check: options '${option_sets[$i]}': exit $(cat "$work/$i/linux.status") on Linux," \
            "$(cat "$work/$i/windows.status") on Windows" >&2
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "cross-check: $(echo "$sources" | wc -l) files under ${#option_sets[@]} option sets: the same on Linux and Windows"
exit "$failed"
