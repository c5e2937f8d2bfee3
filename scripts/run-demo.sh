#!/usr/bin/env bash
# run-demo.sh [COMMAND [ARGS...]]
#
# Installs what the build needs, builds the program and the device simulator, and runs
# COMMAND (by default the program, build/bin/kestrel) beside a simulated fleet inside a
# private network namespace that holds only loopback: the program's LAN search finds the
# simulated cameras and recorders there, and nothing leaves the machine.
#
# KESTREL_DEMO_FLEET names another fleet file; KESTREL_DEMO_DEVICES sets how many generated
# devices join it (default 40). Only the program and the simulator are built; a Config.ini
# beside the program that the user changed is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-demo: no display to open the window on; run it on a virtual one:" >&2
    echo "    xvfb-run -a bash scripts/run-demo.sh" >&2
    exit 1
fi
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "${KESTREL_JOBS:-$(nproc)}" --target kestrel devsim kestrel_resources

fleet=${KESTREL_DEMO_FLEET:-devsim/fleets/demo.fleet}
fleet_args=(--fleet "$fleet")
if [ "${KESTREL_DEMO_DEVICES:-40}" -gt 0 ]; then
    fleet_args+=(--generate "${KESTREL_DEMO_DEVICES:-40}" --first-ip 127.1.0.1)
fi
if [ $# -eq 0 ]; then
    set -- build/bin/kestrel
fi
exec bash scripts/devsim-netns "${fleet_args[@]}" -- "$@"
