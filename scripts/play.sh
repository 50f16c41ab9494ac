#!/usr/bin/env bash
# Sets up, builds and plays the game against the dev game server (on loopback for as long as the
# game runs). Where a display exists: a window that starts at the splash (log-in, preload), then
# the world map, where a click on a flag starts that level's battle. Without one: three levels
# played headless through the same screens (every step and the server's replies printed), then
# the splash and the world map drawn offscreen into PNG files (their paths printed).
# Usage: scripts/play.sh [--port N] [brennvale command and options...]; the dev server listens
# on N (default 8377, or a free port when another checkout's server has it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
port_args=()
if [ "${1:-}" = "--port" ]; then
  port_args=(--port "${2:?--port needs a number}")
  shift 2
fi
"$here/scripts/setup.sh" "$here/build"
started=0
if ! "$here/scripts/devserver.sh" status >/dev/null 2>&1; then
  started=1
fi
# Started here (or already running): its port is this checkout's, whatever another one uses.
listening=$("$here/scripts/devserver.sh" start "${port_args[@]}")
echo "$listening"
export BRENNVALE_SERVER="http://127.0.0.1:${listening#listening }"
stop_server() { [ "$started" = 1 ] && "$here/scripts/devserver.sh" stop >/dev/null 2>&1 || true; }
trap stop_server EXIT
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: three levels played headless from the current flag on, then the splash and
  # the world map drawn offscreen into PNG snapshots.
  "$here/build/app/brennvale" autoplay 3
  "$here/build/app/brennvale" play --fast --frames 720 --every 120
  exit 0
fi
"$here/build/app/brennvale" "$@"
