#!/usr/bin/env bash
# When WebRequest's time-outs of 1, 2 and 5 s end a stalled request: median and worst end time of 10 requests
# for each way a request can stand still, first on the machine as it is, then with two busy loops per core
# beside it. As root, the name lookup case runs as well, in a namespace of its own whose only name server
# never answers.
#
# Usage: bench/http/timeouts.sh [path/to/timeout_bench]
#   default binary: build/bench/bench/http/timeout_bench (cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bench="$(realpath "${1:-build/bench/bench/http/timeout_bench}")"
[ -x "$bench" ] || { echo "no benchmark binary at $bench" >&2; exit 1; }

spinners=()
cleanup() {
    local pid
    for pid in "${spinners[@]}"; do kill "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

load() { printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"; }

printf '\n===== as the machine is (%s cores)\n' "$(nproc)"
load
"$bench" --benchmark_format=console
load

printf '\n===== with %s busy loops beside it\n' "$((2 * $(nproc)))"
for _ in $(seq $((2 * $(nproc)))); do
    sh -c 'while :; do :; done' &
    spinners+=($!)
done
sleep 2
load
"$bench" --benchmark_format=console
load
cleanup
spinners=()

printf '\n===== name lookup that never returns\n'
if [ "$(id -u)" != 0 ] || ! command -v unshare > /dev/null; then
    echo "skipped: needs root and unshare"
    exit 0
fi
# A private network and mount namespace: loopback up, resolv.conf pointing at 127.0.0.1, where a socket
# takes every query and answers none.
unshare --mount --net bash -c '
    set -euo pipefail
    ip link set lo up
    conf=$(mktemp)
    echo "nameserver 127.0.0.1" > "$conf"
    mount --bind "$conf" /etc/resolv.conf
    ready=$(mktemp)
    python3 -c "import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((\"127.0.0.1\", 53))
print(\"ready\", flush=True)
time.sleep(3600)" > "$ready" &
    sink=$!
    # Until the socket is bound, a lookup would fail at once instead of standing still.
    for _ in $(seq 300); do [ -s "$ready" ] && break; sleep 0.1; done
    TOVALEN_BENCH_STALLED_HOST=stalled.example "$0" --benchmark_format=console
    kill "$sink"
    rm -f "$conf" "$ready"
' "$bench"
