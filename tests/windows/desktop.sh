#!/usr/bin/env bash
# The Windows program among the rest of a Windows desktop, under Wine on a private X display with a window
# manager: what the session and the shell do to it from outside (the end of the session, its one taskbar
# button, the windows' outer sizes, the show request it is started with, the checker's prompt on a share).
# The build's testmark.exe, in a Wine prefix of its own (beside the build's), whose end of session reaches no
# other test's programs; desktop_helper (DesktopHelper.cpp) does and reads what Windows' shell would.
# Usage: desktop.sh WINE_RUN TESTMARK.exe PACKAGE.msi DESKTOP_HELPER.exe
set -uo pipefail

wine_run="$1"
testmark="$2"
msi="$3"
helper="$4"
for tool in Xvfb openbox xdotool xprop xwininfo python3 msiinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "desktop: $tool is missing; ./test installs it (tools/deps.sh)" >&2
        exit 1
    fi
done

build_wine="$(dirname "$wine_run")/wine"
export TESTMARK_WINE_PREFIX="$build_wine/desktop-prefix"
export WINEPREFIX="$TESTMARK_WINE_PREFIX"
work="$(mktemp -d)"
xvfb_pid=""
manager_pid=""
program_pid=""
cleanup()
{
    trap - EXIT
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    "$wine_run" --stop 2>/dev/null
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
failures=0
fail()
{
    echo "desktop: FAILED: $*" >&2
    failures=$((failures + 1))
}
step()
{
    echo "desktop: $* ($SECONDS s)"
}

# Wine's desktop takes the display of the first program that starts in the prefix: no server of this prefix
# may be left from earlier.
"$wine_run" --stop 2>/dev/null
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || { echo "desktop: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
manager_pid=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

"$wine_run" --server
# The windows platform, as on a PC: the build's prefixes give every program the offscreen one.
"$wine_run" reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1

lesson="$work/lesson"
mkdir -p "$lesson"
printf '%s\r\n' "1. &Сколько будет 2 + 2?" "#1 3" "#5 4" "\$" "2. &Столица Франции?" "#1 Лион" "#5 Париж" "\$" \
    | iconv -f UTF-8 -t CP1251 >"$lesson/Тест.txt"

window() # TITLE: the id of the visible window with that title, waiting for it; empty when none comes
{
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
keys() # WINDOW KEY...: keys to the window, which gets the focus
{
    local id="$1"
    shift
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    xdotool key --delay 100 "$@"
}
start() # [LAUNCHER...]: testmark.exe in the lesson's folder, with the folder's own journal, started by the
{        # launcher given (start /wait by default)
    rm -f "$lesson/journal.sqlite"
    [ $# -gt 0 ] || set -- start /wait
    (cd "$lesson" && TESTMARK_JOURNAL="sqlite:Z:$lesson/journal.sqlite" exec "$wine_run" "$@" "Z:$testmark") &
    program_pid=$!
}
state() # WINDOW: Normal, Maximized or Iconic, as the window manager has it
{
    if xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'Iconic'; then
        echo Iconic
    elif xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT'; then
        echo Maximized
    else
        echo Normal
    fi
}
settled_state() # WINDOW WANTED: the window's state once it is the one wanted, or as it is after a while
{
    local now
    for _ in $(seq 50); do
        now=$(state "$1")
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    echo "$now"
}
helped() # COMMAND TITLE: desktop_helper's answer
{
    "$wine_run" "$helper" "$@" </dev/null 2>/dev/null | tr -d '\r'
}
first_window_is() # STATE CASE: the first window appears and settles in that state
{
    local form1
    if form1=$(window "Даные об учащемся"); then
        [ "$(settled_state "$form1" "$1")" = "$1" ] || fail "$2: the first window is $(state "$form1"), not $1"
    else
        fail "$2: no window Даные об учащемся"
    fi
}
ended() # true once the program ended, waiting for it a while
{
    for _ in $(seq 300); do
        kill -0 "$program_pid" 2>/dev/null || { program_pid=""; return 0; }
        sleep 0.1
    done
    return 1
}
stop() # the program ended: its first window closed, else with the prefix's server
{
    "$wine_run" "$helper" close "Даные об учащемся" </dev/null >/dev/null 2>&1
    ended && return 0
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    "$wine_run" --stop 2>/dev/null
    program_pid=""
    "$wine_run" --server
}

step "the session ends in the middle of a test"
start
if form1=$(window "Даные об учащемся"); then
    sleep 1
    xdotool windowfocus --sync "$form1"
    xdotool type --delay 100 "Petrov"
    keys "$form1" Tab Tab Tab Return
    if form2=$(window "Form2"); then
        # The first question answered right; the second is shown.
        keys "$form2" 2 Return
        sleep 1
        "$wine_run" wineboot --end-session </dev/null >/dev/null 2>&1
        ended || fail "testmark.exe outlived the end of the session"
        rows=$(python3 -c '
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute(
    "SELECT student, question_count, correct_count, finished FROM attempts").fetchall())' "$lesson/journal.sqlite")
        [ "$rows" = "[('Petrov', 2, 1, 0)]" ] || fail "the journal after the end of the session: $rows"
    else
        fail "no test window"
    fi
else
    fail "no window Даные об учащемся"
fi
stop

step "one taskbar button for the program"
# Its own window, captioned with the title, owns the forms: minimizing one minimizes the program to that
# window's button, and restoring the button brings the window back.
start
if window "Даные об учащемся" >/dev/null; then
    owner=$(helped owner "Даные об учащемся")
    [ "$owner" = testmark ] || fail "the first window is owned by '$owner', not by the application's window testmark"
    # What a desktop's task list goes by: only the application's window is listed.
    application=$(xdotool search --name '^testmark$' 2>/dev/null | head -n 1)
    xprop -id "$(window "Даные об учащемся")" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR \
        || fail "the first window is listed in the task list of its own"
    [ -n "$application" ] && ! xprop -id "$application" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR \
        || fail "the application's window is not in the task list"
    helped minimize "Даные об учащемся"
    [ "$(helped state testmark)" = minimized ] || fail "minimized, the application is $(helped state testmark)"
    [ "$(helped state "Даные об учащемся")" = hidden ] \
        || fail "minimized, the first window is $(helped state "Даные об учащемся")"
    helped restore testmark
    [ "$(helped state "Даные об учащемся")" = shown ] \
        || fail "restored, the first window is $(helped state "Даные об учащемся")"
    # Close in the taskbar button's menu ends the program as the first window's close box does.
    helped close testmark
    ended || fail "Close on the application's taskbar button did not end the program"
else
    fail "no window Даные об учащемся"
fi
stop

step "the windows' outer sizes and places"
# The stored sizes and places are the windows' outer ones, whatever frame the system draws.
start
if form1=$(window "Даные об учащемся"); then
    rect=$(helped rect "Даные об учащемся")
    [ "$rect" = "247 169 409 166" ] || fail "the first window's outer place and size: $rect, not 247 169 409 166"
    keys "$form1" Tab Tab Tab Return
    if form2=$(window "Form2"); then
        keys "$form2" 2 Return
        keys "$form2" 2 Return
        if window "Результаты тестирования" >/dev/null; then
            rect=$(helped rect "Результаты тестирования")
            # Centred on the screen of 1024 x 768 by its outer size.
            [ "$rect" = "307 228 409 312" ] || fail "the results window's outer place and size: $rect, not 307 228 409 312"
        else
            fail "no results window"
        fi
    else
        fail "no test window"
    fi
else
    fail "no window Даные об учащемся"
fi
stop

step "the show request of the start"
# start /max: the first window opens maximized.
start start /wait /max
first_window_is Maximized "start /max"
stop
# A shortcut set to "Свернуть" (SW_SHOWMINNOACTIVE): the program's taskbar button only; restored, the first
# window in its normal state.
start "$helper" start 7
for _ in $(seq 300); do
    [ "$(helped state testmark)" = minimized ] && break
    sleep 0.1
done
[ "$(helped state testmark)" = minimized ] || fail "show request 7: the application is $(helped state testmark)"
[ -z "$(xdotool search --onlyvisible --name "^Даные об учащемся\$" 2>/dev/null)" ] \
    || fail "show request 7: the first window is shown before the program is restored"
helped restore testmark
first_window_is Normal "show request 7, restored"
stop
# Wine's start /min asks for SW_SHOWMINIMIZED, which activates the window: shown as stored.
start "$helper" start 2
first_window_is Normal "show request 2"
stop

step "the checker's prompt in a test folder on a share"
# The command line of the Start menu's "Проверка файла теста" as the package has it, for a TESTFOLDER of
# \\server\lesson (Wine's dosdevices/unc holds the shares), run to its end with the checker checking the
# folder's file instead of printing its help.
share="$WINEPREFIX/dosdevices/unc/server"
mkdir -p "$share"
ln -sfn "$lesson" "$share/lesson"
prompt=$(msiinfo export "$msi" Shortcut | tr -d '\r' | awk -F '\t' '$1 == "CheckShortcut" { print $6 }')
prompt="${prompt#/k }"
prompt="${prompt//\[TESTFOLDER\]/\\\\server\\lesson\\}"
prompt="${prompt//\[INSTALLDIR\]/Z:$(dirname "$testmark" | tr / '\\')\\}"
prompt="${prompt% --help}"
# From a batch file: the command line of a program Wine starts from here would get its quotes escaped.
printf '@%s\r\n' "$prompt" >"$work/prompt.cmd"
report=$("$wine_run" cmd /c "Z:$work/prompt.cmd" </dev/null 2>&1 | tr -d '\r')
grep -qF "Вопрос 2 — строка 5: «Столица Франции?»" <<<"$report" || fail "the prompt on a share did not check its test: $prompt: $report"
rm -f "$share/lesson"

[ "$failures" = 0 ] || exit 1
step "passed"
