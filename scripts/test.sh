#!/usr/bin/env bash
# Sets up, builds and runs every test (unit, integration and scenario).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
