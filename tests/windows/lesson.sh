#!/usr/bin/env bash
# A lesson with the Windows package under Wine, end to end: installs the MSI silently with a sqlite: journal
# for the whole PC, sets Group Policy's journal and test folder, lets a student take a test in the installed
# testmark.exe on a private X display (Wine's X11 driver and Qt's windows platform, keyboard only), reads
# the attempt back from the policy's journal file here on Linux, has the installed testmark-journal.exe list it
# and testmark-check.exe explain a faulty file through a pipe, and removes the package silently, after which
# Program Files holds nothing of ours.
# The installation has a Wine prefix of its own (beside the build's), whose programs find no DLL but the
# package's own.
# Last, the portable ZIP's checker runs from the unpacked folder and leaves it as it was.
# Before all that the MSI replaces the previous version (made from it with a lower version number), and
# after it a package of the same version without the journal's properties replaces it.
# Usage: lesson.sh WINE_RUN PACKAGE.msi PORTABLE.zip [SCREENSHOT_FOLDER]
#   SCREENSHOT_FOLDER: the windows are photographed to windows-*.png there (the README's pictures).
set -uo pipefail

wine_run="$1"
msi="$2"
zip="$3"
shots="${4:-}"
for tool in Xvfb setxkbmap xdotool import python3 unzip msibuild msiinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "lesson: $tool is missing; ./test installs it (tools/deps.sh)" >&2
        exit 1
    fi
done

build_wine="$(dirname "$wine_run")/wine"
export TESTMARK_WINE_PREFIX="$build_wine/lesson-prefix"
export TESTMARK_WINEPATH=""
export WINEPREFIX="$TESTMARK_WINE_PREFIX"
work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup()
{
    trap - EXIT
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail()
{
    echo "lesson: $*" >&2
    exit 1
}
step()
{
    echo "lesson: $* ($SECONDS s)"
}

# A display of our own: Wine's desktop takes the display of the first program that starts in the prefix, so
# no server of this prefix may be left from earlier.
wineserver -k 2>/dev/null
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
# A Russian keyboard, as a Russian PC has: Wine reads the layout once at its start, and a Cyrillic letter
# typed later must be on a key of it.
setxkbmap -layout ru || fail "setxkbmap could not set the Russian layout"

property() # MSI NAME: a value of the package's Property table
{
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

step "installing $(basename "$msi") over the previous version"
"$wine_run" --server
# The windows platform, as on a PC: the build's prefixes give every program the offscreen one.
"$wine_run" reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/testmark"
# A package left by a broken run goes first: the previous version would not go over a newer one.
for code in "$(property "$msi" ProductCode)" '{0F6E2B1C-5D3A-4C8E-9B7F-2A1D4E6C8B90}'; do
    "$wine_run" msiexec /x "$code" /qn >/dev/null 2>&1
done
mkdir -p "$drive_c/lesson"
journal="$drive_c/lesson/journal.sqlite"
policy_journal="$drive_c/lesson/policy.sqlite"
rm -f "$journal" "$policy_journal"
policy='HKLM\SOFTWARE\Policies\testmark'
"$wine_run" reg delete "$policy" /f >/dev/null 2>&1
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The previous version, made from this package with a lower version number for the product, its programs and
# its upgrade rules (key columns: written anew), under a product code of its own: what a PC that had it holds when this one comes.
previous="$work/previous.msi"
previous_code='{7C41D2E9-0B5A-4F63-8E17-93A2C6D4B580}'
upgrade_code="$(property "$msi" UpgradeCode)"
cp "$msi" "$previous"
for query in "UPDATE \`Property\` SET \`Value\` = '$previous_code' WHERE \`Property\` = 'ProductCode'" \
    "UPDATE \`Property\` SET \`Value\` = '0.9.0' WHERE \`Property\` = 'ProductVersion'" \
    "DELETE FROM \`Upgrade\`" \
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '0.9.0', 513, 'WIX_UPGRADE_DETECTED')" \
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '0.9.0', 2, 'WIX_DOWNGRADE_DETECTED')" \
    "UPDATE \`File\` SET \`Version\` = '0.9.0.0' WHERE \`FileName\` = 'testmark.exe' OR \`FileName\` = 'testmark-check.exe' OR \`FileName\` = 'testmark-journal.exe'"; do
    msibuild "$previous" -q "$query" || fail "msibuild could not make the previous version: $query"
done
"$wine_run" msiexec /i "Z:$previous" /qn || fail "msiexec /i of the previous version failed"
"$wine_run" reg query "$uninstall\\$previous_code" >/dev/null 2>&1 || fail "the previous version is not installed"
# This version replaces it: the older product is gone, this one is there with every program.
"$wine_run" msiexec /i "Z:$msi" /qn 'JOURNAL=sqlite:C:\lesson\journal.sqlite' JOURNAL_LOCKED=1 \
    || fail "msiexec /i failed"
"$wine_run" reg query "$uninstall\\$previous_code" >/dev/null 2>&1 && fail "the upgrade left the previous version installed"
version=$("$wine_run" reg query "$uninstall\\$(property "$msi" ProductCode)" /v DisplayVersion 2>/dev/null | tr -d '\r')
grep -qF "$(property "$msi" ProductVersion)" <<<"$version" || fail "this version is not installed: $version"
for program in testmark.exe testmark-check.exe testmark-journal.exe; do
    cmp -s "$installed/$program" "$(dirname "$msi")/package/testmark/$program" \
        || fail "after the upgrade Program Files does not hold this version's $program"
done
[ -x "$installed/testmark.exe" ] || [ -f "$installed/testmark.exe" ] || fail "no testmark.exe in Program Files"
setting=$("$wine_run" reg query 'HKLM\SOFTWARE\testmark\journal' /v url 2>/dev/null | tr -d '\r')
grep -qF 'sqlite:C:\lesson\journal.sqlite' <<<"$setting" || fail "the journal setting is not in the registry: $setting"
locked=$("$wine_run" reg query 'HKLM\SOFTWARE\testmark\journal' /v locked 2>/dev/null | tr -d '\r')
grep -q 'locked.*REG_SZ.*true' <<<"$locked" || fail "the lock is not in the registry: $locked"
# The delivery service runs (waiting, as the journal is no server's) and its drop folder is there.
"$wine_run" sc query testmark-deliver 2>/dev/null | tr -d '\r' | grep -q 'STATE.*RUNNING' \
    || fail "the delivery service does not run: $("$wine_run" sc query testmark-deliver 2>&1)"
[ -d "$drive_c/ProgramData/testmark/Доставка" ] || fail "no drop folder: $(ls "$drive_c/ProgramData/testmark")"
# The Start menu of all users; Wine's installer puts a per-machine package's entries into the user's.
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
[ -f "$menu/Тестирование.lnk" ] || menu="$(echo "$drive_c"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs)"
for entry in "Тестирование" "Проверка файла теста"; do
    [ -f "$menu/$entry.lnk" ] || fail "no Start-menu entry $entry: $(ls "$menu")"
done
# "Тестирование" starts in the PC's test folder, which the package made, the variable kept for Windows to expand.
python3 - "$menu/Тестирование.lnk" <<'PY' || fail "the Start-menu entry does not start in the PC's test folder"
import sys
link = open(sys.argv[1], "rb").read()
folder = "%ProgramData%\\testmark\\Тесты"
if folder.encode("utf-16-le") not in link and folder.encode("cp1251") not in link:
    sys.exit(f"no {folder} in {link!r}")
PY
[ -d "$drive_c/ProgramData/testmark/Тесты" ] || fail "the package did not make the test folder: $(ls "$drive_c/ProgramData")"
[ -f "$installed/testmark-journal.exe" ] || fail "no testmark-journal.exe in Program Files"
[ -f "$menu/Журнал результатов.lnk" ] || fail "no Start-menu entry Журнал результатов"
# The programs' source in the event log, with testmark.exe as its message file.
events='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\testmark'
source=$("$wine_run" reg query "$events" /v EventMessageFile 2>/dev/null | tr -d '\r')
grep -qiF 'testmark\testmark.exe' <<<"$source" || fail "no event log source testmark: $source"

# The test a teacher left in the folder the program starts in: Windows-1251, CR LF.
lesson="$work/lesson"
mkdir -p "$lesson"
printf '%s\r\n' "Проверочный тест" "" "1. &Сколько будет 2 + 2?" "#1 3" "#5 4" "#1 5" "\$" "" \
    "2. &Столица Франции?" "а) #1 Лион" "б) #5 Париж" "в) #1 Марсель" "\$" "" \
    "3. &Сколько дней в неделе?" "#1 5" "#5 7" "\$" | iconv -f UTF-8 -t CP1251 >"$lesson/Тест.txt"
# Group Policy's values, as the administrative template writes them: a journal other than the package's, which
# they come before though the package locked its own, and the test folder, which the program enters though it
# is started in a folder without a test.
"$wine_run" reg add "$policy\journal" /v url /d 'sqlite:C:\lesson\policy.sqlite' /f >/dev/null \
    || fail "reg add of the policy's journal failed"
"$wine_run" reg add "$policy" /v testfolder /d "Z:${lesson//\//\\}" /f >/dev/null \
    || fail "reg add of the policy's test folder failed"
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"

window() # TITLE: the id of the visible window with that title, waiting for it
{
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the window $1 appeared"
        sleep 0.1
    done
    fail "no window $1"
}
photo() # WINDOW NAME
{
    [ -n "$shots" ] || return 0
    sleep 1 # painted
    import -window "$1" "$shots/windows-$2.png" || fail "no screenshot of $2"
}
keys() # WINDOW KEY...: keys to the window, which has the focus
{
    local id="$1"
    shift
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    xdotool key --delay 100 "$@"
}

step "the student takes the test"
(cd "$elsewhere" && exec "$wine_run" 'C:\Program Files\testmark\testmark.exe') &
program_pid=$!
form1=$(window "Даные об учащемся") || exit 1
sleep 1
xdotool windowfocus --sync "$form1"
xdotool type --delay 100 "Иванов Иван"
xdotool key Tab
xdotool type --delay 100 "5А"
photo "$form1" form1
keys "$form1" Tab Tab Return
form2=$(window "Form2") || exit 1
photo "$form2" form2
# 4, Париж: right; 5 days: wrong.
for answer in 2 2 1; do
    keys "$form2" "$answer" Return
done
form3=$(window "Результаты тестирования") || exit 1
photo "$form3" form3
keys "$form3" alt+F4
for _ in $(seq 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "testmark.exe did not end with its results window"
program_pid=""

# The attempt in the policy's journal, read here and by the installed viewer, which reads the policy first too.
{
    step "the journal"
    [ -f "$policy_journal" ] || fail "no journal file $policy_journal"
    [ -e "$journal" ] && fail "the attempt went to the package's journal, not to the policy's"
    python3 - "$policy_journal" <<'PY' || fail "the journal does not hold the attempt"
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    'SELECT student, "class", question_count, correct_count, percent, mark, finished FROM attempts').fetchall()
expected = [("Иванов Иван", "5А", 3, 2, 66, 3, 1)]
if rows != expected:
    sys.exit(f"journal rows {rows}, expected {expected}")
PY
    # The viewer in the folder of the teacher's Тест.txt, as "Журнал результатов" starts it (the folder
    # "Тестирование" starts in), where it knows the test by its title line.
    listed=$(cd "$lesson" && "$wine_run" 'C:\Program Files\testmark\testmark-journal.exe' --list </dev/null \
        | tr -d '\r') || fail "testmark-journal --list failed"
    grep -q "Иванов Иван.*5А" <<<"$listed" || fail "testmark-journal --list: $listed"
    (cd "$lesson" && "$wine_run" 'C:\Program Files\testmark\testmark-journal.exe' --list --csv 'C:\lesson\marks.csv' \
        </dev/null >/dev/null) || fail "testmark-journal --csv failed"
    grep -q "Иванов Иван" "$drive_c/lesson/marks.csv" || fail "the CSV lacks the attempt: $(cat "$drive_c/lesson/marks.csv")"
    if [ -n "$shots" ]; then
        (cd "$lesson" && exec "$wine_run" 'C:\Program Files\testmark\testmark-journal.exe' </dev/null) &
        program_pid=$!
        viewer=$(window "Журнал результатов.*") || exit 1
        photo "$viewer" journal
        keys "$viewer" ctrl+q
        wait "$program_pid" 2>/dev/null
        program_pid=""
    fi
}

"$wine_run" reg delete "$policy" /f >/dev/null 2>&1 || fail "reg delete of the policy failed"

step "the checker through a pipe"
printf '%s\r\n' "1. &Вопрос без верного ответа" "#1 да" "#1 нет" "\$" | iconv -f UTF-8 -t CP1251 >"$lesson/Тест.txt"
report=$(cd "$lesson" && "$wine_run" 'C:\Program Files\testmark\testmark-check.exe' </dev/null | cat)
grep -qF "У вопроса нет верного варианта «#5»" <<<"$report" || fail "testmark-check's report: $report"

step "an upgrade without the journal's properties"
# A newer package (here: this one as another product, which replaces the installed one as a newer would)
# without JOURNAL keeps the PC's journal setting, though the package it replaces takes its own away.
upgrade="$work/upgrade.msi"
cp "$msi" "$upgrade"
msibuild "$upgrade" -q "UPDATE \`Property\` SET \`Value\` = '{0F6E2B1C-5D3A-4C8E-9B7F-2A1D4E6C8B90}' WHERE \`Property\` = 'ProductCode'" \
    || fail "msibuild could not make the upgrade"
"$wine_run" msiexec /i "Z:$upgrade" /qn || fail "msiexec /i of the upgrade failed"
setting=$("$wine_run" reg query 'HKLM\SOFTWARE\testmark\journal' /v url 2>/dev/null | tr -d '\r')
grep -qF 'sqlite:C:\lesson\journal.sqlite' <<<"$setting" || fail "the upgrade lost the journal setting: $setting"
locked=$("$wine_run" reg query 'HKLM\SOFTWARE\testmark\journal' /v locked 2>/dev/null | tr -d '\r')
grep -q 'locked.*REG_SZ.*true' <<<"$locked" || fail "the upgrade lost the lock: $locked"

step "removing the package"
"$wine_run" msiexec /x "Z:$upgrade" /qn || fail "msiexec /x failed"
[ -e "$installed" ] && fail "Program Files still holds: $(find "$installed")"
"$wine_run" reg query 'HKLM\SOFTWARE\testmark\journal' >/dev/null 2>&1 && fail "the journal setting outlived the package"
"$wine_run" reg query "$events" >/dev/null 2>&1 && fail "the event log source outlived the package"
[ -e "$menu/Тестирование.lnk" ] && fail "the Start-menu entry outlived the package"
"$wine_run" sc query testmark-deliver >/dev/null 2>&1 && fail "the delivery service outlived the package"
[ -e "$drive_c/ProgramData/testmark" ] && fail "the empty test folder outlived the package: $(find "$drive_c/ProgramData/testmark")"
step "the portable ZIP"
unzip -q "$zip" -d "$work/stick"
before=$(cd "$work/stick" && find . -printf '%p %s %T@\n' | sort)
report=$(cd "$lesson" && "$wine_run" "Z:$work/stick/testmark/testmark-check.exe" </dev/null | cat)
grep -qF "У вопроса нет верного варианта «#5»" <<<"$report" || fail "the portable testmark-check's report: $report"
after=$(cd "$work/stick" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the portable folder changed: $(diff <(echo "$before") <(echo "$after"))"
step "passed"
