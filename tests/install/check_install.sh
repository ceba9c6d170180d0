#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that a desktop menu would find the program there.
# Usage: check_install.sh BUILD_DIR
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

[ -x "$prefix/bin/testmark" ] || fail "bin/testmark is missing or not executable"
entry="$prefix/share/applications/testmark.desktop"
[ -f "$entry" ] || fail "share/applications/testmark.desktop is missing"
icon="$prefix/share/icons/hicolor/32x32/apps/testmark.png"
[ -f "$icon" ] || fail "share/icons/hicolor/32x32/apps/testmark.png is missing"

desktop-file-validate "$entry" || fail "testmark.desktop does not validate"
grep -qx 'Exec=testmark' "$entry" || fail "the entry does not start testmark"
grep -qx 'Icon=testmark' "$entry" || fail "the entry does not name the icon testmark"
# Cyrillic letters are the UTF-8 sequences that start with the bytes D0 or D1.
LC_ALL=C grep -q $'^Name=.*[\xD0\xD1]' "$entry" || fail "the entry has no Russian name"
LC_ALL=C grep -q $'^Comment=.*[\xD0\xD1]' "$entry" || fail "the entry has no Russian comment"

# A PNG: its signature, then the IHDR chunk with width and height as 32-bit big-endian numbers.
signature="$(od -An -tx1 -N8 "$icon" | tr -d ' \n')"
[ "$signature" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
size="$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')"
[ "$size" = "0 0 0 32 0 0 0 32" ] || fail "the icon is not 32x32 (width and height bytes: $size)"
[ -f "$prefix/share/testmark/postgresql-setup.sql" ] || fail "share/testmark/postgresql-setup.sql is missing"
echo "install: bin/testmark, the menu entry, the 32x32 icon and the journal's server setup are in place"
