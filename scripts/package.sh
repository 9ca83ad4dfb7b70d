#!/usr/bin/env bash
# Builds the program's Debian package on Debian 12: installs the run set of packages, builds the program
# alone (the app preset) and has CPack write build/app/tovalen_<version>_amd64.deb.
# Usage: scripts/package.sh [extra cmake configure arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh run
cmake --preset app "$@"
cmake --build --preset app
rm -f build/app/tovalen_*.deb
(cd build/app && cpack -G DEB)
