#!/usr/bin/env bash
# The whole command-line run, `tovalen --print` (fetch, read, print TSV to /dev/null), beside the curl
# command line fetching the same bytes from the same loopback server (`curl -s URL > /dev/null`): whole
# processes, hyperfine -N (no shell), RUNS runs after WARMUP warm-ups. Goal: within 2x of curl.
#
#     bench/http/cli_side_by_side.sh [build-dir]     (default build/bench: cmake --preset bench && cmake --build --preset bench)
#
# Two cases, each with its own server (one connection at a time, each closed after its answer):
#   old page     the board's page (the real real-time page of the old site from the shared pages when
#                present, else the fixture board-realistic.html): one request each
#   today's site the board's page answers 404 and today's endpoint serves the real capture of the shared
#                pages (skipped when absent): tovalen makes both requests, and so does curl (two URLs)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench}
program="$build/bin/tovalen"
# A build from before the command line moved to bin/ (for a before-and-after comparison).
[[ -x "$program" || ! -x "$build/src/app/tovalen" ]] || program="$build/src/app/tovalen"
runs=${RUNS:-200}
warmup=${WARMUP:-20}
shared=${TOVALEN_SHARED_PAGES:-$root/../shared/pages}

for tool in hyperfine curl python3; do
    command -v "$tool" >/dev/null || { echo "cli_side_by_side.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x "$program" ]] || { echo "cli_side_by_side.sh: no program at $program" >&2; exit 1; }

work=$(mktemp -d)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# --print keeps what it prints in the history: here in the run's own folder, never in the user's. After the
# first run each run finds the board as it was, so it opens the file, compares and stores nothing, as a
# collector does most of the time; --no-record leaves the history out.
export XDG_DATA_HOME="$work/data"

# Starts a server for PAGE and JSON ("-": 404) and sets `address` to it (not in a subshell, so that the
# clean-up knows every server).
serve() {
    local portfile="$work/port.${#servers[@]}"
    "$build/tests/support/ranking_site_server" "$1" "$2" >"$portfile" &
    servers+=($!)
    for _ in $(seq 50); do [[ -s "$portfile" ]] && break; sleep 0.1; done
    [[ -s "$portfile" ]] || { echo "cli_side_by_side.sh: a server did not start" >&2; exit 1; }
    address="http://127.0.0.1:$(head -n1 "$portfile")"
}

# Measures one case: NAME, the site, the curl URLs; prints one table.
measure() {
    local name=$1 site=$2
    shift 2
    local tovalen=("$program" --print --board-url "$site/buzz?b=" --api-url "$site/api/board?platform=pc&tab=")
    local rows
    rows=$("${tovalen[@]}" | wc -l)
    [[ "$rows" -gt 0 ]] || { echo "cli_side_by_side.sh: tovalen --print printed no rows ($name)" >&2; exit 1; }
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$work/runs.json" \
        -n curl "curl -s $*" -n tovalen "${tovalen[*]}" -n no-record "${tovalen[*]} --no-record" >/dev/null
    python3 - "$work/runs.json" "$name" "$rows" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
curl, ours, unrecorded = results["curl"], results["tovalen"], results["no-record"]
print(f"\n{sys.argv[2]}: {sys.argv[3]} rows printed, {len(curl['times'])} runs each, "
      f"load average {open('/proc/loadavg').read().split()[0]}")
print(f"{'command':28} {'wall ms':>9} {'± sd':>7} {'median':>7} {'user ms':>8} {'sys ms':>7}")
for name, r in (("curl -s URL > /dev/null", curl), ("tovalen --print", ours), ("tovalen --print --no-record", unrecorded)):
    print(f"{name:28} {1e3 * r['mean']:9.2f} {1e3 * r['stddev']:7.2f} {1e3 * r['median']:7.2f} "
          f"{1e3 * r['user']:8.2f} {1e3 * r['system']:7.2f}")
for name, r in (("tovalen", ours), ("--no-record", unrecorded)):
    print(f"{name} / curl: wall {r['mean'] / curl['mean']:.2f}x (median {r['median'] / curl['median']:.2f}x), "
          f"user+sys {(r['user'] + r['system']) / (curl['user'] + curl['system']):.2f}x (goal: within 2x)")
PY
}

page="$shared/buzz-b1-realtime.html"
[[ -f "$page" ]] || page="$root/tests/fixtures/board-realistic.html"
serve "$page" -
measure "old page $(basename "$page") ($(($(wc -c <"$page") / 1024)) KB)" "$address" "$address/buzz?b=1"

capture="$shared/today/baidu-api-board-platform-web-realtime-2026-03-16.json"
if [[ -f "$capture" ]]; then
    serve - "$capture"
    measure "today's site: page 404, endpoint $(basename "$capture") ($(($(wc -c <"$capture") / 1024)) KB)" \
        "$address" "$address/buzz?b=1" "$address/api/board?platform=pc&tab=realtime"
else
    echo "today's site: no capture at $capture, skipped"
fi
