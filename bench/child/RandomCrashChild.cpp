// The program as RandomCrashCheck runs it: zdmain's own start-up (the main window and its
// restart dispatch) with two additions that only this bench executable has, so that no
// station ever runs them:
//  - the clock is the system clock shifted by --offset-ms, so that a short check crosses a
//    midnight of its own choosing;
//  - each item start is written to standard output (a pipe to the check) as soon as "Play"
//    returns on one of the random player's channels, in one write, so that a SIGKILL right
//    after still leaves the line in the pipe:
//      START <ms since epoch, shifted> <channel> <file> <RecordId> <StopSetDue> <StopSetIndex> <template>
//    fields separated by tabs.
//
//   RandomCrashChild --offset-ms N
#include <unistd.h>

#include <QApplication>
#include <QByteArray>

#include "RandomStarts.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/time/Clock.h"
#include "platform/ui/Application.h"

namespace {

class ShiftedClock : public platform::time::SystemClock {
 public:
  explicit ShiftedClock(qint64 offsetMs) : offset_(offsetMs) {}
  QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(offset_); }

 private:
  qint64 offset_;
};

void writeAll(const QByteArray& line) {
  const char* p = line.constData();
  qint64 left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(left));
    if (n <= 0) return;
    p += n;
    left -= n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  qint64 offset = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--offset-ms") offset = QByteArray(argv[i + 1]).toLongLong();
  platform::ui::Application app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  static ShiftedClock shifted(offset);
  platform::time::setClock(&shifted);
  // The window object outlives its widgets: its channels can be watched before it opens.
  auto& form = forms::get<RandomForm1>();
  bench::watchRandomStarts(form, [&form](int channel, const platform::audio::MediaPlayer& player) {
    const QString line = QStringLiteral("START\t%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                             .arg(platform::time::clock().now().toMSecsSinceEpoch())
                             .arg(channel)
                             .arg(player.FileName(), form.ChosenItem.RecordId)
                             .arg(form.StopSetDue)
                             .arg(form.StopSetIndex)
                             .arg(form.StopSetTemplate);
    writeAll(line.toUtf8());
  });
  return app.run([] { forms::get<MDIFormMainMenu>().show(); });
}
