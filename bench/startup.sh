#!/usr/bin/env bash
# Start-up to first paint and peak memory of the program beside an empty Qt window of the same size, both
# closing themselves after their first paint: under the offscreen platform, then under Xvfb.
#
#     bench/startup.sh [build-dir]      (default build/bench, configured and built with the bench preset)
#
# The program is tovalen_under_test in its first-paint mode, pointed at a closed port on 127.0.0.1, so its
# first refresh fails at once and nothing leaves the machine. Time: hyperfine -N (no shell), RUNS runs after
# WARMUP warm-ups. Memory: /usr/bin/time -v "Maximum resident set size", the median of RSS_RUNS runs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
runs=${RUNS:-40}
warmup=${WARMUP:-5}
rss_runs=${RSS_RUNS:-5}
program="$build/bench/tovalen_under_test"
[[ -x "$program" ]] || program="$build/tests/app/tovalen_under_test"
empty="$build/bench/empty_window"
prefix="http://127.0.0.1:9/buzz?b="

for tool in hyperfine /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 1; }
done

# Measures both programs on the platform in QT_QPA_PLATFORM and prints one table.
measure() {
    local json
    json=$(mktemp)
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$json" \
        -n program "$program $prefix first-paint" -n empty-window "$empty" >/dev/null
    local rss_program rss_empty
    rss_program=$(peak_rss "$program" "$prefix" first-paint)
    rss_empty=$(peak_rss "$empty")
    python3 - "$json" "$rss_program" "$rss_empty" "$QT_QPA_PLATFORM" <<'EOF'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss = {"program": int(sys.argv[2]), "empty-window": int(sys.argv[3])}
print(f"platform {sys.argv[4]}: start-up to first paint (hyperfine -N, {len(runs['program']['times'])} runs) and peak RSS")
print(f"{'':14} {'mean ms':>9} {'± sd':>7} {'median ms':>10} {'min ms':>8} {'peak RSS MiB':>13}")
for name in ("program", "empty-window"):
    r = runs[name]
    print(f"{name:14} {r['mean']*1e3:9.1f} {r['stddev']*1e3:7.1f} {r['median']*1e3:10.1f} {r['min']*1e3:8.1f}"
          f" {rss[name]/1024:13.1f}")
p, e = runs["program"], runs["empty-window"]
print(f"{'ratio':14} {p['mean']/e['mean']:9.2f} {'':7} {p['median']/e['median']:10.2f} {p['min']/e['min']:8.2f}"
      f" {rss['program']/rss['empty-window']:13.2f}")
EOF
    rm -f "$json"
}

# The median peak RSS in KiB of several runs of the command.
peak_rss() {
    local i values=()
    for ((i = 0; i < rss_runs; i++)); do
        values+=("$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')")
    done
    printf '%s\n' "${values[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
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
