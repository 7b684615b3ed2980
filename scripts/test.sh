#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the address and
# undefined-behaviour sanitizers, and runs every test. The tests of the threads beside the
# window thread also run under ThreadSanitizer from a second build folder (a race report
# fails the run), before the main run, so that ctest's summary closes the output.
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
  grep -qx "StartupWMClass=$program" "$INSTALL_CHECK/share/applications/zedra-$program.desktop"
done
test -f "$INSTALL_CHECK/share/zedra/manual/00-contents.txt"
test -f "$INSTALL_CHECK/share/icons/hicolor/scalable/apps/zedra.svg"
rm -rf "$INSTALL_CHECK"
echo "install check: both programs and their desktop entries installed and valid"

source scripts/test-env.sh
ROOT=$PWD

# The threads beside the window thread, under ThreadSanitizer: any race report fails the
# run. The audio engine's reader threads, the recorder's writer thread and the device
# callback (test_audio); the kept background threads of the file layer's tasks and
# read-ahead (test_fs); catalogue loads handed to the window thread in batches (test_ui);
# printouts drawn beside it (test_print); and the windows that use all of these, the
# template editor's (test_templates) and the importers' (test_importers: the fast importer
# writes a file's record beside the window thread while it copies the next). Under the private print queue, so that the printing
# tests that need one run too; scripts/tsan.supp lists the Qt internals left unchecked, and
# why. The ten-minute click tracks are left to the main run (they test timing, not
# threads, and are slow here). Tests start child processes with posix_spawn
# (testsupport::ChildProcess), never QProcess: QProcess's child runs ThreadSanitizer's
# bookkeeping in this process's memory before it runs its program, and from then on the
# tool sees neither the test thread's locks (each file handed to a reader thread after it
# reads as a race on its descriptor) nor its reads and writes (a real race goes unseen).
TSAN_DIR=${TSAN_DIR:-build-tsan}
TSAN_TESTS=(test_audio test_ui test_fs test_print test_templates test_importers)
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDRA_WERROR=ON -DZEDRA_TSAN=ON -DZEDRA_UNITY=ON
cmake --build "$TSAN_DIR" -j"$JOBS" --target "${TSAN_TESTS[@]}"
# Each program has a time limit (TSAN_LIMIT seconds): a test that hangs fails the run.
tsan_run() {
  TSAN_OPTIONS="halt_on_error=1 exitcode=66 die_after_fork=0 suppressions=$ROOT/scripts/tsan.supp ${TSAN_OPTIONS:-}" \
    "$ROOT/scripts/print-queue.sh" run -- timeout --kill-after=30 "${TSAN_LIMIT:-600}" \
    "$TSAN_DIR/tests/$1" --gtest_brief=1 "${@:2}"
}
tsan_run test_audio --gtest_filter="-*ClickTracksKeepTimeAtEveryRate*"
# The owner-hint test runs a second copy of its program on Xvfb through Qt's xcb platform:
# libxcb, Qt's X event queue and GLib's wake-up descriptor hand events and descriptors between
# the window thread and Qt's X reading thread under locks and atomics of their own, which the
# tool cannot see (none is built for it), and about half its runs report a race there. It tests
# window-manager hints, not threads, and runs in the main run below.
tsan_run test_ui --gtest_filter="-WindowOwnerTest.OwnedWindowsNameTheirOwnerToTheXServer"
for program in "${TSAN_TESTS[@]:2}"; do
  tsan_run "$program"
done

cd "$BUILD_DIR"
# The printing tests print to a private print queue that lives only while ctest runs.
"$ROOT/scripts/print-queue.sh" run -- ctest --output-on-failure -j"$JOBS" --timeout 300
