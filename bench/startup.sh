#!/usr/bin/env bash
# Start-up to first paint and peak memory of the program beside an empty Qt window of the same size, both
# closing themselves after their first paint: under the offscreen platform, then under Xvfb.
#
#     bench/startup.sh [build-dir]      (default build/bench, configured and built with the bench preset)
#
# The program is tovalen_under_test pointed at a closed port on 127.0.0.1, so its first refresh fails at
# once and nothing leaves the machine. The rows, run in alternation by bench/startup_runs.py (RUNS rounds
# after WARMUP warm-up rounds):
#   program, first paint     the program, closing after its first paint (the goal's figure)
#   empty window             the baseline: an empty QWidget of the same size
#   window with one label    the baseline with one line of Chinese text: what any first text costs
#   program, first refresh   the program, closing once its first refresh has come back: libcurl, its TLS
#                            library and the worker, which start after the first paint, included
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
runs=${RUNS:-40}
warmup=${WARMUP:-5}
program="$build/bench/tovalen_under_test"
[[ -x "$program" ]] || program="$build/tests/app/tovalen_under_test"
empty="$build/bench/empty_window"
prefix="http://127.0.0.1:9/buzz?b="

command -v python3 >/dev/null || { echo "startup.sh: python3 is not installed" >&2; exit 1; }

measure() {
    echo "platform $QT_QPA_PLATFORM:"
    python3 "$root/bench/startup_runs.py" "$runs" "$warmup" \
        "program, first paint=$program $prefix first-paint" \
        "empty window=$empty" \
        "window with one label=$empty label" \
        "program, first refresh=$program $prefix first-refresh"
}

if [[ -n "${TOVALEN_STARTUP_UNDER_XVFB:-}" ]]; then
    measure
    exit 0
fi

if [[ ! -x "$program" || ! -x "$empty" ]]; then
    if [[ "$build" == "$root/build/bench" ]]; then
        cmake --preset bench -S "$root" >/dev/null
        cmake --build "$build" --target tovalen_under_test empty_window
    else
        echo "startup.sh: $build has no tovalen_under_test and empty_window (build with -DTOVALEN_BUILD_BENCH=ON)" >&2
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
