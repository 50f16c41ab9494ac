#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  rapidjson-dev libtinyxml2-dev libssl-dev libcurl4-openssl-dev libpng-dev libjpeg-dev
  libfreetype-dev fonts-dejavu-core zlib1g-dev libboost-dev libsdl2-dev libvorbis-dev librsvg2-dev
  clang libclang-rt-14-dev nodejs sqlite3 openssl xvfb)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The dev game server's packages.
if [ -f "$here/server/package.json" ]; then
  if [ ! -d "$here/server/node_modules" ] || [ "$here/server/package.json" -nt "$here/server/node_modules" ]; then
    echo "setup: installing the dev server's npm packages"
    (cd "$here/server" && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; } && touch node_modules)
  fi
fi

cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
