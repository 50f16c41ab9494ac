#!/usr/bin/env bash
# Writes one PNG of every screen, popup and tutorial step at 1280 x 720 (the looks tests' pictures).
# Usage: scripts/contact-sheet.sh [out.png] [build-dir]   (default: build/contact-sheet.png)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$here/build}
out=${1:-$build/contact-sheet.png}
cmake --build "$build" -j6 --target test_screens contact_sheet content_assets >/dev/null
looks=$(mktemp -d)
trap 'rm -rf "$looks"' EXIT
BV_LOOKS_DIR="$looks" "$build/tests/test_screens" --gtest_filter='PopupLayout*' >/dev/null
"$build/tools/contact_sheet" "$looks" "$out"
