#!/usr/bin/env bash
# Both scrapers beside V8 and Python's re doing the same work on the real pages, in alternating rounds:
# scrape_bench, then scrape_patterns.js, then scrape_patterns.py, ROUNDS times (default 3). Each figure is a
# median within one run (scrape_bench: of 5 repetitions; the peers: of their batches); the tables show the
# best of those medians over the rounds, so a round that another job on the machine slowed down does not
# decide it. CPU time first, as it stays put on a busy shared machine while wall time does not; then wall
# time. The raw JSON of every run stays under $OUT (default a temp folder).
#
#     bench/scrape/scrape_side_by_side.sh [path/to/scrape_bench]     (default build/bench/bench/scrape/scrape_bench)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here/../.."
bench="${1:-build/bench/bench/scrape/scrape_bench}"
rounds="${ROUNDS:-3}"
[ -x "$bench" ] || { echo "no benchmark binary at $bench" >&2; exit 1; }
command -v node > /dev/null || { echo "node is not installed" >&2; exit 1; }
out="${OUT:-$(mktemp -d)}"
mkdir -p "$out"

echo "raw results: $out"
pages='buzz-b1-realtime|buzz-b26-films-utf8-crlf|top-home|category-c1-films-utf8-crlf'
for ((round = 1; round <= rounds; round++)); do
    "$bench" --benchmark_filter="^(ScrapeBoth|FourPatterns)/($pages)" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=json > "$out/cpp-$round.json" 2> /dev/null
    node "$here/scrape_patterns.js" --json "${@:2}" > "$out/v8-$round.json"
    python3 "$here/scrape_patterns.py" --json "${@:2}" > "$out/python-$round.json"
done

python3 - "$out" "$rounds" <<'EOF_PY'
import json, os, sys

out, rounds = sys.argv[1], int(sys.argv[2])
best = {}  # (clock, who, page, measure) -> the best median over the rounds, microseconds per page


def keep(key, value):
    best[key] = min(best.get(key, float("inf")), value)


rows_of = {}
for r in range(1, rounds + 1):
    for b in json.load(open(os.path.join(out, f"cpp-{r}.json")))["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        if parts[0] == "FourPatterns":
            measure = "FourPatterns" if len(parts) == 2 else "FourPatterns " + parts[2]
        else:
            measure = parts[2]
        keep(("wall", "ours", parts[1], measure), b["real_time"])
        # On a thread of its own the scrape's CPU time is the worker thread's (the timing thread only waits).
        keep(("cpu", "ours", parts[1], measure), b["thread_cpu_us"] if measure == "new_thread" else b["cpu_time"])
    for who in ("v8", "python"):
        for res in json.load(open(os.path.join(out, f"{who}-{r}.json")))["results"]:
            keep(("wall", who, res["page"], res["measure"]), res["wall_us"])
            keep(("cpu", who, res["page"], res["measure"]), res["cpu_us"])
            rows_of[res["page"]] = res["rows"]

names = {"buzz-b1-realtime.html": "real-time board", "buzz-b26-films-utf8-crlf.html": "film board",
         "top-home.html": "home page", "category-c1-films-utf8-crlf.html": "category page"}
pages = [p for p in names if ("wall", "v8", p, "decide") in best and ("wall", "ours", p, "warm") in best]


def table(head, lines):
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for line in lines:
        print("| " + " | ".join(line) + " |")
    print()


print(f"Best of {rounds} alternating rounds; each figure is a median in microseconds per page.")
print("CPU: the scraping thread's CPU time (ours), the process's (V8, Python). Wall: elapsed time.")
print()
nan = float("nan")
for clock in ("cpu", "wall"):
    # A measure the benchmark does not have (an older build) shows as nan.
    f = lambda who, page, measure: best.get((clock, who, page, measure), nan)
    print(f"Both scrapers as the program runs them beside the peers deciding alike ({clock}):")
    table(("page", "rows", "new thread", "warm", "V8", "Python", "new thread ÷ V8", "warm ÷ V8", "new thread ÷ Python"),
          [(names[p], str(rows_of[p]), f"{f('ours', p, 'new_thread'):.1f}", f"{f('ours', p, 'warm'):.1f}",
            f"{f('v8', p, 'decide'):.1f}", f"{f('python', p, 'decide'):.1f}",
            f"**{f('ours', p, 'new_thread') / f('v8', p, 'decide'):.2f}**",
            f"{f('ours', p, 'warm') / f('v8', p, 'decide'):.2f}",
            f"{f('ours', p, 'new_thread') / f('python', p, 'decide'):.3f}") for p in pages])
    print(f"The engine alone, all four patterns over the whole page, every match and group ({clock}):")
    table(("page", "patterns as text", "shared patterns", "V8", "Python", "text ÷ V8", "shared ÷ V8", "shared ÷ Python"),
          [(names[p], f"{f('ours', p, 'FourPatterns'):.1f}", f"{f('ours', p, 'FourPatterns shared'):.1f}",
            f"{f('v8', p, 'four'):.1f}", f"{f('python', p, 'four'):.1f}",
            f"{f('ours', p, 'FourPatterns') / f('v8', p, 'four'):.2f}",
            f"{f('ours', p, 'FourPatterns shared') / f('v8', p, 'four'):.2f}",
            f"{f('ours', p, 'FourPatterns shared') / f('python', p, 'four'):.3f}") for p in pages])
EOF_PY
