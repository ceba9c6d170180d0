#!/usr/bin/env bash
# Fails when a file of the given source folder includes one of the system's own headers outside the platform
# seam: only Concern_posix.cpp and Concern_windows.cpp (and headers named *_posix.h or *_windows.h) may.
# Shared code asks the seam's headers instead, so that it builds for Linux and Windows alike.
set -euo pipefail
src="$1"
headers='unistd|fcntl|pwd|grp|langinfo|syslog|termios|dirent|dlfcn|sys/[a-z_/]+|io|shellapi|windows|winsock2|ws2tcpip'
# Files of the layers that are still being moved behind the seam.
known=(
    checker/Checker.h
    checker/Checker.cpp
    checker/check_main.cpp
    journal/AttemptRecorder.cpp
    startup/JournalHook.cpp
    viewer/window/TestCatalog.cpp
)
status=0
cd "$src"
while IFS= read -r file; do
    file="${file#./}"
    case "$file" in
    *_posix.cpp | *_windows.cpp | *_posix.h | *_windows.h) continue ;;
    esac
    hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)\.h>" "$file" || true)
    [ -z "$hits" ] && continue
    if printf '%s\n' "${known[@]}" | grep -qxF "$file"; then
        continue
    fi
    while IFS= read -r hit; do
        echo "check_system_headers: src/$file:$hit: a system header outside the platform seam" >&2
    done <<<"$hits"
    status=1
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
for file in "${known[@]}"; do
    if [ ! -f "$file" ] || ! grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)\.h>" "$file"; then
        echo "check_system_headers: src/$file no longer includes a system header: take it off the list" >&2
    fi
done
exit $status
