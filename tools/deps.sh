# Sourced by ./test and ./run: installs the Debian packages the project needs, only when one is missing.
# Uses sudo when not root.

# What building and running the program needs.
testmark_runtime_packages=(
    build-essential cmake ninja-build
    qt6-base-dev libgl-dev fonts-dejavu-core
    # The results journal's database drivers for Qt SQL.
    libqt6sql6-sqlite libqt6sql6-psql
)
# What the test suite and the benchmarks need besides.
testmark_packages=(
    "${testmark_runtime_packages[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev
    desktop-file-utils
    # The journal's tests and benchmark start their own PostgreSQL server (initdb, pg_ctl, psql).
    postgresql
    # The end-to-end test: a virtual X display, a private D-Bus session, the accessibility bus and its Python
    # client, and X requests to close a window as a window manager would.
    xvfb xauth dbus-x11 at-spi2-core python3 python3-pyatspi python3-xlib
)
# What .ci/run needs besides for the fuzz target: clang with libFuzzer and the sanitizer runtimes.
testmark_ci_packages=(clang-14 libclang-rt-14-dev)

testmark_missing_packages()
{
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    printf '%s\n' "${missing[@]}"
}

testmark_ensure_packages()
{
    local missing
    mapfile -t missing < <(testmark_missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    [ -z "${missing[0]}" ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
