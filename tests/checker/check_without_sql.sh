#!/usr/bin/env bash
# Fails when one of the given executables loads Qt SQL, directly or through another library: the checker reads
# test files with the program's reader and never touches the results journal.
set -euo pipefail
status=0
for binary in "$@"; do
    loaded=$(ldd "$binary")
    if grep -E 'libQt6Sql' <<<"$loaded"; then
        echo "check_without_sql: $(basename "$binary") loads Qt SQL" >&2
        status=1
    fi
done
exit $status
