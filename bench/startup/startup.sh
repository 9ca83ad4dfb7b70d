#!/usr/bin/env bash
# Start-up to first paint and peak memory of the program as it ships beside an empty Qt window of the same size:
# under the offscreen platform, then under Xvfb.
#
#     bench/startup/startup.sh [build-dir]      (default build/bench, configured and built with the bench preset)
#     BEFORE=<other build-dir> bench/startup/startup.sh [build-dir]
#
# The program is pointed at a closed port on 127.0.0.1 (TOVALEN_BOARD_URL, TOVALEN_API_URL), so its first
# refresh fails at once and nothing leaves the machine, and at a history folder of the run's own
# (XDG_DATA_HOME). first_paint_preload, preloaded into every run, loads first_paint_exit into each Qt
# process; that notes the moment of the first paint and closes the window then, or with
# TOVALEN_CLOSE_AFTER=first-refresh once the window's first refresh has come back. The rows, run in
# alternation by startup_runs.py (RUNS rounds after WARMUP warm-up rounds):
#   program as shipped           bin/tovalen without arguments, as the user starts it: the command line, which
#                                replaces itself with bin/tovalen-window (the goal's figure)
#   empty window                 the baseline: an empty QWidget of the same size
#   window with one label        the baseline with one line of Chinese text: what any first text costs
#   program, first refresh       the same program closing once its first refresh has come back: libcurl, its
#                                TLS library and the worker, which start after the first paint, included
# BEFORE=<build dir> adds the same two program rows, "..., before", for the program of another build (an
# earlier commit), for a before-and-after table from one run. Its program is <dir>/bin/tovalen, or in a build
# from before the window program became an executable of its own, <dir>/src/app/tovalen; that one loads its
# window as a module, so first_paint_exit is preloaded into it directly, as the figures of those builds were
# measured.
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
shipped="$build/bin/tovalen"
empty="$build/bench/startup/empty_window"
shim="$build/bench/startup/libfirst_paint_exit.so"
preload="LD_PRELOAD=$build/bench/startup/libfirst_paint_preload.so"
closed_port="http://127.0.0.1:9"
site="TOVALEN_BOARD_URL=$closed_port/buzz?b= TOVALEN_API_URL=$closed_port/api/board?platform=pc&tab="
first_refresh="TOVALEN_CLOSE_AFTER=first-refresh"

command -v python3 >/dev/null || { echo "startup.sh: python3 is not installed" >&2; exit 1; }

before=()
if [[ -n "${BEFORE:-}" ]]; then
    BEFORE=$(cd "$BEFORE" && pwd)
    if [[ -x "$BEFORE/bin/tovalen" ]]; then
        old="$preload $site $BEFORE/bin/tovalen"
    elif [[ -x "$BEFORE/src/app/tovalen" ]]; then
        old="LD_PRELOAD=$shim $site $BEFORE/src/app/tovalen"
    else
        echo "startup.sh: neither $BEFORE/bin/tovalen nor $BEFORE/src/app/tovalen is built" >&2
        exit 1
    fi
    before=("program as shipped, before=$old" "program, first refresh, before=$first_refresh $old")
fi

measure() {
    echo "platform $QT_QPA_PLATFORM:"
    python3 "$here/startup_runs.py" "$runs" "$warmup" \
        "program as shipped=$preload $site $shipped" \
        "empty window=$preload $empty" \
        "window with one label=$preload $empty label" \
        "program, first refresh=$first_refresh $preload $site $shipped" \
        "${before[@]}"
}

if [[ -n "${TOVALEN_STARTUP_UNDER_XVFB:-}" ]]; then
    measure
    exit 0
fi

if [[ ! -x "$shipped" || ! -x "$build/bin/tovalen-window" || ! -x "$empty" || ! -f "$shim" ||
      ! -f "${preload#LD_PRELOAD=}" ]]; then
    if [[ "$build" == "$root/build/bench" ]]; then
        cmake --preset bench -S "$root" >/dev/null
        cmake --build "$build" --target tovalen tovalen-window empty_window first_paint_exit first_paint_preload
    else
        echo "startup.sh: $build lacks bin/tovalen, bin/tovalen-window, empty_window, first_paint_exit or" \
             "first_paint_preload (build with -DTOVALEN_BUILD_BENCH=ON)" >&2
        exit 1
    fi
fi

# The history of every run goes to a folder of its own, never to the user's.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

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
