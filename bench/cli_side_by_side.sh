#!/usr/bin/env bash
# The whole command-line run, `tovalen --print` (fetch, scrape, print TSV to /dev/null), beside the curl
# command line fetching the same page from the same loopback server (`curl -s URL > /dev/null`): whole
# processes, hyperfine -N (no shell), RUNS runs after WARMUP warm-ups. Goal: within 2x of curl.
#
#     bench/cli_side_by_side.sh [build-dir]     (default build/bench: cmake --preset bench && cmake --build --preset bench)
#
# The page is the real real-time board of the old site from the shared pages when present, else the fixture
# board-realistic.html; the server answers each request on a new connection and closes it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
program="$build/src/app/tovalen"
runs=${RUNS:-200}
warmup=${WARMUP:-20}
shared=${TOVALEN_SHARED_PAGES:-$root/../shared/pages}

for tool in hyperfine curl python3; do
    command -v "$tool" >/dev/null || { echo "cli_side_by_side.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x "$program" ]] || { echo "cli_side_by_side.sh: no program at $program" >&2; exit 1; }

page="$shared/buzz-b1-realtime.html"
[[ -f "$page" ]] || page="$root/tests/fixtures/board-realistic.html"

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

python3 "$root/bench/board_site_server.py" "$page" - >"$work/port" &
server_pid=$!
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
[[ -n "$port" ]] || { echo "cli_side_by_side.sh: the server did not start" >&2; exit 1; }
site="http://127.0.0.1:$port"
url="$site/buzz?b=1"
tovalen=("$program" --print --board-url "$site/buzz?b=" --api-url "$site/api/board?platform=pc&tab=")

rows=$("${tovalen[@]}" | wc -l)
[[ "$rows" -gt 0 ]] || { echo "cli_side_by_side.sh: tovalen --print printed no rows" >&2; exit 1; }

hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$work/runs.json" \
    -n "curl -s URL > /dev/null" "curl -s $url" \
    -n "tovalen --print" "${tovalen[*]}" >/dev/null

python3 - "$work/runs.json" "$page" "$(wc -c <"$page")" "$rows" <<'PY'
import json, os, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
curl, ours = results["curl -s URL > /dev/null"], results["tovalen --print"]
print(f"page {os.path.basename(sys.argv[2])} ({int(sys.argv[3]) / 1024:.1f} KB, {sys.argv[4]} rows printed), "
      f"{len(curl['times'])} runs each, load average {open('/proc/loadavg').read().split()[0]}")
print(f"{'command':28} {'wall ms':>9} {'± sd':>7} {'user ms':>8} {'sys ms':>7}")
for name, r in (("curl -s URL > /dev/null", curl), ("tovalen --print", ours)):
    print(f"{name:28} {1e3 * r['mean']:9.2f} {1e3 * r['stddev']:7.2f} {1e3 * r['user']:8.2f} {1e3 * r['system']:7.2f}")
print(f"tovalen / curl: wall {ours['mean'] / curl['mean']:.2f}x, "
      f"user+sys {(ours['user'] + ours['system']) / (curl['user'] + curl['system']):.2f}x (goal: within 2x)")
PY
