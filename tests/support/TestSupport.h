#pragma once
// Shared test ground: every test that derives from ZedraTest starts with a fresh
// data root (XDG_DATA_HOME in a new temporary folder, drive C created), a
// ManualClock installed as the program clock, and every registered reset hook run.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

#include "platform/time/Clock.h"

namespace testsupport {

// Hooks run before each ZedraTest (window registry, dialogs, audio engine...).
void addResetHook(std::function<void()> hook);
void runResetHooks();

// Host path of a Windows path, for assertions on files.
QString hostPath(const QString& winPath);
// Whole file as bytes; empty when missing.
QByteArray readHostFile(const QString& winPath);
void writeHostFile(const QString& winPath, const QByteArray& bytes);
// A process id that no process has (a child that has exited and been reaped): the owner of
// files a crashed program left.
int deadProcessId();

// A child process whose standard output the test reads (its input stays open, empty,
// until it has ended). Started with posix_spawnp, not
// QProcess: QProcess starts a child through a clone of Qt's own that shares the parent's
// memory until the child runs its program, and what the child does meanwhile leaves
// ThreadSanitizer blind to this thread's locks (every later hand-off to a background
// thread then reads as a race).
class ChildProcess {
 public:
  // `command`: the program (looked up in PATH) and its arguments; `env`: NAME=value
  // entries added to this process's environment.
  explicit ChildProcess(const QStringList& command, const QStringList& env = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills the child if it still runs, and reaps it.
  ~ChildProcess();
  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // What the child has written once `text` has come, or once it closed its output (empty
  // `text`), or after a minute without a byte.
  QByteArray readUntil(const QByteArray& text = {});
  void kill(int signal);
  // Waits for the child to end: its wait status, -1 if it never started.
  int wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  int status_ = -1;
  QByteArray said_;
};

// A moment in each hour of the day (minute 7 x hour, 30 s) and the time announcement due then,
// named here as the station records them, on the 12-hour clock (12 for the hours after
// midnight and noon): C:\ZDTIME\T<hhmm>.WAV. Written apart from the players' own naming, so
// that a wrong name there shows.
struct HourlyAnnouncement {
  QTime at;
  QString file;
};
inline std::vector<HourlyAnnouncement> announcementInEveryHour() {
  std::vector<HourlyAnnouncement> v;
  for (int hour = 0; hour < 24; ++hour) {
    const QTime at(hour, (hour * 7) % 60, 30);
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    v.push_back({at, QString("C:\\ZDTIME\\T%1%2.WAV").arg(h12, 2, 10, QChar('0')).arg(at.minute(), 2, 10, QChar('0'))});
  }
  return v;
}

class ZedraTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::time::ManualClock clock;
  std::unique_ptr<QTemporaryDir> dataHome;
};

}  // namespace testsupport
