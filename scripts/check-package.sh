#!/usr/bin/env bash
# Checks that the program alone (the app preset) configures without the test libraries, builds its Debian
# package (scripts/package.sh), installs that with apt the way a user would, checks what landed, and
# removes it again. Needs root or sudo (apt-get). A tovalen
# package that was installed before is replaced and then removed as well.
# Usage: scripts/check-package.sh [extra cmake configure arguments, e.g. -DTOVALEN_WERROR=ON]
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
scratch="$(mktemp -d)"
installed=false
cleanup() {
    if $installed; then $sudo apt-get remove -y -qq tovalen >/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

# 1. The program alone configures with the test libraries out of sight: their CMake packages are disabled
#    and pkg-config sees every module but theirs.
hidden_modules=(cpp-httplib gtest gtest_main gmock gmock_main benchmark benchmark_main)
mkdir "$scratch/pkgconfig"
IFS=: read -ra pc_dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${pc_dirs[@]}"; do
    for pc in "$dir"/*.pc; do
        [ -e "$pc" ] || continue
        module="$(basename "$pc" .pc)"
        [[ " ${hidden_modules[*]} " == *" $module "* ]] && continue
        [ -e "$scratch/pkgconfig/$module.pc" ] || ln -s "$pc" "$scratch/pkgconfig/"
    done
done
PKG_CONFIG_LIBDIR="$scratch/pkgconfig" PKG_CONFIG_PATH="" \
    cmake --preset app -B "$scratch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/configure.log" 2>&1 ||
    {
        cat "$scratch/configure.log" >&2
        fail "the app preset does not configure without GoogleTest, Google Benchmark and cpp-httplib"
    }
echo "package: the app preset configures without GoogleTest, Google Benchmark and cpp-httplib"

# 2. The program and its package.
./scripts/package.sh "$@"
debs=(build/app/tovalen_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one tovalen_<version>_amd64.deb, found: ${debs[*]}"
fi
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
[ "$deb" = "build/app/tovalen_${version}_amd64.deb" ] || fail "$deb does not carry its version $version"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: $deb depends on: $depends"
for library in libqt6widgets6 libcurl4 libpcre2-16-0 libsqlite3-0 libqt6charts6; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "the dependencies computed from the binary lack $library"
done
# lintian is not in the test set (it brings 150 packages); where it is installed, its errors fail the check.
if command -v lintian >/dev/null; then
    rc=0
    lintian_output="$(lintian --fail-on error "$deb" 2>&1)" || rc=$?
    grep -v 'running with root privileges' <<<"$lintian_output" || true
    [ "$rc" -eq 0 ] || fail "lintian reports errors"
else
    echo "package: lintian is not installed; not run"
fi
# The package's files as one tree: its metainfo launches a desktop entry that the package carries.
dpkg-deb -x "$deb" "$scratch/tree"
appstreamcli validate-tree --no-net "$scratch/tree" ||
    fail "the package's AppStream metainfo launches no desktop entry of the package"

# 3. Installed as a user would (the recommended fonts and browser opener are the machine's business).
if dpkg-query -W -f='${Status}' tovalen 2>/dev/null | grep -q "install ok installed"; then
    echo "package: tovalen $(dpkg-query -W -f='${Version}' tovalen) was installed; it is replaced and removed"
fi
installed=true
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "./$deb" >/dev/null
[ "$(dpkg-query -W -f='${Version}' tovalen)" = "$version" ] || fail "tovalen $version is not installed"

files="$(dpkg -L tovalen)"
metainfo=/usr/share/metainfo/io.github.tovalen.Tovalen.metainfo.xml
expected=(/usr/bin/tovalen /usr/share/applications/tovalen.desktop "$metainfo"
    /usr/share/icons/hicolor/scalable/apps/tovalen.svg /usr/share/doc/tovalen/copyright)
if [ -f packaging/tovalen.1 ]; then expected+=(/usr/share/man/man1/tovalen.1.gz); fi
for file in "${expected[@]}"; do
    grep -qx "$file" <<<"$files" || fail "the package lacks $file"
    [ -s "$file" ] || fail "$file is not installed"
done
[ -x /usr/bin/tovalen ] || fail "/usr/bin/tovalen is not executable"
! ldd /usr/bin/tovalen | grep 'not found' || fail "/usr/bin/tovalen misses libraries"
# The window program lives in the package's private folder, where /usr/bin/tovalen finds it.
window="$(grep -E '/tovalen/tovalen-window$' <<<"$files" || true)"
[ -n "$window" ] && [ -x "$window" ] || fail "the package lacks the window program tovalen-window"
! ldd "$window" | grep 'not found' || fail "$window misses libraries"
! ldd /usr/bin/tovalen | grep -q 'libQt' || fail "/usr/bin/tovalen links Qt"
# libcurl and libsystemd are opened by the commands that need them, not at every start.
! ldd /usr/bin/tovalen | grep -qE 'libcurl|libsystemd' || fail "/usr/bin/tovalen links libcurl or libsystemd"
desktop-file-validate /usr/share/applications/tovalen.desktop || fail "the desktop entry is not valid"
grep -qx 'Icon=tovalen' /usr/share/applications/tovalen.desktop || fail "the desktop entry names another icon"
# The metainfo is valid without the network (its screenshot is not fetched) and names a release of the version
# that the package carries.
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metainfo is not valid"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream metainfo has no release $version"

# --version runs in an empty environment: no display, no desktop session. A build without the command line
# takes the window's path instead, which ends at once for want of a display; the man page comes with the
# command line, so once the package carries it, --version must answer.
rc=0
output="$(cd "$scratch" && ulimit -c 0 && env -i PATH=/usr/bin:/bin HOME="$scratch" \
    timeout 30 /usr/bin/tovalen --version 2>&1)" || rc=$?
if [ "$rc" -eq 0 ]; then
    [[ "$output" == *"$version"* ]] || fail "tovalen --version printed '$output', not $version"
    echo "package: /usr/bin/tovalen --version: $output"
elif [ -f packaging/tovalen.1 ]; then
    fail "/usr/bin/tovalen --version ended with $rc: $output"
else
    echo "package: this build has no command line yet; --version not checked"
fi

# 4. Removed without a trace.
$sudo apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tovalen >/dev/null
installed=false
! dpkg-query -W -f='${Status}\n' tovalen 2>/dev/null | grep -q 'ok installed' || fail "tovalen is still installed"
for file in "${expected[@]}"; do
    [ ! -e "$file" ] || fail "$file is left after the removal"
done
echo "package: $deb built, installed, checked and removed"
