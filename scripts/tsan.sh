#!/usr/bin/env bash
# Builds the project with ThreadSanitizer in build-tsan and runs the tests labelled "tsan"
# (kestrel_add_test(... TSAN)). A race report fails its test (exit code 66); the reports are in
# the test's output. Suppressions: tests/tsan.supp. KESTREL_JOBS limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${KESTREL_JOBS:-$(nproc)}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTREL_SANITIZE_THREAD=ON -DKESTREL_BUILD_BENCH=OFF >/dev/null

echo "== build with ThreadSanitizer"
started=$SECONDS
# Only the executables of the tests labelled tsan (a test is named after its executable).
mapfile -t targets < <(ctest --test-dir build-tsan -L tsan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-tsan --parallel "$jobs" --target "${targets[@]}"
built=$SECONDS

echo "== tests labelled tsan"
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir build-tsan -L tsan --output-on-failure --parallel "$jobs" || status=$?
tested=$SECONDS

echo "== build $((built - started)) s, tests $((tested - built)) s"
exit "$status"
