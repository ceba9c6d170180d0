#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as an administrator would meet it: its name,
# that it holds everything the install rules install, that its dependencies cover every library the
# programs load, that lintian finds no error and no warning, and that the programs unpacked from it run.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail()
{
    echo "package: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 \
    || fail "cpack failed: $(cat "$work/cpack.txt")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$work/out/testmark_${version}_amd64.deb"
[ -f "$deb" ] || fail "no testmark_${version}_amd64.deb; cpack made: $(ls "$work/out")"

field()
{
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = testmark ] || fail "the package is not named testmark"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "the package is not for amd64"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"

# Exactly what the install rules install, below /usr: a program added later is packed without more ado.
cmake --install "$build" --prefix "$work/tree" >/dev/null
(cd "$work/tree" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/packed.txt"
diff -u "$work/installed.txt" "$work/packed.txt" >"$work/diff.txt" \
    || fail "the package differs from the installed tree: $(cat "$work/diff.txt")"
for file in ./usr/bin/testmark ./usr/bin/testmark-check ./usr/share/applications/testmark.desktop \
    ./usr/share/icons/hicolor/scalable/apps/testmark.svg ./usr/share/icons/hicolor/256x256/apps/testmark.png; do
    grep -qxF "$file" "$work/packed.txt" || fail "$file is not in the package"
done
grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' "$work/packed.txt" || fail "the metainfo is not in the package"

# Every library a packed program names comes from a package that the package depends on.
dpkg-deb -x "$deb" "$work/root"
depends="$(field Depends)"
dependencies=" $(echo "$depends" | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ') "
while IFS= read -r -d '' program; do
    file -b "$program" | grep -q '^ELF' || continue
    while read -r library path; do
        owner=""
        # dpkg knows a library by the path its package ships, with or without /usr before /lib.
        for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
            owner="$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1)" || true
            [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no package owns $path, which $program loads"
        [[ "$dependencies" == *" $owner "* ]] \
            || fail "$(basename "$program") loads $library from $owner, which is not in Depends: $depends"
    done < <(
        # The libraries the program names itself, where the loader finds them.
        ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' \
            | grep -F -f <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1 /p')
    )
done < <(find "$work/root/usr/bin" -type f -print0)
[[ "$dependencies" == *" fonts-dejavu-core "* ]] || fail "the package does not depend on the font the windows use"
for driver in libqt6sql6-sqlite libqt6sql6-psql; do
    [[ "$dependencies" == *" $driver "* ]] || fail "the package does not depend on the journal's driver $driver"
done
grep -q '^\./usr/share/testmark/postgresql-setup\.sql$' "$work/packed.txt" \
    || fail "the journal's server setup is not in the package"

# The delivery service: its unit, and the drop folder where the programs leave attempts for it, the very
# folder the maintainer scripts make with its mode.
grep -q '^\./usr/lib/systemd/system/testmark-deliver\.service$' "$work/packed.txt" \
    || fail "the delivery service's unit is not in the package"
grep -qx 'ExecStart=/usr/bin/testmark-deliver' "$work/root/usr/lib/systemd/system/testmark-deliver.service" \
    || fail "the delivery service's unit does not start /usr/bin/testmark-deliver"
dpkg-deb -e "$deb" "$work/control"
grep -q 'chmod 3733 /var/spool/testmark' "$work/control/postinst" \
    || fail "the package's postinst does not make the drop folder /var/spool/testmark with mode 3733"
# Every user may add to the drop folder: the service's account must not have its home there.
grep -q -- '--home /nonexistent testmark' "$work/control/postinst" \
    || fail "the package's postinst does not make the service's account without a home"
! grep -q -- '--home /var/spool' "$work/control/postinst" \
    || fail "the package's postinst makes the drop folder the service's home, where any user may add files"
for program in testmark testmark-deliver; do
    # grep reads to the end, so that strings does not fail on a closed pipe (pipefail).
    strings -el "$work/root/usr/bin/$program" | grep -x /var/spool/testmark >/dev/null \
        || fail "$program does not leave attempts in /var/spool/testmark, the folder the package makes"
done

lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 || true
if grep -q '^[EW]:' "$work/lintian.txt"; then
    fail "lintian reports errors or warnings: $(grep '^[EW]:' "$work/lintian.txt")"
fi

# The unpacked checker reads the sample test as the one built here does.
"$work/root/usr/bin/testmark-check" "$source/examples/Тест.txt" >"$work/check.txt" \
    || fail "testmark-check from the package does not accept the sample test"
echo "package: $(basename "$deb") holds the installed tree; Depends: $depends"
