#!/usr/bin/env bash
# Hunts for tests that fail only now and then: every test of every test program, built
# with the address and undefined-behaviour sanitizers as in CI, run by ctest (each test a
# process of its own) in two rounds, each test repeated until it fails, at most REPEAT
# times (default 5):
#   wide    twice as many tests at once as the machine has cores, in random order;
#   pinned  every test held to two cores (taskset), four at once: a small CI machine.
# A test that hangs fails at its timeout (300 s, as in CI). Not part of CI: a round of the
# whole suite takes a long while. A flake found is mended at its cause (a test that waits
# for a thread that cannot come, a race), never by a longer timeout or a retry.
#
#   scripts/flake-hunt.sh                       # every test, both rounds
#   REPEAT=50 scripts/flake-hunt.sh 'FsIo\.'    # ctest -R: only the tests whose names match
#   ROUNDS=pinned scripts/flake-hunt.sh
#
# Prints, for each round, the tests run, the repeats, the cores, the load average before
# and after, the time taken and the tests that failed (their output is in the round's log
# under $BUILD_DIR/flake-hunt/); exits non-zero when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."

REPEAT=${REPEAT:-5}
ROUNDS=${ROUNDS:-wide pinned}
FILTER=${1:-}
BUILD_DIR=${BUILD_DIR:-build-flake}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEDRA_WERROR=ON -DZEDRA_SANITIZE=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

source scripts/test-env.sh
ROOT=$PWD
LOGS=$ROOT/$BUILD_DIR/flake-hunt
mkdir -p "$LOGS"

load() { cut -d' ' -f1-3 /proc/loadavg; }

failed=0
for round in $ROUNDS; do
  case $round in
    wide) cores=$(nproc); pin=(); jobs=$((2 * cores)) ;;
    pinned) cores=2; pin=(taskset -c 0,1); jobs=4 ;;
    *) echo "flake-hunt: unknown round '$round' (wide, pinned)" >&2; exit 2 ;;
  esac
  log=$LOGS/$round.log
  args=(--output-on-failure --timeout 300 -j"$jobs" --repeat until-fail:"$REPEAT" --schedule-random)
  [ -n "$FILTER" ] && args+=(-R "$FILTER")
  tests=$(cd "$BUILD_DIR" && ctest -N ${FILTER:+-R "$FILTER"} | sed -n 's/^Total Tests: //p')
  before=$(load)
  start=$(date +%s)
  status=0
  # The printing tests print to a private print queue that lives only while ctest runs.
  (cd "$BUILD_DIR" && "${pin[@]}" "$ROOT/scripts/print-queue.sh" run -- ctest "${args[@]}") >"$log" 2>&1 || status=$?
  echo "round $round: $tests tests, each up to $REPEAT times until it fails, $jobs at once on $cores cores;" \
    "load $before before, $(load) after; $(( $(date +%s) - start )) s"
  if [ "$status" -ne 0 ]; then
    failed=1
    sed -n '/The following tests FAILED/,$p' "$log"
    echo "(output in $log)"
  fi
done
exit "$failed"
