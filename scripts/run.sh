#!/usr/bin/env bash
# Installs what is missing, builds and starts ZDMAIN.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)"
exec "$BUILD_DIR/src/MDIMainMenu/zdmain" "$@"
