#!/usr/bin/env bash
# Installs what is missing, builds the two programs (zdmain and quendrel, nothing else)
# for release in a build folder of their own, and starts ZDMAIN. JOBS=n limits the build's
# parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-run}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Only the programs: the tests and benchmarks are built by scripts/test.sh and
# scripts/bench.sh in their own folders.
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target zdmain quendrel
exec "$BUILD_DIR/src/MDIMainMenu/zdmain" "$@"
