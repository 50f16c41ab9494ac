#!/usr/bin/env bash
# Sets up, builds and plays the game: a window where a display exists; else the first levels
# played headless against the dev server (log-in, battles, results and the server's replies
# printed), then frames drawn offscreen and saved as PNG files (their paths printed). The dev game server runs on
# loopback for as long as the game does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
started=0
if ! "$here/scripts/devserver.sh" status >/dev/null 2>&1; then
  "$here/scripts/devserver.sh" start
  started=1
fi
stop_server() { [ "$started" = 1 ] && "$here/scripts/devserver.sh" stop >/dev/null 2>&1 || true; }
trap stop_server EXIT
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: the first levels played headless against the dev server, then the demo screen
  # drawn offscreen into PNG snapshots.
  "$here/build/app/brennvale" --autoplay 3
  exec "$here/build/app/brennvale"
fi
"$here/build/app/brennvale" "$@"
