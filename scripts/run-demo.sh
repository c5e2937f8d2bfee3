#!/usr/bin/env bash
# run-demo.sh [COMMAND [ARGS...]]
#
# Installs what the build needs, builds the program and the device simulator, and runs
# COMMAND (by default the program, build/bin/kestrel) beside a simulated fleet inside a
# private network namespace that holds only loopback: the program's LAN search finds the
# simulated cameras and recorders there, and nothing leaves the machine.
#
# KESTREL_DEMO_FLEET names another fleet file; KESTREL_DEMO_DEVICES sets how many generated
# devices join it (default 40). KESTREL_DEMO_VNC=PORT runs the program on a virtual display
# offered to VNC viewers on this machine's 127.0.0.1:PORT, for a machine without a display.
# KESTREL_JOBS limits the build's parallel jobs (default: one per core). Only the program and the
# simulator are built; a Config.ini beside the program that the user changed is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

# Qt keeps per-user runtime files there and warns when it is unset, as it is under sudo. The
# program's single-instance lock lives there too.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
fi
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

# A second program would only show "is running!" on its own display, which under a virtual
# display nobody sees, and wait there for ever: say it here instead, before anything is built.
lock=$XDG_RUNTIME_DIR/LZ_TOOL.lock
if [ $# -eq 0 ] && [ -e "$lock" ] && ! flock -n "$lock" true; then
    echo "run-demo: the program is already running; close it before starting another demo" >&2
    exit 1
fi

vnc_port=${KESTREL_DEMO_VNC:-}
if [ $# -eq 0 ] && [ -z "$vnc_port" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-demo: no display here; to see the window from your own machine, run KESTREL_DEMO_VNC=5900 bash scripts/run-demo.sh and open a VNC viewer on 127.0.0.1:5900 through ssh -L 5900:127.0.0.1:5900 (README)" >&2
    exit 1
fi
bash scripts/setup.sh
# The first run configures and builds for a few minutes: say so, rather than sit silent.
jobs=${KESTREL_JOBS:-$(nproc)}
echo "run-demo: configuring the build in build/ (about half a minute the first time) ..."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "run-demo: building the program and the device simulator, $jobs jobs at a time (KESTREL_JOBS) ..."
cmake --build build --parallel "$jobs" --target kestrel devsim kestrel_resources

fleet=${KESTREL_DEMO_FLEET:-devsim/fleets/demo.fleet}
fleet_args=(--fleet "$fleet")
if [ "${KESTREL_DEMO_DEVICES:-40}" -gt 0 ]; then
    fleet_args+=(--generate "${KESTREL_DEMO_DEVICES:-40}" --first-ip 127.1.0.1)
fi
if [ $# -eq 0 ]; then
    set -- build/bin/kestrel
fi
if [ -z "$vnc_port" ]; then
    exec bash scripts/devsim-netns "${fleet_args[@]}" -- "$@"
fi
# exec, so that a signal to this script's process reaches the display's own clean-up.
exec bash scripts/vnc-display "$vnc_port" bash scripts/devsim-netns "${fleet_args[@]}" -- "$@"
