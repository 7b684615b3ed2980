#include "platform/ui/EndProgram.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/ui/Internal.h"

namespace platform {

namespace {
struct Finaliser {
  int id;
  std::function<void()> fn;
};
std::vector<Finaliser>& finalisers() {
  static auto* list = new std::vector<Finaliser>;
  return *list;
}
std::vector<std::function<void()>>& exitHooks() {
  static auto* list = new std::vector<std::function<void()>>;
  return *list;
}
int nextId = 1;
bool throws = false;
bool ending = false;
bool mainLoopRunning = false;
int endingCode = 0;

template <typename Fn>
void runReporting(const Fn& fn, const char* what) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zedra: %s failed while ending: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "zedra: %s failed while ending\n", what);
  }
}
}  // namespace

int addEndProgramFinaliser(std::function<void()> fn) {
  const int id = nextId++;
  finalisers().push_back({id, std::move(fn)});
  return id;
}

void removeEndProgramFinaliser(int id) {
  auto& v = finalisers();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->id == id) {
      v.erase(it);
      return;
    }
}

void clearEndProgramFinalisers() { finalisers().clear(); }

void atProgramExit(std::function<void()> fn) {
  static const bool registered = [] {
    qAddPostRoutine(&runProgramExitHooks);
    return true;
  }();
  (void)registered;
  exitHooks().push_back(std::move(fn));
}

void runProgramExitHooks() {
  std::vector<std::function<void()>> list;
  list.swap(exitHooks());  // each runs once, whoever calls first
  for (auto it = list.rbegin(); it != list.rend(); ++it) runReporting(*it, "an exit hook");
}

void setEndProgramThrows(bool t) {
  throws = t;
  if (t) ending = false;  // a test that let the program end goes on with the next one
}

namespace detail {
void setMainLoopRunning(bool running) { mainLoopRunning = running; }
}  // namespace detail

bool programEnding() { return ending; }
int endingExitCode() { return endingCode; }

void stopIfEnding() {
  if (ending) throw ProgramEnded{endingCode};
}

void endProgram(int exitCode) {
  if (ending) throw ProgramEnded{endingCode};
  std::vector<Finaliser> list;
  list.swap(finalisers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) runReporting(it->fn, "a finaliser");
  if (throws) throw ProgramEnded{exitCode};
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    // Every event loop returns; the handlers on the way unwind without running further.
    ending = true;
    endingCode = exitCode;
    if (mainLoopRunning) {
      QCoreApplication::exit(exitCode);
    } else {
      // Before the main loop (start-up) an exit() would only make every later loop return
      // at once: the nested loops of our boxes and modal forms are left one by one.
      ui::detail::leaveNestedLoops();
    }
    throw ProgramEnded{exitCode};
  }
  // No window thread to return to.
  runProgramExitHooks();
  std::fflush(nullptr);
  std::exit(exitCode);
}

}  // namespace platform
