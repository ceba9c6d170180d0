#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that a desktop menu would offer the journal viewer.
# Usage: check_install_journal.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail()
{
    echo "install: $*" >&2
    exit 1
}

[ -x "$prefix/bin/testmark-journal" ] || fail "bin/testmark-journal is missing or not executable"
entry="$prefix/share/applications/testmark-journal.desktop"
[ -f "$entry" ] || fail "share/applications/testmark-journal.desktop is missing"
desktop-file-validate "$entry" || fail "testmark-journal.desktop does not validate"
grep -qx 'Exec=testmark-journal' "$entry" || fail "the entry does not start testmark-journal"
grep -qx 'Name=Журнал результатов' "$entry" || fail "the entry is not named «Журнал результатов»"
# The icon is the program's own, installed by its entry.
grep -qx 'Icon=testmark' "$entry" || fail "the entry does not name the icon testmark"
[ -f "$prefix/share/icons/hicolor/32x32/apps/testmark.png" ] || fail "the icon testmark.png is missing"
echo "install: bin/testmark-journal and its menu entry «Журнал результатов» are in place"
