#include "platform/ui/EndProgram.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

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
int nextId = 1;
bool throws = false;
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

void setEndProgramThrows(bool t) { throws = t; }

void endProgram(int exitCode) {
  std::vector<Finaliser> list;
  list.swap(finalisers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    try {
      it->fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zedra: a finaliser failed while ending: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "zedra: a finaliser failed while ending\n");
    }
  }
  if (throws) throw ProgramEnded{exitCode};
  // No window is closed or unloaded on the way out: their close handling must not run.
  std::fflush(nullptr);
  std::exit(exitCode);
}

}  // namespace platform
