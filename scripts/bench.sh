#!/usr/bin/env bash
# Release build of the benchmark programs, then runs them: scripts/bench.sh [name-filter]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DBV_TESTS=OFF
filter=${1:-}
for b in "$here"/build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
