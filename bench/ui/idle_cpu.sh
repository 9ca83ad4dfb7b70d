#!/usr/bin/env bash
# CPU time of the window program while it sits idle with auto-refresh on: what it costs to leave it open.
#
#     bench/ui/idle_cpu.sh [build-dir]      (default build/bench; IDLE=seconds, default 300; PLATFORM=xcb for Xvfb)
#
# Starts the program as built (<build-dir>/bin/tovalen-window) against the tests' stand-in of the site on
# 127.0.0.1 (tests/support/ranking_site_server serving the realistic board page), with intervalMinutes=10 in a
# tovalen.conf of its own (XDG_CONFIG_HOME) and a history folder of its own (XDG_DATA_HOME). Once the first
# refresh has been recorded in that history, it reads the process's user and system time from /proc/<pid>/stat,
# waits IDLE seconds and reads them again; the difference is what the idle window cost.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
idle=${IDLE:-300}
program="$build/bin/tovalen-window"
server="$build/tests/support/ranking_site_server"
page="$root/tests/fixtures/board-realistic.html"
for file in "$program" "$server"; do
    [[ -x "$file" ]] || { echo "idle_cpu.sh: $file is not built" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$server" "$page" - >"$work/port" &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
[[ -s "$work/port" ]] || { echo "idle_cpu.sh: the server did not start" >&2; exit 1; }
site="http://127.0.0.1:$(head -n1 "$work/port")"

mkdir -p "$work/config/tovalen" "$work/data" "$work/state"
printf '[refresh]\nintervalMinutes=10\n' >"$work/config/tovalen/tovalen.conf"

run=(env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
     TOVALEN_BOARD_URL="$site/buzz?b=" TOVALEN_API_URL="$site/api/board?platform=pc&tab=")
if [[ "${PLATFORM:-offscreen}" == xcb ]]; then
    xvfb-run -a "${run[@]}" QT_QPA_PLATFORM=xcb "$program" &
    pids+=($!)
    for _ in $(seq 100); do pid=$(pgrep -n -f -x "$program" || true); [[ -n "$pid" ]] && break; sleep 0.1; done
else
    "${run[@]}" QT_QPA_PLATFORM=offscreen "$program" &
    pid=$!
fi
pids+=("$pid")

# The first refresh is done once its rows are in the history.
for _ in $(seq 300); do [[ -s "$work/data/tovalen/history.sqlite3" ]] && break; sleep 0.1; done
[[ -s "$work/data/tovalen/history.sqlite3" ]] || { echo "idle_cpu.sh: no first refresh within 30 s" >&2; exit 1; }
sleep 2 # the worker is reaped and the history closed

# utime and stime, fields 14 and 15, counted after the command name, which may hold spaces.
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
ticks=$(getconf CLK_TCK)
start=$(cpu_ticks)
sleep "$idle"
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu.sh: the program ended while idle" >&2; exit 1; }
end=$(cpu_ticks)
awk -v used=$((end - start)) -v hz="$ticks" -v idle="$idle" -v platform="${PLATFORM:-offscreen}" 'BEGIN {
    printf "window idle %d s, auto-refresh every 10 min, %s: %.3f s of CPU (user+sys, %d ticks of 1/%d s)\n",
           idle, platform, used / hz, used, hz }'
