#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine with what building and running the program needs (the run set), builds
# the program alone (the app preset) and launches it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh run
cmake --preset app
cmake --build --preset app
exec ./build/app/bin/tovalen "$@"
