#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the program and the benchmarks need.
# Idempotent and non-interactive: packages that are already installed are skipped.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    # libraries
    qt6-base-dev libqt6svg6 libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev libssl-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev tinyproxy openssl hyperfine nodejs python3
    # fuzzing
    clang libclang-rt-14-dev
    # the window under a virtual display, screenshots, Chinese glyphs
    xvfb xauth imagemagick x11-utils xdotool fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
