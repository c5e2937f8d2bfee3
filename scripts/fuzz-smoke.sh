#!/usr/bin/env bash
# fuzz-smoke.sh [SECONDS]
# Configures a clang build in build-fuzz with only the libFuzzer targets, builds them, and runs
# every target for SECONDS (default 10) from its seed corpus in fuzz/corpus/<target>/. The seeds
# are only read: what a run finds goes to a scratch folder that is removed afterwards. Inputs
# that crash are kept in build-fuzz/fuzz/artifacts/<target>/, each run's output in
# build-fuzz/fuzz/logs/<target>.log. Exits non-zero when a target does not build or any run fails.
# KESTREL_FUZZ_BUILD_DIR names another build folder; KESTREL_JOBS limits the parallel build jobs.
# The test suite itself replays every target's corpus (tests/fuzzreplay/); this script fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi
build=${KESTREL_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${KESTREL_JOBS:-$(nproc)}

echo "== configure and build the fuzz targets in $build"
# -O1 -g: fast enough to fuzz, and asserts stay in.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DKESTREL_BUILD_FUZZ=ON -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF -DKESTREL_SANITIZE=OFF \
    -DCMAKE_BUILD_TYPE=FuzzSmoke -DCMAKE_C_FLAGS_FUZZSMOKE="-O1 -g" -DCMAKE_CXX_FLAGS_FUZZSMOKE="-O1 -g" \
    >/dev/null
cmake --build "$build" --target fuzzers --parallel "$jobs"

list="$build/fuzz/fuzzers.txt"
if [ ! -s "$list" ]; then
    echo "no fuzz targets were configured (is clang installed?)" >&2
    exit 1
fi

scratch=$(mktemp -d /tmp/kestrel-fuzz-smoke.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/fuzz/logs"

failed=()
while read -r target; do
    [ -n "$target" ] || continue
    binary="$build/fuzz/$target"
    seeds="fuzz/corpus/$target"
    log="$build/fuzz/logs/$target.log"
    artifacts="$build/fuzz/artifacts/$target"
    mkdir -p "$scratch/$target" "$artifacts"
    corpora=("$scratch/$target")
    if [ -d "$seeds" ]; then
        corpora+=("$seeds")
    else
        echo "   (no seed corpus in $seeds)"
    fi
    # No target opens a network socket; the namespace keeps it that way should one ever do.
    if timeout $((seconds + 120)) scripts/netns-run "$binary" -max_total_time="$seconds" -timeout=25 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "${corpora[@]}" </dev/null >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        echo "ok     $target (${runs:-?} runs)"
    else
        echo "FAILED $target: see $log and $artifacts/"
        grep -E '^(==[0-9]+== ?ERROR|SUMMARY:)' "$log" | head -n 3 | sed 's/^/       /' || true
        failed+=("$target")
    fi
done <"$list"

if [ ${#failed[@]} -gt 0 ]; then
    echo "== ${#failed[@]} fuzz target(s) failed: ${failed[*]}"
    exit 1
fi
echo "== every fuzz target ran ${seconds} s without a failure"
