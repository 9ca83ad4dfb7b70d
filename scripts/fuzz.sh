#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target for a while on a scratch copy of its seed corpus (the
# committed corpus never grows). Prints per target the executions and whether it crashed; exits non-zero
# when one did. Crash inputs and logs are kept in build/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target ...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_text_rules fuzz_response_headers fuzz_decode_page_charset fuzz_code_page fuzz_regex fuzz_scrapers
             fuzz_today_board)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
findings="build/fuzz/findings"
status=0

printf '%-26s %12s %9s  %s\n' target executions coverage result
for target in "${targets[@]}"; do
    corpus="$scratch/$target/corpus"
    artifacts="$scratch/$target/artifacts"
    log="$scratch/$target/log"
    mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/

    rc=0
    "build/fuzz/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1 || rc=$?

    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    if [ -z "$executions" ]; then
        # A crash ends the run before the final statistics; the last status line has the count.
        executions="$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#' || true)"
    fi
    coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)"
    if [ "$rc" -eq 0 ] && [ -z "$(ls -A "$artifacts")" ]; then
        result="ok"
    else
        status=1
        rm -rf "${findings:?}/$target"
        mkdir -p "$findings/$target"
        cp "$log" "$findings/$target/log"
        cp -r "$artifacts"/. "$findings/$target"/ 2>/dev/null || true
        result="CRASHED (exit $rc): see $findings/$target/"
    fi
    printf '%-26s %12s %9s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" "$result"
    if [ "$result" != "ok" ]; then
        grep -E 'invariant failed|ERROR: |SUMMARY: ' "$log" | head -n 5 | sed 's/^/    /' || true
    fi
done
exit "$status"
