#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that a desktop menu and a software centre would find
# the program there.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail()
{
    echo "install: $*" >&2
    exit 1
}

for program in testmark testmark-check; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
entry="$prefix/share/applications/testmark.desktop"
[ -f "$entry" ] || fail "share/applications/testmark.desktop is missing"

desktop-file-validate "$entry" || fail "testmark.desktop does not validate"
[ -z "$(desktop-file-validate "$entry")" ] || fail "desktop-file-validate has remarks on testmark.desktop"
grep -qx 'Exec=testmark' "$entry" || fail "the entry does not start testmark"
grep -qx 'Icon=testmark' "$entry" || fail "the entry does not name the icon testmark"
# Cyrillic letters are the UTF-8 sequences that start with the bytes D0 or D1.
LC_ALL=C grep -q $'^Name=.*[\xD0\xD1]' "$entry" || fail "the entry has no Russian name"
LC_ALL=C grep -q $'^Comment=.*[\xD0\xD1]' "$entry" || fail "the entry has no Russian comment"

# Every size a menu may ask for, each a PNG of that size: its signature, then the IHDR chunk with width and
# height as 32-bit big-endian numbers.
icons="$prefix/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
    icon="$icons/${size}x${size}/apps/testmark.png"
    [ -f "$icon" ] || fail "the ${size}x${size} icon is missing"
    signature="$(od -An -tx1 -N8 "$icon" | tr -d ' \n')"
    [ "$signature" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is not a PNG"
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
    [ "$width $height" = "$size $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The scalable icon is the program's own picture: drawn at 32 and at 256 pixels it gives the PNGs made
# straight from MAINICON.xpm, pixel for pixel.
svg="$icons/scalable/apps/testmark.svg"
[ -f "$svg" ] || fail "the scalable icon is missing"
work="$prefix/work"
mkdir "$work"
for size in 32 256; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/svg$size.png" || fail "the scalable icon does not render"
    differing="$(compare -metric AE "$work/svg$size.png" "$icons/${size}x${size}/apps/testmark.png" null: 2>&1)" \
        || fail "the scalable icon at $size pixels differs from the PNG in $differing pixels"
done

# The metainfo: named after its component, accepted by the validator, launching the menu entry. With a web
# folder for the screenshots, its screenshot block is accepted as well.
metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
[ "${#metainfos[@]}" -eq 1 ] && [ -f "${metainfos[0]}" ] || fail "there is not exactly one metainfo file"
metainfo="${metainfos[0]}"
id="$(basename "$metainfo" .metainfo.xml)"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo file is not named after its id"
grep -q '<launchable type="desktop-id">testmark.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not launch testmark.desktop"
grep -q '<category>Education</category>' "$metainfo" || fail "the metainfo has no category Education"
LC_ALL=C grep -q $'<summary>.*[\xD0\xD1]' "$metainfo" || fail "the metainfo has no Russian summary"
grep -q '<summary xml:lang="en">' "$metainfo" || fail "the metainfo has no English summary"
appstreamcli validate --no-net "$metainfo" >"$work/validate.txt" 2>&1 \
    || fail "appstreamcli does not accept the metainfo: $(cat "$work/validate.txt")"
cmake -DINPUT="$source/desktop/testmark.metainfo.xml.in" -DOUTPUT="$work/$id.metainfo.xml" \
    -DTESTMARK_APPSTREAM_ID="$id" -DTESTMARK_SCREENSHOT_URL=https://school.example/testmark/ \
    -P "$source/desktop/MakeMetainfo.cmake"
[ "$(grep -c '<image>https://school.example/testmark/form[123].png</image>' "$work/$id.metainfo.xml")" = 3 ] \
    || fail "the metainfo does not name the three screenshots"
appstreamcli validate --no-net "$work/$id.metainfo.xml" >"$work/validate.txt" 2>&1 \
    || fail "appstreamcli does not accept the metainfo with screenshots: $(cat "$work/validate.txt")"

# The delivery service's unit starts the program where this installation put it, not where the package does.
unit="$prefix/lib/systemd/system/testmark-deliver.service"
[ -f "$unit" ] || fail "lib/systemd/system/testmark-deliver.service is missing"
grep -qxF "ExecStart=$prefix/bin/testmark-deliver" "$unit" \
    || fail "the delivery service's unit does not start $prefix/bin/testmark-deliver: $(grep ExecStart "$unit")"

# A manual page for each program, with every option its --help names, in bold as a page names one.
for program in testmark testmark-check testmark-journal testmark-deliver; do
    page="$prefix/share/man/man1/$program.1.gz"
    [ -f "$page" ] || fail "share/man/man1/$program.1.gz is missing"
    text="$(zcat "$page")"
    help="$(LC_ALL=C.UTF-8 "$prefix/bin/$program" --help 2>/dev/null)"
    for option in $(grep -o -- '--[a-z]\([a-z-]*[a-z]\)\{0,1\}' <<<"$help" | sort -u); do
        grep -qF -- "\\fB${option//-/\\-}\\fR" <<<"$text" \
            || fail "the manual page of $program does not name $option, which its --help lists"
    done
done

# The results journal's setup for the school's PostgreSQL server.
[ -f "$prefix/share/testmark/postgresql-setup.sql" ] || fail "share/testmark/postgresql-setup.sql is missing"
echo "install: both programs, the menu entry, the icons in every size, the metainfo, the delivery service's unit, the manual pages and the journal's server setup are in place"
