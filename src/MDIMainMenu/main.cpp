#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  platform::ui::Application app(argc, argv);
  // The program ends only through the main window's close handling, never because the
  // splash was the last window on the screen.
  QApplication::setQuitOnLastWindowClosed(false);
  // Its load is the start-up; it stays hidden when it hands over to the splash.
  return app.run([] { forms::get<MDIFormMainMenu>().show(); });
}
