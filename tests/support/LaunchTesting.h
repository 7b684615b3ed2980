#pragma once
// A launcher that records what would be started, and a key sender that
// records what would be typed. Install them with setLauncher/setKeySender for a test
// and remove them (nullptr) after it.
//
//   platform::launch::test::RecordingLauncher launcher;
//   platform::launch::setLauncher(&launcher);
//   menu.VerificationLog_Click();
//   EXPECT_EQ(launcher.starts.at(0).program, "C:\\ZEDRA\\QUENDREL.EXE");
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/launch/Launcher.h"

namespace platform::launch::test {

class RecordingLauncher : public Launcher {
 public:
  struct Start {
    QString program;
    QStringList args;
    int windowStyle = 0;
  };
  std::vector<Start> starts;
  // Programs (compared ignoring case) that fail to start.
  QSet<QString> failing;
  qint64 nextPid = 4242;

  Started start(const QString& program, const QStringList& args, int windowStyle) override {
    starts.push_back({program, args, windowStyle});
    if (failing.contains(program.toUpper())) return {false, 0, "not installed"};
    return {true, nextPid++, {}};
  }
  void fail(const QString& program) { failing.insert(program.toUpper()); }
};

class RecordingKeySender : public KeySender {
 public:
  struct Send {
    qint64 pid;
    QString keys;
  };
  std::vector<Send> sends;
  bool sendKeys(qint64 pid, const QString& keys) override {
    sends.push_back({pid, keys});
    return true;
  }
};

}  // namespace platform::launch::test
