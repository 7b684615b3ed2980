#include <QApplication>

#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/fs/Fs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::fs::initialise();
  forms::get<MDIFormMainMenu>().show();
  return app.exec();
}
