#!/usr/bin/env bash
# Builds the benchmarks in an optimised build, runs each of them through its bench-<name> target and
# ends with one table of every figure they reported: figure | result | goal. Benchmarks that open
# sockets run inside private network namespaces of their own (scripts/netns-run); those that draw
# run offscreen.
#
#   bench.sh [NAME...]   runs only the named ones (search, startup, devicelist, live, session, panel,
#                        batch, row-actions, encoding, channel-setting, connections,
#                        upgrade-limits, soak)
#
# soak runs 3 cycles of the batch page's working day; a day's soak is run on its own from the
# Release build, for example for 45 minutes:
#   QT_QPA_PLATFORM=offscreen build-release/bench/soak_bench --minutes 45   (or --cycles N)
#
# KESTREL_JOBS limits the parallel jobs of the build (default 4). Each benchmark writes its figures
# as lines "FIGURE<TAB>name<TAB>result<TAB>goal<TAB>met|missed|-" (bench/BenchSupport.h); the table
# is made from those lines only, so it shows what actually ran. Exit status: 0 when every benchmark
# ran, 1 when one failed (its row in the table says so), 2 for an unknown name. A missed goal is a
# result, marked in the table, not a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(search startup devicelist live session panel batch row-actions encoding channel-setting connections
    upgrade-limits soak)
# The executable each bench-<name> target runs.
declare -A executables=(
    [search]=search_bench [startup]=startup_bench [devicelist]=devicelist_bench
    [live]=live_stream_bench [session]=session_call_bench [panel]=panel_draw_bench
    [batch]=batch_bench [row-actions]=row_actions_bench [encoding]=encoding_bench
    [channel-setting]=channel_setting_bench [connections]=connection_bench
    [upgrade-limits]=upgrade_limits_bench [soak]=soak_bench
)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=("${all[@]}")
needed=()
for name in "${names[@]}"; do
    if [ -z "${executables[$name]:-}" ]; then
        echo "bench: unknown benchmark '$name' (known: ${all[*]})" >&2
        exit 2
    fi
    needed+=("${executables[$name]}")
done
jobs=${KESTREL_JOBS:-4}

bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF >/dev/null
# Only what the chosen benchmarks need, so that running them rebuilds nothing.
cmake --build build-release --parallel "$jobs" --target "${needed[@]}"
export QT_QPA_PLATFORM=offscreen

outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
failed=()
for name in "${names[@]}"; do
    echo "== $name"
    # The output is shown as it comes, without the FIGURE lines, which are kept for the table.
    set +e
    cmake --build build-release --parallel "$jobs" --target "bench-$name" 2>&1 |
        tee "$outputs/$name" | grep -v $'^FIGURE\t'
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] || failed+=("$name")
done

# Rows of the table: a header, then each benchmark's figures in the order they ran. Fields are
# split at a unit separator: a tab, being white space to read, would merge an empty goal away.
sep=$'\037'
rows=("figure${sep}result${sep}goal")
missed=0
for name in "${names[@]}"; do
    while IFS=$sep read -r tag figure result goal verdict; do
        [ "$tag" = FIGURE ] || continue
        if [ "$verdict" = missed ]; then
            result="$result (MISSED)"
            missed=$((missed + 1))
        fi
        rows+=("$name: $figure$sep$result$sep${goal:-—}")
    done < <(grep $'^FIGURE\t' "$outputs/$name" | tr '\t' "$sep")
    for bad in "${failed[@]}"; do
        [ "$bad" != "$name" ] || rows+=("$name${sep}FAILED: non-zero exit (see its output above)$sep—")
    done
done

# Column widths in characters, not bytes, for the dashes and other non-ASCII text.
export LC_ALL=C.UTF-8
widths=(0 0 0)
for row in "${rows[@]}"; do
    IFS=$sep read -r -a cells <<<"$row"
    for i in 0 1 2; do
        cell=${cells[$i]:-}
        [ ${#cell} -gt "${widths[$i]}" ] && widths[i]=${#cell}
    done
done
print_row() {
    local line="|" i cell
    for i in 0 1 2; do
        cell=${1:-}
        shift || true
        line+=" $cell$(printf '%*s' $((widths[i] - ${#cell})) '') |"
    done
    echo "$line"
}
echo
echo "== benchmark figures"
first=1
for row in "${rows[@]}"; do
    IFS=$sep read -r -a cells <<<"$row"
    print_row "${cells[@]}"
    if [ "$first" -eq 1 ]; then
        print_row "$(printf '%*s' "${widths[0]}" '' | tr ' ' -)" "$(printf '%*s' "${widths[1]}" '' | tr ' ' -)" \
            "$(printf '%*s' "${widths[2]}" '' | tr ' ' -)"
        first=0
    fi
done
echo
[ "$missed" -eq 0 ] || echo "bench: $missed goal(s) missed"
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: failed: ${failed[*]}" >&2
    exit 1
fi
