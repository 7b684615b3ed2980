#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/shell/StationGuard.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  platform::ui::Application app(argc, argv);
  // The program ends only through the main window's close handling, never because the
  // splash was the last window on the screen.
  QApplication::setQuitOnLastWindowClosed(false);
  // Before the start-up touches any file: a second zdmain on this data root ends here,
  // having brought the running one forward (or said that it runs).
  const auto station = shell::claimStation();
  if (!station) return 0;
  // Its load is the start-up; it stays hidden when it hands over to the splash.
  return app.run([] { forms::get<MDIFormMainMenu>().show(); });
}
