#!/usr/bin/env bash
# Runs a day-long soak many times side by side, each run in a data root and temporary folder
# of its own, and prints how many passed, with the faults of those that failed and the seed
# that replays each (--seed S). The soaks are the release build's (scripts/bench.sh builds them
# in build-bench; BUILD_DIR picks another build folder).
#   scripts/soak.sh [PROGRAM] [RUNS] [PARALLEL] [-- program options]
#   PROGRAM: RandomSoak (default) or PickListSoak; RUNS 50; PARALLEL the number of cores.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-RandomSoak}
runs=${2:-50}
parallel=${3:-$(nproc)}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
binary=${BUILD_DIR:-build-bench}/bench/$program
[ -x "$binary" ] || { echo "no $binary: build it first (scripts/bench.sh, or cmake --build build-bench --target $program)"; exit 2; }

out=$(mktemp -d)
echo "$runs runs of $program, $parallel at a time; their output in $out"
run_one() {
  local i=$1
  shift
  local dir="$out/run$i"
  mkdir -p "$dir/tmp" "$dir/data"
  local start=$(date +%s) status=0
  TMPDIR="$dir/tmp" XDG_DATA_HOME="$dir/data" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    "$binary" "$@" >"$dir/out.txt" 2>&1 || status=$?
  echo "run $i: exit $status, $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$dir/status"
  rm -rf "$dir/tmp" "$dir/data"
}
export -f run_one
export out binary
seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'run_one {} "$@"' _ "$@"

failed=0
for s in "$out"/run*/status; do
  if ! grep -q ': exit 0,' "$s"; then
    failed=$((failed + 1))
    d=$(dirname "$s")
    echo "== $(cat "$s")"
    grep -E '^seed |FAULT|channel [12]:|phase ' "$d/out.txt" | head -n 9
  fi
done
echo "== $program: $((runs - failed)) of $runs runs passed"
[ "$failed" -eq 0 ]
