#!/usr/bin/env bash
# Both scrapers beside V8 and Python's re doing the same work on the real pages, in alternating rounds:
# scrape_bench, then scrape_patterns.js, then scrape_patterns.py, ROUNDS times (default 3). Each figure is a
# median within one run (scrape_bench: of 5 repetitions; the peers: of their batches); the table shows the
# best of those medians over the rounds, so a round that another job on the machine slowed down does not
# decide it. Wall times; the peers' CPU times are in the JSON files kept under $OUT (default a temp folder).
#
#     bench/scrape_side_by_side.sh [path/to/scrape_bench]     (default build/bench/bench/scrape_bench)
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build/bench/bench/scrape_bench}"
rounds="${ROUNDS:-3}"
[ -x "$bench" ] || { echo "no benchmark binary at $bench" >&2; exit 1; }
command -v node > /dev/null || { echo "node is not installed" >&2; exit 1; }
out="${OUT:-$(mktemp -d)}"
mkdir -p "$out"

pages='buzz-b1-realtime|buzz-b26-films-utf8-crlf|top-home|category-c1-films-utf8-crlf'
for ((round = 1; round <= rounds; round++)); do
    "$bench" --benchmark_filter="^(ScrapeBoth|FourPatterns)/($pages)" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=json > "$out/cpp-$round.json" 2> /dev/null
    node bench/scrape_patterns.js --json "${@:2}" > "$out/v8-$round.json"
    python3 bench/scrape_patterns.py --json "${@:2}" > "$out/python-$round.json"
done

python3 - "$out" "$rounds" <<'EOF_PY'
import json, os, sys

out, rounds = sys.argv[1], int(sys.argv[2])
best = {}  # (who, page, measure) -> best median wall microseconds over the rounds


def keep(key, value):
    best[key] = min(best.get(key, float("inf")), value)


rows_of = {}
for r in range(1, rounds + 1):
    cpp = json.load(open(os.path.join(out, f"cpp-{r}.json")))
    for b in cpp["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        measure = parts[0] if parts[0] == "FourPatterns" else f"ScrapeBoth {parts[2]}"
        keep(("ours", parts[1], measure), b["real_time"])
    for who in ("v8", "python"):
        for res in json.load(open(os.path.join(out, f"{who}-{r}.json")))["results"]:
            keep((who, res["page"], res["measure"]), res["wall_us"])
            rows_of[res["page"]] = res["rows"]

pages = [p for p in ("buzz-b1-realtime.html", "buzz-b26-films-utf8-crlf.html", "top-home.html",
                     "category-c1-films-utf8-crlf.html") if ("v8", p, "decide") in best]
names = {"buzz-b1-realtime.html": "real-time board", "buzz-b26-films-utf8-crlf.html": "film board",
         "top-home.html": "home page", "category-c1-films-utf8-crlf.html": "category page"}
print(f"best of {rounds} alternating rounds, each figure a median wall time in microseconds per page")
print()
print("Both scrapers, as the program runs them, beside the peers running the same decisions:")
head = ("page", "rows", "new thread", "warm", "V8", "Python", "new thr ÷ V8", "warm ÷ V8", "new thr ÷ Py")
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for p in pages:
    new, warm = best[("ours", p, "ScrapeBoth new_thread")], best[("ours", p, "ScrapeBoth warm")]
    v8, py = best[("v8", p, "decide")], best[("python", p, "decide")]
    print(f"| {names[p]} | {rows_of[p]} | {new:.1f} | {warm:.1f} | {v8:.1f} | {py:.1f} | **{new / v8:.2f}** |"
          f" {warm / v8:.2f} | {new / py:.3f} |")
print()
print("The engine alone: all four patterns over the whole page, every match and group:")
head = ("page", "RegexObject", "V8", "Python", "÷ V8", "÷ Python")
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for p in pages:
    ours, v8, py = best[("ours", p, "FourPatterns")], best[("v8", p, "four")], best[("python", p, "four")]
    print(f"| {names[p]} | {ours:.1f} | {v8:.1f} | {py:.1f} | {ours / v8:.2f} | {ours / py:.3f} |")
EOF_PY
