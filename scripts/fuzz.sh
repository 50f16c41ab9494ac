#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them:
#   scripts/fuzz.sh <Target> [seconds]   one target (default 60 s)
#   scripts/fuzz.sh all [seconds]        every target in turn (default 10 s each), stopping at
#                                        the first that reports
# BV_JOBS sets the build parallelism (default: the core count).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh <Target>|all [seconds]}
seconds=${2:-$([ "$target" = all ] && echo 10 || echo 60)}
supp="$here/scripts/suppressions"  # system libraries only
# Any undefined behaviour or memory fault ends the run and leaves crash-<hash> in the current
# folder. Set before the build: the content compiler runs under the sanitizers there too.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export CMAKE_BUILD_PARALLEL_LEVEL="${BV_JOBS:-$(nproc)}"
# Set up once; later runs only rebuild what changed.
if [ -f "$here/build-fuzz/build.ninja" ]; then
  cmake --build "$here/build-fuzz"
else
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ "$here/scripts/setup.sh" "$here/build-fuzz" -DBV_FUZZ=ON -DBV_TESTS=OFF -DBV_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ${launcher[@]+"${launcher[@]}"}
fi

run() {
  local name=$1 corpus="$here/build-fuzz/corpus-$1" seeds="$here/fuzz/seeds/$1"
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  "$here/build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 "$corpus"
}

if [ "$target" != all ]; then
  run "$target"
  exit
fi
log="$here/build-fuzz/fuzz-all.log"
: >"$log"
for src in "$here"/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  start=$(date +%s)
  if run "$name" >>"$log" 2>&1; then
    echo "fuzz: $name clean for ${seconds}s ($(( $(date +%s) - start ))s)"
  else
    tail -60 "$log"
    echo "fuzz: $name reported a fault (whole output in $log)" >&2
    exit 1
  fi
done
echo "fuzz: every target clean"
