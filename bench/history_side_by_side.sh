#!/usr/bin/env bash
# One keyword's history on the generated year of the real-time board, as whole processes: history_query (what
# `--history KEYWORD` does: open the file read-only, check it, query, print TSV) beside the sqlite3 shell
# running the same SQL text on the same file. Both print the same rows; the shell prints raw numbers.
#
#     bench/history_side_by_side.sh [build-dir] [year-file]
#   defaults: build/bench and build/bench/history-year.sqlite3 (history_bench makes it on its first run)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
year=${2:-$build/history-year.sqlite3}
query="$build/bench/history_query"
runs=${RUNS:-200}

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

json=$(mktemp)
trap 'rm -f "$json"' EXIT
for name in typical longest; do
    keyword=${!name}
    ours=$("$query" "$year" "$keyword" | wc -l)
    shell=$(sqlite3 -readonly "$year" ".param set :keyword '$keyword'" "$sql" | wc -l)
    [[ "$ours" == "$shell" ]] || { echo "row counts differ: $ours vs $shell" >&2; exit 1; }
    hyperfine -N --style none --warmup 20 --runs "$runs" --export-json "$json" \
        -n history_query "$query $year $keyword" \
        -n sqlite3 "sqlite3 -readonly $year \".param set :keyword '$keyword'\" \"$sql\"" >/dev/null
    python3 - "$json" "$name" "$ours" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
ours, shell = r["history_query"], r["sqlite3"]
print(f"{sys.argv[2]} keyword, {sys.argv[3]} rows ({len(ours['times'])} runs each):")
for name, x in (("history_query", ours), ("sqlite3 shell", shell)):
    print(f"  {name:14} mean {1e3 * x['mean']:6.2f} ms  sd {1e3 * x['stddev']:5.2f}  median {1e3 * x['median']:6.2f}"
          f"  min {1e3 * x['min']:6.2f}")
print(f"  ratio (history_query / sqlite3): mean {ours['mean'] / shell['mean']:.2f}, median {ours['median'] / shell['median']:.2f}")
PY
done
