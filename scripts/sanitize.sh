#!/usr/bin/env bash
# Sanitizer build and test run: scripts/sanitize.sh address|thread [ctest args...]
# address: ASan+UBSan in build-asan/; thread: TSan in build-tsan/. BV_JOBS sets the build and
# test parallelism (default: the core count). The run stops at the first failing test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}; shift || true
case "$kind" in
  address) build="$here/build-asan" ;;
  thread) build="$here/build-tsan" ;;
  *) echo "usage: sanitize.sh address|thread [ctest args...]" >&2; exit 2 ;;
esac
jobs=${BV_JOBS:-$(nproc)}
supp="$here/scripts/suppressions"  # system libraries only
# Set before the build: the content compiler and the asset dumper run under the sanitizer while
# the content is built, so their reports (and the suppressions) count there as well.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1 halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
# Compiled through ccache where it is there (set on the first configure only, so a build folder
# made without it is not rebuilt whole).
launcher=()
if command -v ccache >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
"$here/scripts/setup.sh" "$build" -DBV_SANITIZE="$kind" -DBV_BENCH=OFF ${launcher[@]+"${launcher[@]}"}
cd "$build"
ctest --output-on-failure --stop-on-failure -j"$jobs" --timeout 600 "$@"
