#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs each of them. Benchmarks that open
# sockets run inside private network namespaces of their own (scripts/netns-run), offscreen.
# bench.sh [NAME...] runs only the named ones (search, startup, devicelist, live, session, panel).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF >/dev/null
export QT_QPA_PLATFORM=offscreen

declare -A targets=(
    [search]=bench-search [startup]=bench-startup [devicelist]=bench-devicelist
    [live]=bench-live [session]=bench-session [panel]=bench-panel
)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(search startup devicelist live session panel)
for name in "${names[@]}"; do
    target=${targets[$name]:-}
    if [ -z "$target" ]; then
        echo "bench: unknown benchmark '$name'" >&2
        exit 2
    fi
    echo "== $name"
    cmake --build build-release --target "$target"
done
