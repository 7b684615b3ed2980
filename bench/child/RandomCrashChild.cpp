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

// Reports a start when a channel goes from just opened (stopped at 0) to playing; a paused
// item that resumes, or a channel stopped at its end, is no start.
void watch(RandomForm1& form, platform::audio::MediaPlayer& channel, int number) {
  auto before = std::make_shared<int>(platform::audio::MediaPlayer::ModeNotOpen);
  QObject::connect(&channel, &platform::audio::MediaPlayer::modeChanged, &channel,
                   [&form, &channel, number, before](int mode) {
                     const int was = *before;
                     *before = mode;
                     if (mode != platform::audio::MediaPlayer::ModePlaying ||
                         was != platform::audio::MediaPlayer::ModeStopped || channel.Position() > 100)
                       return;
                     const QString line =
                         QStringLiteral("START\t%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                             .arg(platform::time::clock().now().toMSecsSinceEpoch())
                             .arg(number)
                             .arg(channel.FileName(), form.ChosenItem.RecordId)
                             .arg(form.StopSetDue)
                             .arg(form.StopSetIndex)
                             .arg(form.StopSetTemplate);
                     writeAll(line.toUtf8());
                   });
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
  watch(form, form.MMControl1, 1);
  watch(form, form.MMControl2, 2);
  return app.run([] { forms::get<MDIFormMainMenu>().show(); });
}
