#!/usr/bin/env bash
# Installs what the benchmarks need (the MP3 encoder they make test files with, the MP3
# decoder the mix benchmark compares with), builds them for release in their own build
# folder and runs each program under bench/ in turn, printing its figures. Each program
# runs with its own short default.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
targets=()
for src in bench/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# The benchmarks' files go to a data root of their own, never the station's.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

for t in "${targets[@]}"; do
  echo "== $t"
  "$BUILD_DIR/bench/$t"
done
