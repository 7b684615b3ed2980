#!/usr/bin/env bash
# Installs what the benchmarks need (the MP3 encoder they make test files with, the MP3
# decoder the mix benchmark compares with), builds them for release in their own build
# folder and runs each program under bench/ in turn, printing its figures. Each program
# runs with its own short default. A program that fails (or is killed) does not stop the
# others: each one's exit status and time are listed at the end, and the script exits
# non-zero when any failed. JOBS=n limits the build to n parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
targets=()
for src in bench/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# The benchmarks' files go to a data root of their own, never the station's.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

failed=()
summary=()
for t in "${targets[@]}"; do
  echo "== $t"
  start=$(date +%s)
  status=0
  "$BUILD_DIR/bench/$t" || status=$?
  seconds=$(($(date +%s) - start))
  summary+=("$(printf '%-22s exit %3d  %5d s' "$t" "$status" "$seconds")")
  if [ "$status" -ne 0 ]; then
    echo "== $t FAILED (exit status $status)"
    failed+=("$t")
  fi
done
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed: ${failed[*]}"
  exit 1
fi
echo "== every benchmark ran to its end"
