// A process that holds zdmain's station guard for the guard's tests, as a running zdmain
// holds it:
//   station_guard_child ROOT [serve] [spawn]
// takes the guard of the data root ROOT, with "serve" answers later starts, with "spawn"
// starts a program that outlives it (as zdmain starts the log program), then writes
// "held PID\n" (PID: that program, or 0) and runs until its input ends or it is killed.
// A guard it cannot take: "not held\n", exit 1.
//   station_guard_child ROOT ask
// starts as a second zdmain would: asks the holder to come forward and writes "answered\n"
// or "no answer\n".
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>

#include "MDIMainMenu/shell/StationGuard.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  bool serve = false, spawn = false;
  for (int i = 2; i < argc; ++i) {
    serve = serve || std::strcmp(argv[i], "serve") == 0;
    spawn = spawn || std::strcmp(argv[i], "spawn") == 0;
  }
  shell::StationGuard guard(argv[1]);
  if (argc > 2 && std::strcmp(argv[2], "ask") == 0) {
    const bool answered =
        guard.state() == shell::StationGuard::State::Running && guard.askToComeForward(60000);
    std::printf(answered ? "answered\n" : "no answer\n");
    return 0;
  }
  if (guard.state() != shell::StationGuard::State::Held || (serve && !guard.serve([] {}))) {
    std::printf("not held\n");
    return 1;
  }
  pid_t started = 0;
  if (spawn) {
    char sleepName[] = "sleep", untilKilled[] = "infinity";
    char* args[] = {sleepName, untilKilled, nullptr};
    if (posix_spawnp(&started, "sleep", nullptr, nullptr, args, environ) != 0) started = 0;
  }
  std::printf("held %d\n", int(started));
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buf[256];
    if (::read(0, buf, sizeof buf) <= 0) app.quit();
  });
  return app.exec();
}
