#pragma once
// The application object of both programs: every event Qt dispatches passes through its
// notify(), where an error no handler trapped is stopped and reported (see runHandler in
// Form.h), also inside message boxes, modal forms and waits.
//
//   int main(int argc, char** argv) {
//     platform::ui::Application app(argc, argv);
//     return app.run([] { forms::get<MDIFormMainMenu>().show(); });
//   }
#include <QApplication>
#include <QIcon>
#include <functional>

namespace platform::ui {

// The program's own icon (share/icons/zedra.svg): the application object gives it to every
// window and message box of the program.
QIcon programIcon();

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Checks what the program cannot run without (the Windows-1252 code page: a Qt without
  // it stops here with a clear message), makes drive C, runs `start` as a handler, then
  // the event loop. On the way out, also after platform::endProgram(), the windows are
  // destroyed without any close handling and the program's exit hooks run once.
  // Returns the exit code.
  int run(const std::function<void()>& start);
};

}  // namespace platform::ui
