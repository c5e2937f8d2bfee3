#!/usr/bin/env bash
# The demo script's two early ends, each before it installs or builds anything: a program that
# already runs (its single-instance lock held), and a machine without a display.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runtime=$(mktemp -d)
trap 'kill "$holder" 2>/dev/null; rm -rf "$runtime"' EXIT
failures=0
check() { # name, expected exit status, expected text, actual status, actual output
    if [ "$4" -ne "$2" ] || ! grep -qF -- "$3" <<<"$5" || [ "$(wc -l <<<"$5")" -ne 1 ]; then
        echo "FAIL $1: status $4, output:"$'\n'"$5"
        failures=$((failures + 1))
    else
        echo "ok $1"
    fi
}
demo() { # [VAR=value...] for the script's environment
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KESTREL_DEMO_VNC \
        XDG_RUNTIME_DIR="$runtime" "$@" timeout 20 bash "$root/scripts/run-demo.sh" 2>&1
}

out=$(demo); status=$?
check "no display" 1 "KESTREL_DEMO_VNC=5900" "$status" "$out"

# The lock as the program takes it: flock on LZ_TOOL.lock in the runtime folder. The holder is
# the sleep itself, so that killing it frees the lock and leaves nothing to hold the test's output.
(exec 9>"$runtime/LZ_TOOL.lock" && flock 9 && exec sleep 60) &
holder=$!
for _ in $(seq 1 50); do flock -n "$runtime/LZ_TOOL.lock" true || break; sleep 0.1; done
out=$(demo DISPLAY=:99); status=$?
check "already running, with a display" 1 "already running" "$status" "$out"
out=$(demo); status=$?
check "already running, without a display" 1 "already running" "$status" "$out"

passed=$((3 - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
