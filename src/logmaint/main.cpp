#include <QApplication>

#include "logmaint/Quendrel.h"
#include "platform/fs/Fs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::fs::initialise();
  forms::get<Quendrel>().show();
  return app.exec();
}
