#!/usr/bin/env bash
# One keyword's history on the generated year of the real-time board, as whole processes: the shipped
# program's `tovalen --history KEYWORD` (start, open the file read-only, check it, query, print TSV with local
# times and board names) beside the sqlite3 shell running the same SQL text on the same file. Both print the
# same rows; the shell prints raw numbers. history_query, the same work in a program of its own without the
# rest of tovalen (no libcurl, PCRE2 or iconv to load), runs beside them to show what tovalen's own start-up
# costs. hyperfine -N times ROUNDS rounds (40) of RUNS runs (5) of each, so that a change in the load of the
# shared machine falls on all alike.
#
#     bench/history/history_side_by_side.sh [build-dir] [year-file]
#   defaults: build/bench and build/bench/history-year.sqlite3 (history_bench makes it on its first run)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/bench}
year=$(realpath "${2:-$build/history-year.sqlite3}")
program="$build/bin/tovalen"
# A build from before the command line moved to bin/ (for a before-and-after comparison).
[[ -x "$program" || ! -x "$build/src/app/tovalen" ]] || program="$build/src/app/tovalen"
query="$build/bench/history/history_query"
[[ -x "$query" || ! -x "$build/bench/history_query" ]] || query="$build/bench/history_query"
rounds=${ROUNDS:-40}
runs=${RUNS:-5}

for tool in hyperfine sqlite3 python3; do
    command -v "$tool" >/dev/null || { echo "history_side_by_side.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x "$program" ]] || { echo "no $program (cmake --build --preset bench)" >&2; exit 1; }
[[ -x "$query" ]] || { echo "no $query (cmake --build --preset bench)" >&2; exit 1; }
[[ -f "$year" ]] || { echo "no year file at $year (run $build/bench/history/history_bench $year first)" >&2; exit 1; }

# tovalen reads the history at $XDG_DATA_HOME/tovalen/history.sqlite3: a link there to the year file. The
# environment is hyperfine's, so every command runs with it; TZ fixes the zone the times are printed in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tovalen"
ln -s "$year" "$work/tovalen/history.sqlite3"
export XDG_DATA_HOME="$work" TZ=CST-8

# The keyword held by the median number of snapshots, and the one held longest.
by_count="SELECT k.text FROM keywords AS k
          JOIN (SELECT keyword_id, count(*) AS n FROM entries GROUP BY keyword_id) AS c ON c.keyword_id = k.id"
typical=$(sqlite3 -readonly "$year" "$by_count ORDER BY c.n, k.id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM keywords)")
longest=$(sqlite3 -readonly "$year" "$by_count ORDER BY c.n DESC, k.id LIMIT 1")
sql=$("$query" --sql | tr '\n' ' ')
awk -v file="$year" -v bytes="$(stat -c %s "$year")" 'BEGIN { printf "year file: %s, %.1f MB\n", file, bytes / 1e6 }'
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

for name in typical longest; do
    keyword=${!name}
    ours=$("$program" --history "$keyword" | wc -l)
    stand_in=$("$query" "$year" "$keyword" | wc -l)
    shell=$(sqlite3 -readonly "$year" ".param set :keyword '$keyword'" "$sql" | wc -l)
    [[ "$ours" == "$shell" && "$stand_in" == "$shell" ]] ||
        { echo "row counts differ: tovalen $ours, history_query $stand_in, sqlite3 $shell" >&2; exit 1; }
    # tovalen and history_query print the same bytes.
    cmp <("$program" --history "$keyword") <("$query" "$year" "$keyword") ||
        { echo "tovalen --history and history_query print different rows" >&2; exit 1; }
    for round in $(seq "$rounds"); do
        hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/$name-$round.json" \
            -n tovalen "$program --history $keyword" \
            -n sqlite3 "sqlite3 -readonly $year \".param set :keyword '$keyword'\" \"$sql\"" \
            -n history_query "$query $year $keyword" >/dev/null 2>&1
    done
    python3 - "$name" "$ours" "$work"/"$name"-*.json <<'PY'
import json, statistics, sys
name, rows, files = sys.argv[1], sys.argv[2], sys.argv[3:]
commands = (("tovalen", "tovalen --history"), ("sqlite3", "sqlite3 shell"), ("history_query", "history_query"))
times = {command: [] for command, _ in commands}
cpu = {command: [] for command, _ in commands}
ratios = []
for path in files:
    r = {x["command"]: x for x in json.load(open(path))["results"]}
    for command in times:
        times[command] += r[command]["times"]
        cpu[command].append(r[command]["user"] + r[command]["system"])
    ratios.append(statistics.median(r["tovalen"]["times"]) / statistics.median(r["sqlite3"]["times"]))
print(f"{name} keyword, {rows} rows ({len(files)} rounds, {len(times['sqlite3'])} runs each):")
for command, label in commands:
    t = times[command]
    print(f"  {label:17} median {1e3 * statistics.median(t):6.2f} ms  mean {1e3 * statistics.mean(t):6.2f}"
          f"  min {1e3 * min(t):6.2f}  user+sys (mean of rounds) {1e3 * statistics.mean(cpu[command]):5.2f}")
quartiles = statistics.quantiles(ratios, n=4)
print(f"  tovalen / sqlite3: {statistics.median(times['tovalen']) / statistics.median(times['sqlite3']):.2f}"
      f" (medians over all runs); per round median {statistics.median(ratios):.2f},"
      f" quartiles {quartiles[0]:.2f} to {quartiles[2]:.2f}")
PY
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
