#!/usr/bin/env bash
# The item changes of the random player on air in a real window, with and without the fast
# importer beside it, heard in SDL's disk output: WindowStallBench --import-only under
# xvfb-run (an X server of its own, QT_QPA_PLATFORM=xcb, SDL_AUDIODRIVER=disk), overlap 0,
# the player alone for BASELINE seconds, then 100 files brought in by the fast importer with
# its real waits. Each run's file is cut into the player's first BASELINE seconds alone (the
# baseline, before any importer opens) and the part while the fast importer's files come in,
# and the silences of both are scanned (bench/tools/SilenceScan): RUNS runs in turn, so
# baseline and import alternate under the machine's load as it is; the baseline lasts about as long as the import (330 s), so that both
# parts hold about as many item changes. Prints each run's count, median and longest silence
# of both parts. The silences come in steps of the device's buffer (1024 frames, 23 ms) over
# the monitor's 210 ms tick.
# Not part of CI; needs xvfb-run, and builds the benchmark and the scanner in BUILD_DIR (a
# folder configured for release, as scripts/bench.sh makes it).
#
#   scripts/item-change-silence.sh            (RUNS=3 BASELINE=330 BUILD_DIR=build-bench)
#   STACKS=15 scripts/item-change-silence.sh  (also where the window thread was in each
#                                              stall of 15 ms or more, in OUT/run<N>.stalls)
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-3}
BASELINE=${BASELINE:-330}
BUILD_DIR=${BUILD_DIR:-build-bench}
OUT=${OUT:-$(mktemp -d)}
mkdir -p "$OUT"

command -v xvfb-run > /dev/null || { echo "xvfb-run is needed (apt-get install xvfb)"; exit 2; }
cmake --build "$BUILD_DIR" --target WindowStallBench SilenceScan > /dev/null

summary=()
for run in $(seq 1 "$RUNS"); do
  raw="$OUT/run$run.raw"
  log="$OUT/run$run.log"
  rm -f "$raw"
  echo "run $run of $RUNS (load $(cut -d' ' -f1-3 /proc/loadavg)): $log"
  # The benchmark's data root is a folder of its own, removed with it.
  XDG_DATA_HOME=$(mktemp -d)
  env XDG_DATA_HOME="$XDG_DATA_HOME" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
    ${STACKS:+ZEDRA_STALL_STACKS=$STACKS} \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bench/WindowStallBench" --overlap 0 \
    --import-only $((BASELINE * 1000)) > "$log" 2> "$OUT/run$run.stalls" || true
  rm -rf "$XDG_DATA_HOME"
  starts=$(sed -n "s/^(the import starts \([0-9]*\) ms after the first item's start)/\1/p" "$log")
  took=$(sed -n 's/^fast importer: 100 files.*ready in *\([0-9]*\) ms.*/\1/p' "$log")
  if [[ -z $starts || -z $took ]]; then
    echo "  the benchmark did not finish: see $log"
    continue
  fi
  first=$("$BUILD_DIR/bench/SilenceScan" "$raw" | sed -n 's/.*first sound at \([0-9.]*\) s.*/\1/p')
  # The file runs from the device's opening; its first sound is the first item's start. The
  # player is alone for BASELINE seconds and more from there (the importers open later); a
  # second is left out at the import's start.
  base=$("$BUILD_DIR/bench/SilenceScan" "$raw" "$first" "$(echo "$first + $BASELINE" | bc -l)")
  import=$("$BUILD_DIR/bench/SilenceScan" "$raw" "$(echo "$first + $starts / 1000 + 1" | bc -l)" \
    "$(echo "$first + ($starts + $took) / 1000" | bc -l)")
  echo "  baseline: $base"
  echo "  import:   $import"
  summary+=("run $run: baseline $(sed -n 's/.*: \([0-9]*\) silences, median \([0-9]*\) ms, longest \([0-9]*\) ms.*/\1 changes, median \2 ms, longest \3 ms/p' <<< "$base");"`
    `" import $(sed -n 's/.*: \([0-9]*\) silences, median \([0-9]*\) ms, longest \([0-9]*\) ms.*/\1 changes, median \2 ms, longest \3 ms/p' <<< "$import")")
  rm -f "$raw"
done
printf '%s\n' "${summary[@]}"
