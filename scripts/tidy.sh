#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy (every warning an error) over the C++ files of src/. Needs the
# default preset configured and built: its compile_commands.json and Qt's generated moc files.
#
#     scripts/tidy.sh            every file of src/ (CI)
#     scripts/tidy.sh --changed  only the files of src/ that differ from HEAD; all of them when a header did
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: configure and build the default preset first" >&2
    exit 2
fi

targets=("$PWD/src/")
if [ "${1:-}" = --changed ]; then
    mapfile -t changed < <({
        git diff --name-only HEAD -- src
        git ls-files --others --exclude-standard -- src
    } | grep -E '\.(cpp|h)$' | sort -u)
    if [ ${#changed[@]} -eq 0 ]; then
        echo "tidy: no changed file in src/"
        exit 0
    fi
    if ! printf '%s\n' "${changed[@]}" | grep -q '\.h$'; then
        targets=()
        for file in "${changed[@]}"; do
            [ -f "$file" ] && targets+=("$PWD/$file")
        done
        [ ${#targets[@]} -gt 0 ] || exit 0
    fi
fi

echo "tidy: ${targets[*]}"
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${targets[@]}"
