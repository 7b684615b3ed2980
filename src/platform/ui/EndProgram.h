#pragma once
// Ending the whole program at once: endProgram() runs the registered finalisers (open
// recordings and logs close cleanly), then exits without any window's close handling.
// In tests it throws ProgramEnded instead, which the test catches:
//
//   EXPECT_THROW(form.Command2_Click(), platform::ProgramEnded);
//
// ProgramEnded is deliberately not a std::exception: a handler's `catch (const std::exception&)`
// must not swallow it. Never `catch (...)` in window code without rethrowing.
#include <functional>

namespace platform {

struct ProgramEnded {
  int exitCode = 0;
};

[[noreturn]] void endProgram(int exitCode = 0);

// Registers a finaliser; returns an id for removeEndProgramFinaliser. Finalisers run in
// reverse order of registration; one that throws does not stop the others.
int addEndProgramFinaliser(std::function<void()> fn);
void removeEndProgramFinaliser(int id);
void clearEndProgramFinalisers();  // tests

// Tests: endProgram() throws ProgramEnded instead of exiting.
void setEndProgramThrows(bool throws);

}  // namespace platform
