#!/usr/bin/env bash
# Sets up, builds and plays the game (headless when there is no display).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/app/brennvale" "$@"
