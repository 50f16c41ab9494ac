#!/usr/bin/env bash
# Starts the dev game server in the background on loopback and prints its port.
# Usage: scripts/devserver.sh [start|stop|status] [--port N] [extra server options...]
#   --port N or BV_SERVER_PORT (default 8377), BV_SERVER_DB (default server/data/brennvale.db),
#   BV_SERVER_RUN (folder for the pid and log files, default server/data).
# "start" prints "listening <port>" once the server accepts connections, or fails after 15 s;
# it is a no-op (printing the port again) when this checkout's server is already running. When
# the port is taken by something else (another checkout's server), a free port is used instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
run=${BV_SERVER_RUN:-$here/server/data}
pidfile=$run/devserver.pid
portfile=$run/devserver.port
logfile=$run/devserver.log
cmd=${1:-start}
shift || true
port=${BV_SERVER_PORT:-8377}
if [ "${1:-}" = "--port" ]; then
  port=${2:?--port needs a number}
  shift 2
fi
case "$port" in ''|*[!0-9]*) echo "devserver: the port must be a number, not '$port'" >&2; exit 2 ;; esac

running() { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

case "$cmd" in
  start)
    mkdir -p "$run"
    if running && [ -f "$portfile" ]; then
      echo "listening $(cat "$portfile")"
      exit 0
    fi
    if [ ! -d "$here/server/node_modules" ]; then
      echo "devserver: server/node_modules is missing; run scripts/setup.sh" >&2
      exit 1
    fi
    rm -f "$portfile"
    # Someone else answers there (another checkout's server): ask for any free port instead of
    # failing, or of talking to a server of other code and another database.
    if [ "$port" != 0 ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "devserver: port $port is taken; a free one is used" >&2
      port=0
    fi
    out=$run/devserver.out
    : > "$out"
    # The desktop build buys with sandbox store receipts: accept them on this dev server.
    nohup node "$here/server/src/main.js" --port "$port" \
      --db "${BV_SERVER_DB:-$here/server/data/brennvale.db}" --sandbox-receipts "$@" > "$out" 2> "$logfile" < /dev/null &
    echo $! > "$pidfile"
    for _ in $(seq 150); do
      if grep -q '^listening ' "$out" 2>/dev/null; then
        port=$(sed -n 's/^listening \([0-9]*\).*/\1/p' "$out" | head -1)
        echo "$port" > "$portfile"
        echo "listening $port"
        exit 0
      fi
      if ! running; then
        echo "devserver: the server exited; see $logfile" >&2
        tail -n 5 "$logfile" >&2 || true
        rm -f "$pidfile"
        exit 1
      fi
      sleep 0.1
    done
    echo "devserver: no answer after 15 s; see $logfile" >&2
    exit 1
    ;;
  stop)
    if running; then
      pid=$(cat "$pidfile")
      kill "$pid"
      for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
    rm -f "$pidfile" "$portfile"
    ;;
  status)
    if running; then echo "running pid $(cat "$pidfile") port $(cat "$portfile" 2>/dev/null)"; else echo "stopped"; exit 1; fi
    ;;
  *)
    echo "usage: $0 [start|stop|status] [server options...]" >&2
    exit 2
    ;;
esac
