#!/usr/bin/env bash
# Installs the Debian packages of one set; packages that are already installed are skipped (idempotent,
# non-interactive, sudo when not root).
#   run    building and running the program, and making its .deb (what ./scripts/run.sh needs)
#   test   everything the test suites, the package check, the benchmarks and fuzzing need; includes run
# Usage: scripts/install-deps.sh [run|test] [--list | --dry-run]      (default set: test)
#   --list     print the set's packages, one a line, and install nothing
#   --dry-run  print what apt-get would install for the set, and install nothing
# Nothing installed is left running as a service: tinyproxy's package starts a proxy on port 8888 that
# the tests never use (each runs its own), so when this script installs it, that service is stopped and
# disabled.
set -euo pipefail

usage() {
    echo "usage: $0 [run|test] [--list | --dry-run]" >&2
    exit 2
}

set_name="test"
action=install
for arg in "$@"; do
    case "$arg" in
        run | test) set_name="$arg" ;;
        --list) action=list ;;
        --dry-run) action=dry-run ;;
        *) usage ;;
    esac
done

run_packages=(
    # build
    cmake ninja-build g++ pkg-config
    # libraries
    qt6-base-dev libcurl4-openssl-dev libpcre2-dev libsimdjson-dev nlohmann-json3-dev libsqlite3-dev
    # sd-bus for the command line's desktop notifications (its header; libsystemd is opened by --notify)
    libsystemd-dev
    # Qt Charts; its CMake files need Qt OpenGL's, which Debian 12 ships apart
    qt6-charts-dev libqt6opengl6-dev
    # at run time: the SVG icon, verified HTTPS, Chinese glyphs; headlines' emoji in colour and the rare
    # characters of the CJK extensions A and B
    libqt6svg6 ca-certificates fonts-wqy-microhei fonts-noto-color-emoji fonts-hanazono
    # the .deb (cpack's DEB generator computes its dependencies with dpkg-shlibdeps)
    dpkg-dev
)
test_packages=(
    # style and static analysis
    clang-format clang-tidy
    # tests: in-process servers, a forward proxy, test certificates, the history database shell
    libcpp-httplib-dev libssl-dev libgtest-dev libgmock-dev tinyproxy openssl sqlite3
    # benchmarks and their peers
    libbenchmark-dev hyperfine nodejs python3 curl time
    # fuzzing
    clang libclang-rt-14-dev
    # the window under a virtual display and its screenshots
    xvfb xauth imagemagick x11-utils xdotool
    # the package check (desktop entry, AppStream metainfo); the manual page's check (man --warnings)
    desktop-file-utils appstream man-db
    # a private session bus for the notification tests (dbus-run-session, dbus-daemon)
    dbus-daemon
)
# Services that a package of the sets starts on install and that nobody asked for.
unwanted_services=(tinyproxy)

packages=("${run_packages[@]}")
if [ "$set_name" = test ]; then packages+=("${test_packages[@]}"); fi

if [ "$action" = list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages of the $set_name set present"
    exit 0
fi

if [ "$action" = dry-run ]; then
    echo "install-deps: the $set_name set would install ${missing[*]}, and with them:"
    apt-get install -s --no-install-recommends "${missing[@]}" | sed -n 's/^Inst \([^ ]*\) .*/    \1/p'
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing the $set_name set: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

for service in "${unwanted_services[@]}"; do
    [[ " ${missing[*]} " == *" $service "* ]] || continue
    echo "install-deps: stopping and disabling the $service service that its package started"
    if [ -d /run/systemd/system ]; then
        $sudo systemctl disable --now "$service.service"
    else
        $sudo update-rc.d "$service" disable
        $sudo invoke-rc.d "$service" stop || true
    fi
done
