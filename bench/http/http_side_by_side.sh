#!/usr/bin/env bash
# Time per request of a 100 KB page from one loopback server, fetched by the curl command line, by Python's
# http.client and by WebRequest (http_bench), each on a new connection per request. Prints a table.
#
# Usage: bench/http/http_side_by_side.sh [path/to/http_bench] [requests]
#   default binary: build/bench/bench/http/http_bench (cmake --preset bench && cmake --build --preset bench)
#   default requests: 200 per loop (hyperfine makes 5 x that many runs of curl)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here/../.."
bench="${1:-build/bench/bench/http/http_bench}"
requests="${2:-200}"
[ -x "$bench" ] || { echo "no benchmark binary at $bench" >&2; exit 1; }
command -v curl > /dev/null || { echo "curl is not installed" >&2; exit 1; }

work="$(mktemp -d)"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A 100 KB page and one server for all three clients.
python3 -c 'import sys; row = b"<tr><td>1</td><td><a href=\"./detail?b=1\">keyword</a></td><td>654321</td></tr>\n"
sys.stdout.buffer.write((b"<html><body><table>\n" + row * 2000)[:102400])' > "$work/page.html"
python3 "$here/http_static_server.py" "$work/page.html" > "$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(head -n1 "$work/port")"
[ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port/page.html"
[ "$(curl -s "$url" | wc -c)" = 102400 ] || { echo "the server does not answer" >&2; exit 1; }

mean_us() { python3 -c 'import sys; v = [float(x) for x in sys.stdin]; print(f"{1e6 * sum(v) / len(v):.0f}")'; }

# (a) The curl command line: whole processes (hyperfine), then libcurl's own time_total inside them.
curl_process="n/a"
if command -v hyperfine > /dev/null; then
    hyperfine -N --style none --warmup 20 --runs $((requests * 5)) --export-json "$work/curl.json" \
        "curl -s -o /dev/null $url" > /dev/null 2> "$work/hyperfine.log"
    curl_process="$(python3 -c 'import json, sys; print("%.0f" % (1e6 * json.load(open(sys.argv[1]))["results"][0]["mean"]))' \
        "$work/curl.json")"
fi
curl_total="$(for _ in $(seq "$requests"); do curl -s -o /dev/null -w '%{time_total}\n' "$url"; done | mean_us)"
# One curl process fetching the page `requests` times (the server closes every connection, so each fetch
# connects anew): the whole run per request, and time_total of each fetch.
many=()
for _ in $(seq "$requests"); do many+=(-o /dev/null "$url"); done
start_ns="$(date +%s%N)"
curl -s -w '%{time_total}\n' "${many[@]}" > "$work/many.txt"
curl_batch=$((($(date +%s%N) - start_ns) / 1000 / requests))
curl_batch_total="$(mean_us < "$work/many.txt")"

# (b) Python's http.client, a new connection per request.
python_us="$(python3 - "$port" "$requests" << 'EOF'
import http.client, sys, time
port, n = int(sys.argv[1]), int(sys.argv[2])
def fetch():
    connection = http.client.HTTPConnection("127.0.0.1", port)
    connection.request("GET", "/page.html")
    body = connection.getresponse().read()
    connection.close()
    assert len(body) == 102400
for _ in range(20):
    fetch()
start = time.perf_counter()
for _ in range(n):
    fetch()
print(f"{1e6 * (time.perf_counter() - start) / n:.0f}")
EOF
)"

# (c) WebRequest, a new handle and connection per request: five runs of half a second, their median.
TOVALEN_BENCH_URL="$url" "$bench" --benchmark_filter='^WebRequest/url' --benchmark_format=json \
    --benchmark_repetitions=5 --benchmark_min_time=0.5 > "$work/webrequest.json"
webrequest_us="$(python3 -c 'import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
print("%.0f" % runs[0]["real_time"])' "$work/webrequest.json")"

printf '\n100 KB page from %s, microseconds per request (%s requests per loop; load average %s)\n' \
    "$url" "$requests" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-50s %10s\n' "client" "us/request"
printf '%-50s %10s\n' "curl command line, whole process (hyperfine)" "$curl_process"
printf '%-50s %10s\n' "curl command line, its time_total" "$curl_total"
printf '%-50s %10s\n' "curl command line, $requests fetches in one process" "$curl_batch"
printf '%-50s %10s\n' "  the same, its time_total" "$curl_batch_total"
printf '%-50s %10s\n' "Python http.client, new connection each" "$python_us"
printf '%-50s %10s\n' "WebRequest (http_bench, median of 5)" "$webrequest_us"
