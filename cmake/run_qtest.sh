#!/usr/bin/env bash
# Runs a QtTest program with its arguments for CTest and ends with exit code 77 when a test function was
# skipped and none failed: QtTest ends such a run with 0, which CTest would show as passed, while CTest shows
# exit code 77 (SKIP_RETURN_CODE) as skipped. Any other ending is passed on unchanged; the output streams
# through as it comes.
set -uo pipefail
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -Eq '^Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped' "$log"; then
    exit 77
fi
exit "$status"
