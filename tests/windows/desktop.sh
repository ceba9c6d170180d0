#!/usr/bin/env bash
# The Windows program among the rest of a Windows desktop, under Wine on a private X display with a window
# manager: what the session and the shell do to it from outside (the end of the session, its one taskbar
# button, the windows' outer sizes, the show request it is started with, the checker's prompt on a share).
# The build's testmark.exe, in a Wine prefix of its own (beside the build's), whose end of session reaches no
# other test's programs; desktop_helper (DesktopHelper.cpp) does and reads what Windows' shell would.
# Last, a lesson served by the school's server, its test published and opened with testmark-journal.exe.
# Usage: desktop.sh WINE_RUN TESTMARK.exe PACKAGE.msi DESKTOP_HELPER.exe, with TESTMARK_JOURNAL_PROGRAM
# (testmark-journal.exe), TESTMARK_BROKER (tests/postgres/broker.py) and TESTMARK_SETUP_SQL in the environment.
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
for variable in TESTMARK_JOURNAL_PROGRAM TESTMARK_BROKER TESTMARK_SETUP_SQL; do
    if [ -z "${!variable:-}" ]; then
        echo "desktop: $variable is not set; ctest sets it" >&2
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
    python3 "$TESTMARK_BROKER" stop "$work/broker" 2>/dev/null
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
# No setting of the machine's but the served lesson's own, while it runs: one a broken run left goes first.
"$wine_run" reg delete 'HKLM\SOFTWARE\testmark' /f >/dev/null 2>&1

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
ended() # true once the program ended, waiting for it a while; its exit code in ended_with
{
    ended_with=""
    for _ in $(seq 300); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            if [ -n "$program_pid" ]; then
                wait "$program_pid"
                ended_with=$?
            fi
            program_pid=""
            return 0
        fi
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

step "a lesson served by the school's server"
# The school's server: a PostgreSQL of tests/postgres/broker.py, set up with the shipped file and held by this
# script's connection to a broker of its own. The teacher's testmark-journal.exe publishes a test whose last
# block the end of the file cuts off and opens a lesson for the whole school; the PC, set in the registry to
# take its test from the server, starts in a folder without a test file, and the server judges the answers.
ask() # JSON: the broker's answer to one request (the server's port, psql's output); false with its reason
{
    local answer
    { echo "$1" >&5 && read -r answer <&5; } || { echo "the broker went away"; return 1; }
    python3 -c 'import json, sys
answer = json.loads(sys.argv[1])
print(answer.get("port", answer.get("output", "")) if answer["ok"] else answer["error"], end="")
sys.exit(0 if answer["ok"] else 1)' "$answer"
}
served_lesson()
{
    local port server form1 form2 rows texts
    python3 "$TESTMARK_BROKER" start "$work/broker" >/dev/null || { fail "the PostgreSQL broker did not start"; return; }
    exec 5<>"/dev/tcp/127.0.0.1/$(head -n 1 "$work/broker/port")" || { fail "no connection to the broker"; return; }
    port=$(ask '{"op": "start"}') || { fail "no PostgreSQL server: $port"; return; }
    ask '{"op": "psql", "id": 1, "sql": "CREATE DATABASE testmark"}' >/dev/null \
        && ask "{\"op\": \"psql\", \"id\": 1, \"database\": \"testmark\", \"file\": \"$TESTMARK_SETUP_SQL\"}" >/dev/null \
        || { fail "the setup file failed"; return; }
    server="127.0.0.1:$port/testmark"
    mkdir -p "$work/teacher" "$work/pc"
    texts=("Сколько будет 2 + 2?" "Столица Франции?" "Марсель" "Вопрос, оборванный концом файла" "Ответ без конца")
    printf '%s\r\n' "1. &${texts[0]}" "#1 3" "#5 4" "\$" "2. &${texts[1]}" "#1 Лион" "#5 Париж" "#1 ${texts[2]}" \
        "\$" "3. &${texts[3]}" "#5 ${texts[4]}" | iconv -f UTF-8 -t CP1251 >"$work/teacher/Тест.txt"
    for arguments in "--publish Z:$work/teacher/Тест.txt" "--open 1"; do
        # shellcheck disable=SC2086 # the arguments hold no blank but the one between them
        "$wine_run" "Z:$TESTMARK_JOURNAL_PROGRAM" --journal "postgresql://testmark_teacher@$server" $arguments \
            </dev/null >/dev/null || { fail "testmark-journal.exe $arguments failed"; return; }
    done
    # The administrator's setting for every user of the PC, as the administrator's guide gives it.
    "$wine_run" reg add 'HKLM\SOFTWARE\testmark\journal' /v url /d "postgresql://testmark_pc@$server" /f >/dev/null
    "$wine_run" reg add 'HKLM\SOFTWARE\testmark\test' /v source /d server /f >/dev/null
    (cd "$work/pc" && exec "$wine_run" start /wait "Z:$testmark") &
    program_pid=$!
    form1=$(window "Даные об учащемся") || { fail "no window Даные об учащемся"; return; }
    sleep 1
    xdotool windowfocus --sync "$form1"
    xdotool type --delay 100 "Sidorova"
    xdotool key Tab
    xdotool type --delay 100 "9B"
    keys "$form1" Tab Tab Return
    form2=$(window "Form2") || { fail "no test window with the server's test"; return; }
    # 4 and Париж: both right, of three question lines with the cut-off block's.
    keys "$form2" 2 Return
    keys "$form2" 2 Return
    window "Результаты тестирования" >/dev/null || fail "no results window"
    rows=$(ask '{"op": "psql", "id": 1, "database": "testmark", "sql": "SELECT student, class, correct_count, percent, mark, pie_end_angle FROM served_attempts WHERE finished_at IS NOT NULL"}')
    [ "$rows" = "Sidorova|9B|2|66|3|237" ] || fail "the server's verdict: $rows"
    stop
    # start /wait gives the program's own exit code: a crash at its end is not 0.
    [ "$ended_with" = 0 ] || fail "testmark.exe did not end cleanly after the served lesson: ${ended_with:-it was stopped}"
    [ -z "$(ls -A "$work/pc")" ] || fail "the program wrote into the PC's folder: $(ls -A "$work/pc")"
    # Nothing of the test on the PC's disk, the answers' spool in the user's profile included: no caption or
    # option as the file's bytes, as text or as hex.
    python3 - "$WINEPREFIX/drive_c/users" "${texts[@]}" <<'PY' || fail "the PC's disk holds the test"
import os, sys
forms = []
for text in sys.argv[2:]:
    for raw in (text.encode("cp1251"), text.encode("utf-8")):
        forms += [raw, raw.hex().encode(), raw.hex().upper().encode()]
found = []
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as kept:
                content = kept.read()
        except OSError:
            continue
        found += [f"{path}: {form!r}" for form in forms if form in content]
if not any("served.sqlite" in names for _, _, names in os.walk(sys.argv[1])):
    sys.exit("no answers' spool served.sqlite in the user's profile")
if found:
    sys.exit("\n".join(found))
PY
}
served_lesson
"$wine_run" reg delete 'HKLM\SOFTWARE\testmark' /f >/dev/null 2>&1

[ "$failures" = 0 ] || exit 1
step "passed"
