#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the address and
# undefined-behaviour sanitizers, and runs every test. The audio tests also run
# under ThreadSanitizer from a second build folder (a race report fails the run),
# before the main run, so that ctest's summary closes the output.
#   JOBS=n limits the builds and the test run to n parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

scripts/install-deps.sh

# Both builds compile each target in combined units (ZEDRA_UNITY): a fresh machine has no
# compiler cache, and the two builds are most of the run's time on a small machine.
BUILD_DIR=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEDRA_WERROR=ON -DZEDRA_SANITIZE=ON -DZEDRA_UNITY=ON
cmake --build "$BUILD_DIR" -j"$JOBS"

# What `cmake --install` lays out: both programs, and desktop entries that pass the validator.
INSTALL_CHECK=$(mktemp -d)
cmake --install "$BUILD_DIR" --prefix "$INSTALL_CHECK" >/dev/null
for program in zdmain quendrel; do
  test -x "$INSTALL_CHECK/bin/$program"
  desktop-file-validate "$INSTALL_CHECK/share/applications/zedra-$program.desktop"
  grep -qx "Exec=$INSTALL_CHECK/bin/$program" "$INSTALL_CHECK/share/applications/zedra-$program.desktop"
done
test -f "$INSTALL_CHECK/share/zedra/manual/00-contents.txt"
test -f "$INSTALL_CHECK/share/icons/hicolor/scalable/apps/zedra.svg"
rm -rf "$INSTALL_CHECK"
echo "install check: both programs and their desktop entries installed and valid"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ROOT=$PWD

# The audio engine's reader threads, the recorder's writer thread, the device callback
# and the window thread, under ThreadSanitizer: any race report fails the run. The
# ten-minute click tracks are left to the main run (they test timing, not threads, and
# are slow here). The test that kills a recording child process runs in a process of
# its own: after it, ThreadSanitizer loses track of the window thread's locks and
# reports accesses that both threads make under the recorder's mutex (each test alone,
# and all the others together, run clean).
TSAN_DIR=${TSAN_DIR:-build-tsan}
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDRA_WERROR=ON -DZEDRA_TSAN=ON -DZEDRA_UNITY=ON
cmake --build "$TSAN_DIR" -j"$JOBS" --target test_audio
KILL_TEST=RecorderTest.TakeKilledMidWayLeavesTheOldAudio
for filter in "-PlaybackTest.ClickTracksKeepTimeAtEveryRate:$KILL_TEST" "$KILL_TEST"; do
  TSAN_OPTIONS="halt_on_error=1 exitcode=66 die_after_fork=0 ${TSAN_OPTIONS:-}" \
    "$TSAN_DIR/tests/test_audio" --gtest_filter="$filter" --gtest_brief=1
done

cd "$BUILD_DIR"
# The printing tests print to a private print queue that lives only while ctest runs.
"$ROOT/scripts/print-queue.sh" run -- ctest --output-on-failure -j"$JOBS" --timeout 300
