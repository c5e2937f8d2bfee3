#!/usr/bin/env bash
# The demo's VNC display (scripts/vnc-display), run inside a network namespace of its own: another
# account on the machine cannot open the virtual display, nor can the run's own user without the
# run's cookie; the program sees it with the cookie it is given; a VNC client with the printed
# password is served the display on 127.0.0.1, the address the run announces, and on no other;
# a port another program already holds on 127.0.0.1 is refused with a clear line; and Ctrl-C,
# like the program's own end, leaves no work folder and no cookie behind. Needs root, to act as
# another account.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: acting as another account needs root"
    exit 77
fi
# A network namespace with loopback alone and no default route (unlike scripts/netns-run): the
# VNC server's name look-ups then fail at once instead of waiting on a resolver nobody answers.
# Folders of display sockets and compiled keymaps of its own too: Xvfb finds a free display
# number by its abstract socket, which is the network namespace's own, so beside another display
# of the same number on the machine (another run of this test, a demo) it would take over that
# display's socket file and share its keymap file.
# The mark is this test's own, so that a caller's namespace is never taken for the test's.
if [ "${KESTREL_VNC_TEST_INSIDE:-}" != 1 ]; then
    exec unshare --net --mount -- env KESTREL_VNC_TEST_INSIDE=1 bash "$0" "$@"
fi
ip link set lo up
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
mount -t tmpfs tmpfs /var/lib/xkb
for tool in Xvfb x11vnc xauth xdpyinfo xwininfo xmessage openssl ss perl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

port=5999
out=$(mktemp -d)
run_pid=
squatter=
trap '[ -n "$run_pid" ] && kill -- -"$run_pid" 2>/dev/null; [ -n "$squatter" ] && kill "$squatter"; rm -rf "$out"' EXIT
failures=0
passed=0
# The run's output without its VNC password, for a log that outlives the run.
hide_password() { sed 's/password [A-Za-z0-9]*/password (hidden)/'; }
check() { # name, then a command that succeeds when the check holds
    local name=$1
    shift
    if "$@"; then
        echo "ok $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failures=$((failures + 1))
    fi
}

# Job control gives the run a process group of its own that, unlike a plain background job,
# does not ignore SIGINT: a signal to that group is what Ctrl-C in its terminal sends.
set -m
bash "$root/scripts/vnc-display" "$port" bash -c \
    'printf "%s %s\n" "$DISPLAY" "$XAUTHORITY" >"$0/seen"; exec xmessage -name kestrel-vnc-check here' \
    "$out" >"$out/run.log" 2>&1 &
run_pid=$!
set +m
for _ in $(seq 1 100); do
    [ -s "$out/seen" ] && break
    sleep 0.1
done
read -r display auth <"$out/seen" || true
password=$(sed -n "s/^vnc-display: VNC on 127\.0\.0\.1:$port, password \([A-Za-z0-9]*\) .*/\1/p" "$out/run.log")
if [ -z "${display:-}" ] || [ -z "$password" ]; then
    echo "FAIL: the display did not start:"
    hide_password <"$out/run.log"
    exit 1
fi
work=$(dirname "$auth")

# Succeeds when a client started through the given command prefix is turned away for want of
# authorization (not for any other reason, such as a display it cannot reach).
refused() { # command prefix...
    local said
    said=$("$@" xdpyinfo -display "$display" 2>&1) && return 1
    grep -q "Authorization required" <<<"$said"
}
check "another account cannot open the display" \
    refused setpriv --reuid=nobody --regid=nogroup --clear-groups env -u XAUTHORITY HOME=/nonexistent
check "the run's own user without the cookie cannot either" \
    refused env XAUTHORITY=/dev/null
private() { [ "$(stat -c '%a %u' "$auth" "$work")" = "600 0"$'\n'"700 0" ]; }
check "the cookie is the run user's alone" private
window() {
    for _ in $(seq 1 50); do
        XAUTHORITY=$auth xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"kestrel-vnc-check"' && return 0
        sleep 0.1
    done
    return 1
}
check "the program's window is on the display" window

# A VNC client (RFB 3.8) that logs in with the printed password and reads the screen's size.
vnc_key() { # the password as the DES key: eight bytes, zero-padded, each byte's bits reversed
    local i c r b key=
    for i in $(seq 0 7); do
        c=0
        [ "$i" -lt ${#password} ] && c=$(printf '%d' "'${password:i:1}")
        r=0
        for b in $(seq 0 7); do r=$(((r << 1) | ((c >> b) & 1))); done
        key+=$(printf '%02x' "$r")
    done
    echo "$key"
}
bytes() { timeout 5 head -c "$1" <&5 | od -An -v -tu1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
vnc_login() {
    exec 5<>"/dev/tcp/127.0.0.1/$port" || return 1
    local greeting types result size
    greeting=$(timeout 5 head -c 12 <&5)
    [ "$greeting" = "RFB 003.008" ] || { echo "greeting: $greeting"; return 1; }
    printf 'RFB 003.008\n' >&5
    types=$(bytes 2)
    [ "$types" = "1 2" ] || { echo "security types (count, types): $types, want the password alone"; return 1; }
    printf '\x02' >&5
    # The key stands on openssl's command line for a moment; the server it opens is reachable only
    # inside this test's own network namespace, and ends with the test.
    timeout 5 head -c 16 <&5 |
        openssl enc -des-ecb -nopad -K "$(vnc_key)" -provider legacy -provider default >&5
    result=$(bytes 4)
    [ "$result" = "0 0 0 0" ] || { echo "login result: $result"; return 1; }
    printf '\x01' >&5
    size=$(bytes 4)
    [ "$size" = "5 0 3 32" ] || { echo "screen size bytes: $size, want 1280x800"; return 1; }
    exec 5>&-
}
check "a VNC client with the printed password is served the display" vnc_login
only_loopback4() { # the announced address is the server's one listening socket: not ::1 beside it
    local listening
    listening=$(ss -Hltn "sport = :$port" | awk '{print $4}')
    [ "$listening" = "127.0.0.1:$port" ] || { echo "listening on: $listening"; return 1; }
}
check "the VNC server listens on 127.0.0.1 alone" only_loopback4

# Gone: the work folder with the cookie, every process of the run's group (the script, Xvfb and
# the program) and the VNC server, which left the group when it went to the background. The
# display's number is not looked at: a test running beside this one may take it over at once.
kill -INT -- -"$run_pid"
vnc_closed() { ! (exec 6<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
for _ in $(seq 1 100); do
    ! pgrep -g "$run_pid" >/dev/null && vnc_closed && break
    sleep 0.1
done
gone() { [ ! -e "$work" ] && ! pgrep -g "$run_pid" >/dev/null && vnc_closed; }
check "Ctrl-C leaves no work folder, cookie, display or VNC server" gone
run_pid=

# The program's own end takes the display, the VNC server and the cookie with it, and its exit
# status is the run's. Another port: the first server's may not be free again at once.
status=0
bash "$root/scripts/vnc-display" $((port - 1)) bash -c 'printf "%s\n" "$XAUTHORITY" >"$0/ended"; exit 3' "$out" \
    >"$out/ended.log" 2>&1 || status=$?
ended() {
    local a
    a=$(cat "$out/ended" 2>/dev/null)
    [ "$status" -eq 3 ] && [ -n "$a" ] && [ ! -e "$a" ] && [ ! -e "$(dirname "$a")" ] && return 0
    echo "status $status, cookie file '$a', output:"
    hide_password <"$out/ended.log"
    return 1
}
check "the program's end leaves no work folder or cookie" ended

# Another program on 127.0.0.1 at the run's port (with ::1 free, where a server that also listens
# there would still start): the run refuses in one line and starts no program, instead of sending
# viewers to that program.
squat_port=$((port - 2))
perl -MIO::Socket::INET -e '$s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0],
    Listen => 1, ReuseAddr => 1) or die "listen: $!"; print "up\n"; STDOUT->flush; sleep 120' "$squat_port" \
    >"$out/squatter" &
squatter=$!
for _ in $(seq 1 50); do
    [ -s "$out/squatter" ] && break
    sleep 0.1
done
status=0
timeout 30 bash "$root/scripts/vnc-display" "$squat_port" bash -c ': >"$0/squatted"' "$out" \
    >"$out/squat.log" 2>&1 || status=$?
refused_taken() {
    local said
    said=$(hide_password <"$out/squat.log")
    [ "$status" -eq 1 ] && [ ! -e "$out/squatted" ] && [ "$(wc -l <<<"$said")" -eq 1 ] &&
        grep -q "127\.0\.0\.1:$squat_port is already in use" <<<"$said" && return 0
    echo "status $status, program started: $([ -e "$out/squatted" ] && echo yes || echo no), output:"
    echo "$said"
    return 1
}
check "a port another program holds on 127.0.0.1 is refused in one line" refused_taken

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
