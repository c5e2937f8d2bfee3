#!/usr/bin/env bash
# Builds the project twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole test suite in each build, builds everything once more as a Release build
# (whose optimiser warns of things the others do not), then runs the tests that hand work between
# threads under ThreadSanitizer (scripts/tsan.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

echo "== build and test: plain"
run_suite build
echo "== build and test: address and undefined-behaviour sanitizers"
run_suite build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_BENCH=OFF
echo "== build only: Release, with the tests and benchmarks"
cmake -S . -B build-release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release-tests --parallel "$jobs"
echo "== thread sanitizer: the tests that hand work between threads"
bash scripts/tsan.sh
echo "== all tests passed in every build"
