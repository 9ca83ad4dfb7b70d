#!/usr/bin/env bash
# Builds the benchmarks and runs every benchmark and side-by-side script in one go, printing the figures
# with the machine and its load before and after. docs/PERFORMANCE.md is written from one such run; the
# list of what runs, with each one's peer, is bench/README.md.
#
#     bench/run_all.sh [build-dir] 2>&1 | tee run_all.txt
#
# Without a build folder it configures and builds build/bench with the bench preset; a folder given is built
# as it is configured (-DTOVALEN_BUILD_BENCH=ON, Release). BEFORE=<build dir of an earlier commit> adds that
# build's program to the start-up table (startup/startup.sh).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build/bench}")
cd "$root"

section() { printf '\n===== %s\n' "$*"; }
load() { printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"; }

section "machine"
printf '%s, %s cores, commit %s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(nproc)" \
    "$(git rev-parse --short HEAD 2>/dev/null || echo '?')"
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'
load

if (($# == 0)); then
    section "build (bench preset, Release)"
    cmake --preset bench >/dev/null && cmake --build --preset bench -j2 | tail -1 || exit 1
else
    section "build ($build)"
    cmake --build "$build" -j2 | tail -1 || exit 1
fi

failed=()
run() {
    local name=$1
    shift
    section "$name"
    "$@" || failed+=("$name")
}

run "scrape_bench" "$build/bench/scrape/scrape_bench"
run "V8: scrape_patterns.js" node bench/scrape/scrape_patterns.js
run "Python re: scrape_patterns.py" python3 bench/scrape/scrape_patterns.py
run "scrape_side_by_side.sh" bench/scrape/scrape_side_by_side.sh "$build/bench/scrape/scrape_bench"
run "today_bench" "$build/bench/today/today_bench"
run "V8: today_board.js" node bench/today/today_board.js
run "text_bench" "$build/bench/scrape/text_bench"
if [[ -x "$build/bench/http/http_bench" ]]; then
    run "http_bench" "$build/bench/http/http_bench"
else
    section "http_bench: not built"
fi
if [[ -x bench/http/http_side_by_side.sh ]]; then
    run "http_side_by_side.sh" bench/http/http_side_by_side.sh "$build/bench/http/http_bench"
else
    section "http_side_by_side.sh: not present"
fi
run "startup.sh" bench/startup/startup.sh "$build"
run "cli_side_by_side.sh (tovalen --print beside curl)" bench/http/cli_side_by_side.sh "$build"
# The first run generates a year of the real-time board (about a minute) and keeps it in the build folder.
run "history_bench" "$build/bench/history/history_bench" "$build/history-year.sqlite3"
run "history_side_by_side.sh" bench/history/history_side_by_side.sh "$build" "$build/history-year.sqlite3"
run "history_layouts.py" python3 bench/history/history_layouts.py
# Generates its own year and five years of snapshots on the first run and keeps them in the build folder.
run "refresh_history_bench" "$build/bench/history/refresh_history_bench" "$build/refresh-history-year.sqlite3" \
    "$build/refresh-history-five-years.sqlite3"
run "watch_bench" "$build/bench/watch/watch_bench"
run "ui_latency (offscreen)" env QT_QPA_PLATFORM=offscreen "$build/bench/ui/ui_latency"
if command -v xvfb-run >/dev/null; then
    run "ui_latency (Xvfb)" env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/ui/ui_latency"
fi

section "end"
load
if ((${#failed[@]})); then
    printf 'failed: %s\n' "${failed[*]}"
    exit 1
fi
