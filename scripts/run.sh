#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and launches it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target tovalen
exec ./build/default/src/app/tovalen
