#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh <Target> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh <Target> [seconds]}
seconds=${2:-60}
# Set up once; later runs only rebuild what changed.
if [ -f "$here/build-fuzz/build.ninja" ]; then
  cmake --build "$here/build-fuzz" -j"$(nproc)"
else
  CC=clang CXX=clang++ "$here/scripts/setup.sh" "$here/build-fuzz" -DBV_FUZZ=ON -DBV_TESTS=OFF -DBV_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
corpus="$here/build-fuzz/corpus-$target"
mkdir -p "$corpus"
seeds="$here/fuzz/seeds/$target"
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
# Any undefined behaviour or memory fault ends the run and leaves crash-<hash> in the current folder.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"$here/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 "$corpus"
