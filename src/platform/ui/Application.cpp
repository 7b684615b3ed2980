#include "platform/ui/Application.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QThread>
#include <cstdio>

#include "platform/fs/Fs.h"
#include "platform/ui/Colors.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Form.h"
#include "records/TextRecord.h"
#include "ProgramIconSvg.h"

namespace platform::ui {

QIcon programIcon() {
  // Drawn at each size a title bar, a task bar or a window switcher asks for.
  QSvgRenderer svg(QByteArray::fromRawData(kProgramIconSvg, sizeof kProgramIconSvg - 1));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setFont(interfaceFont());
  setWindowIcon(programIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Events of objects on other threads (a printout drawn beside the window thread) are no
  // window's events: they pass straight on, away from the window thread's handler state.
  if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  bool result = false;
  detail::dispatchEvent([&] { result = QApplication::notify(receiver, event); });
  return result;
}

int Application::run(const std::function<void()>& start) {
  if (!records::codePageAvailable()) {
    const QString text = QStringLiteral(
        "This Qt library cannot convert text to and from the Windows-1252 code page that every "
        "file of the station is written in. Install a Qt built with ICU (Debian's qt6-base) and "
        "start again.");
    std::fprintf(stderr, "zedra: %s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QStringLiteral("Zedra"), text);
    return 1;
  }
  int code = 0;
  try {
    platform::fs::initialise();
  } catch (const platform::fs::FileError& e) {
    const QString text = QStringLiteral("The data folder cannot be made: %1").arg(QString::fromLocal8Bit(e.what()));
    std::fprintf(stderr, "zedra: %s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QStringLiteral("Zedra"), text);
    return 1;
  }
  dispatch(start);
  if (!platform::programEnding()) {
    platform::detail::setMainLoopRunning(true);
    code = exec();
    platform::detail::setMainLoopRunning(false);
  }
  if (platform::programEnding()) code = platform::endingExitCode();
  destroyAllWindows();
  platform::runProgramExitHooks();
  return code;
}

}  // namespace platform::ui
