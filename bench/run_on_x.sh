#!/bin/sh
# Runs a benchmark on a real X server with a window manager, as a student's PC shows the test window:
# Xvfb at 1280x1024 picks a free display itself (-displayfd), openbox maximises the window. Both are
# stopped afterwards, whatever the benchmark's outcome.
#
# Usage: bench/run_on_x.sh BENCH_EXECUTABLE [ARGUMENTS...]
#   e.g. bench/run_on_x.sh build/bench/bench/next_question_bench
#        bench/run_on_x.sh build/bench/bench/startup_ratio
set -eu

bench=${1:?usage: $0 BENCH_EXECUTABLE [ARGUMENTS...]}
shift
work=$(mktemp -d)
xvfb=
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is ready once it owns the screen's manager selection.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "openbox did not start:" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
    sleep 0.1
done

QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
"$bench" "$@"
