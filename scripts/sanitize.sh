#!/usr/bin/env bash
# Sanitizer build and test run: scripts/sanitize.sh address|thread [ctest args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}; shift || true
"$here/scripts/setup.sh" "$here/build-$( [ "$kind" = thread ] && echo tsan || echo asan )" -DBV_SANITIZE="$kind" -DBV_BENCH=OFF
cd "$here/build-$( [ "$kind" = thread ] && echo tsan || echo asan )"
supp="$here/scripts/suppressions"  # system libraries only
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
