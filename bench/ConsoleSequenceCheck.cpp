// The operator-sequence checkers: seeded random sequences of what an operator can do to a
// running player, the invariants checked after every step (tests/support/ConsoleCheck.h).
//
//   build-bench/bench/ConsoleSequenceCheck [--steps N] [--seed S] [--player random|picklist]
//
// Without --player every player with a checker runs. --steps is per player (2000 by
// default), --seed the first seed (1 by default). Prints each player's steps, wall time and
// result; a failure prints its seed, the step and the steps before it. Exits 1 on a failure.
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

bool runOne(const char* name, consolecheck::Result (*run)(std::uint64_t, long), std::uint64_t seed, long steps) {
  const double began = wallNow();
  const consolecheck::Result r = run(seed, steps);
  std::printf("%-9s seed %llu: %ld steps in %.1f s: %s\n", name, static_cast<unsigned long long>(seed), r.stepsRun,
              wallNow() - began, r.ok ? "no fault" : "FAULT");
  if (!r.reached.empty()) std::printf("          reached: %s\n", r.reached.c_str());
  if (!r.ok) std::fputs(r.report.c_str(), stdout);
  std::fflush(stdout);
  return r.ok;
}

}  // namespace

int main(int argc, char** argv) {
  long steps = 2000;
  std::uint64_t seed = 1;
  std::string player;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--steps")) steps = std::max(1L, std::atol(argv[i + 1]));
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--player")) player = argv[i + 1];
  }
  if (!player.empty() && player != "random" && player != "picklist") {
    std::fprintf(stderr, "--player is random or picklist\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);

  bool ok = true;
  int ran = 0;
  if (player.empty() || player == "random") {
    ok = runOne("random", consolecheck::runRandom, seed, steps) && ok;
    ++ran;
  }
  if (player.empty() || player == "picklist") {
    ok = runOne("picklist", consolecheck::runPickList, seed, steps) && ok;
    ++ran;
  }
  if (ran == 0) {
    std::fprintf(stderr, "no checker for %s in this build\n", player.empty() ? "any player" : player.c_str());
    return 2;
  }
  return ok ? 0 : 1;
}
