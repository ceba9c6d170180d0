#!/usr/bin/env bash
# Runs an end-to-end test of the real testmark executable on a private virtual X display with its own D-Bus
# session and accessibility bus, and removes all of them afterwards, whatever the outcome.
# Usage: run_e2e.sh TESTMARK_EXECUTABLE E2E_TEST_SCRIPT [openbox]
#   openbox: the display gets a window manager, as a student's PC has one; without it there is none.
set -uo pipefail

# A session and process group of our own, so that the helpers the buses start on demand go away with the rest.
if [ -z "${TESTMARK_E2E_SESSION:-}" ]; then
    export TESTMARK_E2E_SESSION=1
    exec setsid --wait "$0" "$@"
fi

testmark="$1"
script="$2"
manager="${3:-}"
tools=(Xvfb dbus-launch /usr/libexec/at-spi-bus-launcher /usr/bin/python3)
[ -n "$manager" ] && tools+=("$manager" xprop)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "e2e: $tool is missing; ./test installs it (tools/deps.sh)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
xvfb_pid=""
manager_pid=""
dbus_pid=""
launcher_pid=""
cleanup()
{
    trap - EXIT
    trap '' TERM
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    kill -TERM -- "-$$" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the descriptor given.
mkfifo "$work/display"
# -noreset: the server would otherwise reset when its last client leaves (dbus-launch connects and leaves
# first), and drop the connections that arrive meanwhile.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 display <"$work/display"; then
    echo "e2e: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

if [ -n "$manager" ]; then
    "$manager" --sm-disable </dev/null >"$work/manager.log" 2>&1 &
    manager_pid=$!
    # The manager is ready once it owns the screen's manager selection.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$manager_pid" 2>/dev/null; then
            echo "e2e: $manager did not start:" >&2
            cat "$work/manager.log" >&2
            exit 1
        fi
        sleep 0.1
    done
fi

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
eval "$(dbus-launch --sh-syntax </dev/null)"
dbus_pid="$DBUS_SESSION_BUS_PID"
/usr/libexec/at-spi-bus-launcher --launch-immediately </dev/null >"$work/at-spi.log" 2>&1 &
launcher_pid=$!

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
/usr/bin/python3 "$script" "$testmark" </dev/null
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- Xvfb log" >&2
    cat "$work/xvfb.log" >&2
    echo "--- accessibility bus log" >&2
    cat "$work/at-spi.log" >&2
    if [ -n "$manager" ]; then
        echo "--- window manager log" >&2
        cat "$work/manager.log" >&2
    fi
fi
exit "$status"
