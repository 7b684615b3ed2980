#pragma once
// Ending the whole program at once: endProgram() runs the registered finalisers (open
// recordings and logs close cleanly), then leaves every event loop without any window's
// close handling: ProgramEnded unwinds the handler that called it (and any handler waiting
// below it in a message box or a modal form) and stops where Qt dispatched them;
// Application::run then destroys the windows, runs the exit hooks once and main returns.
// In tests it throws ProgramEnded to the caller, which the test catches:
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

// True once endProgram() is leaving the event loops: no handler starts and no box opens.
// Never true in tests.
bool programEnding();
int endingExitCode();
// For a handler that goes on after a wait or a box: once the program ends it goes no
// further (throws ProgramEnded).
void stopIfEnding();

// Registers a finaliser; returns an id for removeEndProgramFinaliser. Finalisers run in
// reverse order of registration; one that throws does not stop the others.
int addEndProgramFinaliser(std::function<void()> fn);
void removeEndProgramFinaliser(int id);
void clearEndProgramFinalisers();  // tests

// What must run exactly once however the program ends (the audio device's shutdown):
// after the event loop (Application::run), before endProgram() exits without one, or
// when QApplication is destroyed, whichever comes first.
void atProgramExit(std::function<void()> fn);
void runProgramExitHooks();

// Tests: endProgram() throws ProgramEnded to its caller instead of ending the program
// (true also forgets an end a test let happen).
void setEndProgramThrows(bool throws);

namespace detail {
// Application::run: whether the main event loop runs (endProgram() asks it to leave).
void setMainLoopRunning(bool running);
}  // namespace detail

}  // namespace platform
