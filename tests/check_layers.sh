#!/usr/bin/env bash
# Fails when one of the given executables needs Qt's GUI or widget libraries: the layers below the toolkit
# (and their tests) must build and run without them.
set -euo pipefail
status=0
for binary in "$@"; do
    needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if grep -E '^libQt6(Gui|Widgets|OpenGL)' <<<"$needed"; then
        echo "check_layers: $(basename "$binary") needs Qt's GUI libraries above" >&2
        status=1
    fi
done
exit $status
