#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (the test set of packages), builds everything and runs every test: the
# whole suite in the default build, again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, each fuzz target for a short while, and the Debian package built, installed, checked and
# removed. Name suites to run only those: scripts/test.sh default
# Suites: default asan tsan fuzz package. FUZZ_SECONDS sets the time per fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then suites=(default asan tsan fuzz package); fi

./scripts/install-deps.sh test
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

for suite in "${suites[@]}"; do
    echo "== $suite =="
    start=$SECONDS
    case "$suite" in
        default | asan | tsan)
            if [ "$suite" = default ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
                # Every C++ file follows .clang-format; a diff fails the run.
                git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
            fi
            cmake --preset "$suite" -DTOVALEN_WERROR="$werror"
            cmake --build --preset "$suite"
            if [ "$suite" = default ]; then
                # clang-tidy over all of src/ in CI; locally over what changed since the last commit.
                if [ "${CI:-}" = "true" ]; then ./scripts/tidy.sh; else ./scripts/tidy.sh --changed; fi
            fi
            ctest --preset "$suite"
            ;;
        fuzz)
            ./scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
            ;;
        package)
            ./scripts/check-package.sh -DTOVALEN_WERROR="$werror"
            ;;
        *)
            echo "unknown suite: $suite (default, asan, tsan, fuzz or package)" >&2
            exit 2
            ;;
    esac
    echo "== $suite: passed in $((SECONDS - start)) s =="
done
# Reached only when every suite passed (a failing one ends the script).
echo "suites: ${#suites[@]} passed, 0 failed"
