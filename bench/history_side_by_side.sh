#!/usr/bin/env bash
# One keyword's history on the generated year of the real-time board, as whole processes: history_query (what
# `--history KEYWORD` does: open the file read-only, check it, query, print TSV) beside the sqlite3 shell
# running the same SQL text on the same file. Both print the same rows; the shell prints raw numbers.
# hyperfine -N times ROUNDS rounds (40) of RUNS runs (5) of each, so that a change in the load of the shared
# machine falls on both alike.
#
#     bench/history_side_by_side.sh [build-dir] [year-file]
#   defaults: build/bench and build/bench/history-year.sqlite3 (history_bench makes it on its first run)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
year=${2:-$build/history-year.sqlite3}
query="$build/bench/history_query"
rounds=${ROUNDS:-40}
runs=${RUNS:-5}

for tool in hyperfine sqlite3 python3; do
    command -v "$tool" >/dev/null || { echo "history_side_by_side.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x "$query" ]] || { echo "no $query (cmake --build --preset bench)" >&2; exit 1; }
[[ -f "$year" ]] || { echo "no year file at $year (run $build/bench/history_bench $year first)" >&2; exit 1; }

# The keyword held by the median number of snapshots, and the one held longest.
by_count="SELECT k.text FROM keywords AS k
          JOIN (SELECT keyword_id, count(*) AS n FROM entries GROUP BY keyword_id) AS c ON c.keyword_id = k.id"
typical=$(sqlite3 -readonly "$year" "$by_count ORDER BY c.n, k.id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM keywords)")
longest=$(sqlite3 -readonly "$year" "$by_count ORDER BY c.n DESC, k.id LIMIT 1")
sql=$("$query" --sql | tr '\n' ' ')
awk -v file="$year" -v bytes="$(stat -c %s "$year")" 'BEGIN { printf "year file: %s, %.1f MB\n", file, bytes / 1e6 }'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in typical longest; do
    keyword=${!name}
    ours=$("$query" "$year" "$keyword" | wc -l)
    shell=$(sqlite3 -readonly "$year" ".param set :keyword '$keyword'" "$sql" | wc -l)
    [[ "$ours" == "$shell" ]] || { echo "row counts differ: $ours vs $shell" >&2; exit 1; }
    for round in $(seq "$rounds"); do
        hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/$name-$round.json" \
            -n history_query "$query $year $keyword" \
            -n sqlite3 "sqlite3 -readonly $year \".param set :keyword '$keyword'\" \"$sql\"" >/dev/null 2>&1
    done
    python3 - "$name" "$ours" "$work"/"$name"-*.json <<'PY'
import json, statistics, sys
name, rows, files = sys.argv[1], sys.argv[2], sys.argv[3:]
times = {"history_query": [], "sqlite3": []}
ratios = []
for path in files:
    r = {x["command"]: x["times"] for x in json.load(open(path))["results"]}
    for command in times:
        times[command] += r[command]
    ratios.append(statistics.median(r["history_query"]) / statistics.median(r["sqlite3"]))
print(f"{name} keyword, {rows} rows ({len(files)} rounds, {len(times['sqlite3'])} runs each):")
for command, label in (("history_query", "history_query"), ("sqlite3", "sqlite3 shell")):
    t = times[command]
    print(f"  {label:14} median {1e3 * statistics.median(t):6.2f} ms  mean {1e3 * statistics.mean(t):6.2f}"
          f"  min {1e3 * min(t):6.2f}")
quartiles = statistics.quantiles(ratios, n=4)
print(f"  history_query / sqlite3: {statistics.median(times['history_query']) / statistics.median(times['sqlite3']):.2f}"
      f" (medians over all runs); per round median {statistics.median(ratios):.2f},"
      f" quartiles {quartiles[0]:.2f} to {quartiles[2]:.2f}")
PY
done
