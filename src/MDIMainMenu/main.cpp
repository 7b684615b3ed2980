#include <QApplication>

#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/fs/Fs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program ends only through the main window's close handling, never because the
  // splash was the last window on the screen.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::fs::initialise();
  // Its load is the start-up; it stays hidden when it hands over to the splash.
  forms::get<MDIFormMainMenu>().show();
  return app.exec();
}
