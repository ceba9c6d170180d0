#!/usr/bin/env bash
# Fails when a file of the given source folder includes one of the system's own headers outside the platform
# seam in src/base: only its Concern_posix.cpp and Concern_windows.cpp (and headers named *_posix.h or
# *_windows.h) may.
# Shared code asks the seam's headers instead, so that it builds for Linux and Windows alike.
set -euo pipefail
src="$1"
headers='unistd|fcntl|pwd|grp|langinfo|syslog|termios|dirent|dlfcn|sys/[a-z_/]+|io|shellapi|windows|winsock2|ws2tcpip'
status=0
cd "$src"
while IFS= read -r file; do
    file="${file#./}"
    case "$file" in
    base/*_posix.cpp | base/*_windows.cpp | base/*_posix.h | base/*_windows.h) continue ;;
    esac
    hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)\.h>" "$file" || true)
    [ -z "$hits" ] && continue
    while IFS= read -r hit; do
        echo "check_system_headers: src/$file:$hit: a system header outside the platform seam" >&2
    done <<<"$hits"
    status=1
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit $status
