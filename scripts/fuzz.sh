#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz) and runs each for a while on a
# copy of its seed corpus (fuzz/corpus/<target>), with its dictionary when there is one.
# Prints executions, executions per second and coverage per target, and exits non-zero when a
# target crashed; the crashing input is kept in build-fuzz/fuzz-runs/.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-30}"
[ $# -gt 0 ] && shift
BUILD=build-fuzz
OUT="$BUILD/fuzz-runs"

scripts/deps.sh --test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVLO_FUZZ=ON -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target fuzzers

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

mkdir -p "$OUT"
# Corpus copies and the targets' scratch folders, in memory where possible; removed at the end
# whatever happened.
WORK="$(mktemp -d /dev/shm/tavlo-fuzz-run.XXXXXX 2>/dev/null || mktemp -d /tmp/tavlo-fuzz-run.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
export TAVLO_FUZZ_SCRATCH="$WORK/scratch"
mkdir -p "$TAVLO_FUZZ_SCRATCH"

failed=0
summary=()
for target in "${targets[@]}"; do
    corpus="$WORK/$target"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    options=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
             -artifact_prefix="$OUT/$target-")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    log="$OUT/$target.log"
    echo "== $target, ${SECONDS_EACH}s"
    rc=0
    "$BUILD/fuzz/$target" "${options[@]}" "$corpus" >"$log" 2>&1 || rc=$?

    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    speed=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    coverage=$(grep -E '^#[0-9]+' "$log" | grep ' cov: ' | tail -1 |
        sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+).*/cov: \1 ft: \2/')
    if [ "$rc" -eq 0 ]; then
        verdict="ok"
    else
        verdict="CRASH (exit $rc), see $log"
        failed=1
        grep -E 'invariant broken|ERROR: |SUMMARY: |Test unit written' "$log" || tail -20 "$log"
    fi
    line="$target: runs ${runs:-?}, exec/s ${speed:-?}, ${coverage:-no coverage line}, $verdict"
    echo "$line"
    summary+=("$line")
done

echo "== fuzzing summary (${SECONDS_EACH}s per target)"
printf '%s\n' "${summary[@]}"
exit "$failed"
