#!/usr/bin/env bash
# Builds the headless runner a second time with the machine's own instruction set (-O3
# -march=native, fused multiply-add where the processor has it) and checks that every demo
# level's battle gives the same hash as the normal build: a battle must not depend on how the
# compiler was told to round floats. Usage: check-native-hash.sh SOURCE_DIR RUNNER [WORK_DIR]
set -euo pipefail
src=$1
runner=$2
work=${3:-$(dirname "$(dirname "$runner")")/native-flags}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$work/build.ninja" ]; then
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-O3 -march=native" \
    -DBV_TESTS=OFF -DBV_BENCH=OFF "${launcher[@]}" >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
fi
cmake --build "$work" --target brennvale -j4 >>"$work.log" 2>&1 || { tail -40 "$work.log"; exit 1; }
status=0
for level in 1 2 3 4 5 6 7 8 9; do
  a=$("$runner" battle --level "$level" 2>/dev/null | grep '^hash:' || true)
  b=$("$work/app/brennvale" battle --level "$level" 2>/dev/null | grep '^hash:' || true)
  if [ -z "$a" ] || [ "$a" != "$b" ]; then
    echo "level $level: normal build '$a', native build '$b'"
    status=1
  else
    echo "level $level $a"
  fi
done
exit $status
