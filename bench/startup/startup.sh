#!/usr/bin/env bash
# Start-up to first paint and peak memory of the program beside an empty Qt window of the same size: under
# the offscreen platform, then under Xvfb.
#
#     bench/startup/startup.sh [build-dir]      (default build/bench, configured and built with the bench preset)
#
# The program is pointed at a closed port on 127.0.0.1, so its first refresh fails at once and nothing leaves
# the machine. first_paint_exit.cpp, preloaded into the program and the baselines alike, notes the
# moment of the first paint and closes the window then. The rows, run in alternation by
# startup_runs.py (RUNS rounds after WARMUP warm-up rounds):
#   program as shipped           src/app/tovalen without arguments: the window module, which loads the
#                                fetching and history modules only when they are first used (the goal's figure)
#   empty window                 the baseline: an empty QWidget of the same size
#   window with one label        the baseline with one line of Chinese text: what any first text costs
#   program, all linked in       tovalen_under_test: the window with fetching and the history dialog linked in,
#                                as the tests run it
#   program, first refresh       tovalen_under_test closing once its first refresh has come back: libcurl,
#                                its TLS library and the worker, which start after the first paint, included
# BEFORE=<build dir> adds a row "program as shipped, before": the tovalen of another build (an earlier commit)
# run as the shipped program is, for a before-and-after table from one run.
# "first paint" runs from the start of the process to its first paint; "end" to the end of the process,
# which for the empty window includes setting up fontconfig: Qt does that while it closes, when nothing before
# needed a font.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench}
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
runs=${RUNS:-40}
warmup=${WARMUP:-5}
shipped="$build/src/app/tovalen"
linked="$build/bench/startup/tovalen_under_test"
[[ -x "$linked" ]] || linked="$build/tests/app/tovalen_under_test"
empty="$build/bench/startup/empty_window"
close="LD_PRELOAD=$build/bench/startup/libfirst_paint_exit.so"
closed_port="http://127.0.0.1:9"
prefix="$closed_port/buzz?b="
site="TOVALEN_BOARD_URL=$prefix TOVALEN_API_URL=$closed_port/api/board?platform=pc&tab="

command -v python3 >/dev/null || { echo "startup.sh: python3 is not installed" >&2; exit 1; }

before=()
if [[ -n "${BEFORE:-}" ]]; then
    [[ -x "$BEFORE/src/app/tovalen" ]] || { echo "startup.sh: $BEFORE/src/app/tovalen is not built" >&2; exit 1; }
    before=("program as shipped, before=$close $site $BEFORE/src/app/tovalen")
fi

measure() {
    echo "platform $QT_QPA_PLATFORM:"
    python3 "$here/startup_runs.py" "$runs" "$warmup" \
        "program as shipped=$close $site $shipped" \
        "empty window=$close $empty" \
        "window with one label=$close $empty label" \
        "program, all linked in=$close $linked $prefix first-paint" \
        "program, first refresh=$linked $prefix first-refresh" \
        "${before[@]}"
}

if [[ -n "${TOVALEN_STARTUP_UNDER_XVFB:-}" ]]; then
    measure
    exit 0
fi

if [[ ! -x "$shipped" || ! -x "$linked" || ! -x "$empty" || ! -f "$build/bench/startup/libfirst_paint_exit.so" ]]; then
    if [[ "$build" == "$root/build/bench" ]]; then
        cmake --preset bench -S "$root" >/dev/null
        cmake --build "$build" --target tovalen tovalen_under_test empty_window first_paint_exit
    else
        echo "startup.sh: $build lacks tovalen, tovalen_under_test, empty_window or first_paint_exit" \
             "(build with -DTOVALEN_BUILD_BENCH=ON)" >&2
        exit 1
    fi
fi

export QT_QPA_PLATFORM=offscreen
measure
echo
if command -v xvfb-run >/dev/null; then
    # Xvfb starts once, outside the measured runs.
    TOVALEN_STARTUP_UNDER_XVFB=1 QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x1024x24" "${BASH_SOURCE[0]}" "$build"
else
    echo "xvfb-run is not installed: no X11 figures"
fi
