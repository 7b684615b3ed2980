// The operator-sequence checkers: seeded random sequences of what an operator can do to a
// running player, the invariants checked after every step (tests/support/ConsoleCheck.h).
//
//   build-bench/bench/ConsoleSequenceCheck [--steps N] [--seed S] [--player random|picklist] [--twice]
//                                     [--record FILE] [--known-faults alone,requeue]
//
// Without --player every player with a checker runs. --steps is per player (2000 by
// default), --seed the first seed (1 by default). Prints each player's steps, wall time and
// result; a failure prints its seed, the step and the steps before it. Exits 1 on a failure.
// --twice runs each player's seed twice in this process and compares the two runs step by
// step (each step's text, the window's state at every slice, the restart record, the boxes):
// a run must be a function of its seed. A difference prints the first step that differs and
// exits 1; a fault the two runs share is printed, and fails, as without --twice.
// --record FILE writes what --twice compares to FILE.random and FILE.picklist, for a
// comparison with a run made elsewhere (another machine, another load).
// --known-faults leaves the named invariants out (ConsoleCheck.h, knownFaults()): a fault known
// and being mended, so that the other checks still run past it.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "ConsoleCheck.h"
#include "RandomSequence.h"
#include "PickListSequence.h"

namespace {

double wallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

using Run = consolecheck::Result (*)(std::uint64_t, long, bool);

bool runOne(const char* name, Run run, std::uint64_t seed, long steps, bool twice, const std::string& record) {
  const double began = wallNow();
  const consolecheck::Result r = run(seed, steps, twice || !record.empty());
  if (!record.empty()) {
    // Every step as the checker saw it, for a comparison with a run in another process.
    const std::string path = record + '.' + name;
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      for (size_t i = 0; i < r.everyStep.size(); ++i) std::fputs(r.stepText(i).c_str(), f);
      std::fclose(f);
    } else {
      std::fprintf(stderr, "%s cannot be written\n", path.c_str());
    }
  }
  std::printf("%-9s seed %llu: %ld steps in %.1f s: %s\n", name, static_cast<unsigned long long>(seed), r.stepsRun,
              wallNow() - began, r.ok ? "no fault" : "FAULT");
  if (!r.reached.empty()) std::printf("          reached: %s\n", r.reached.c_str());
  if (!r.ok) std::fputs(r.report.c_str(), stdout);
  bool same = true;
  if (twice) {
    const double again = wallNow();
    const consolecheck::Result r2 = run(seed, steps, true);
    const auto difference = consolecheck::firstDifference(r, r2);
    same = !difference;
    std::printf("%-9s seed %llu again: %ld steps in %.1f s: %s\n", name, static_cast<unsigned long long>(seed),
                r2.stepsRun, wallNow() - again, same ? "the same run" : "NOT THE SAME RUN");
    if (difference) std::fputs(difference->c_str(), stdout);
  }
  std::fflush(stdout);
  return r.ok && same;
}

}  // namespace

int main(int argc, char** argv) {
  long steps = 2000;
  std::uint64_t seed = 1;
  std::string player;
  bool twice = false;
  std::string record;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--twice")) twice = true;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--record")) record = argv[i + 1];
    if (!std::strcmp(argv[i], "--steps")) steps = std::max(1L, std::atol(argv[i + 1]));
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--player")) player = argv[i + 1];
    if (!std::strcmp(argv[i], "--known-faults"))
      consolecheck::knownFaults() = QString::fromLatin1(argv[i + 1]).split(u',', Qt::SkipEmptyParts);
  }
  if (!player.empty() && player != "random" && player != "picklist") {
    std::fprintf(stderr, "--player is random or picklist\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  // The machine's own zone, named: with TZ unset the C library looks at /etc/localtime again
  // (a stat) at every local-time conversion, and the windows and the checks make some at
  // every slice.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
  QApplication app(argc, argv);
  if (!consolecheck::knownFaults().isEmpty())
    std::printf("left out as known faults: %s\n", consolecheck::knownFaults().join(u',').toLatin1().constData());

  bool ok = true;
  int ran = 0;
  if (player.empty() || player == "random") {
    ok = runOne("random", consolecheck::runRandom, seed, steps, twice, record) && ok;
    ++ran;
  }
  if (player.empty() || player == "picklist") {
    ok = runOne("picklist", consolecheck::runPickList, seed, steps, twice, record) && ok;
    ++ran;
  }
  if (ran == 0) {
    std::fprintf(stderr, "no checker for %s in this build\n", player.empty() ? "any player" : player.c_str());
    return 2;
  }
  return ok ? 0 : 1;
}
