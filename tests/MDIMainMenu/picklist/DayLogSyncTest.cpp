// The day log's line of an item is on disk before the restart record passes the item, and a
// line the disk fails to sync costs no other line and is told to the operator.
#include <QRegularExpression>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "MonitorFixture.h"

namespace picklisttest {
namespace {

class DayLogSyncTest : public MonitorTest {
 protected:
  void TearDown() override {
    platform::fs::setBesideSyncHook({});
    platform::fs::setAppendSyncWaitObserver({});
    platform::fs::setFolderSyncObserver({});
    MonitorTest::TearDown();
  }
  static void click(ui::CommandButton& b) { event([&] { b.click(); }); }
  // The lines of a file read straight from the host, as a restart after a power cut finds them.
  static QStringList hostLines(const QString& winPath) {
    QStringList v = QString::fromLatin1(testsupport::readHostFile(winPath)).split("\r\n");
    v.removeLast();
    return v;
  }
};

// Begin Next in a burst, each day-log line's sync held until a writer waits for it (or the
// burst is over). Whenever a file is made durable meanwhile (RESET.DTA among them), a power cut
// there must find on disk the line of every event the restart record says the run has passed.
TEST_F(DayLogSyncTest, ABurstOfBeginNextNeverPassesAnItemWhoseLineIsNotOnDisk) {
  const QStringList lineup{"M1", "S2", "L3", "M4", "M5", "LL6", "M7"};
  for (const QString& id : lineup) item(id, 30);
  platform::fs::Kill("D:\\ZDWAVE\\M4.wav");  // no audio: skipped, its record written all the same

  std::mutex m;
  std::condition_variable changed;
  bool waiting = false, over = false;
  int synced = 0;  // lines whose sync has been let go, in the order they were appended
  QStringList lost;
  platform::fs::setAppendSyncWaitObserver([&](bool now) {
    std::lock_guard lock(m);
    waiting = now;
    changed.notify_all();
  });
  platform::fs::setBesideSyncHook([&](const std::filesystem::path&) {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return waiting || over; });
    ++synced;
    return 0;
  });
  platform::fs::setFolderSyncObserver([&](const std::filesystem::path&) {
    const QStringList reset = hostLines(paths::ResetDta());
    const QStringList log = hostLines("C:\\ZDTEMPLT\\Mon.LOG");
    std::lock_guard lock(m);
    int passedBefore = 0;  // events before this one have ended
    if (!reset.isEmpty() && reset[0] == "\"0\"") passedBefore = INT_MAX;
    else if (reset.size() >= 4 && reset[1] == "\"PICKLIST\"") passedBefore = reset[3].toInt();
    for (int i = synced; i < log.size(); ++i) {
      const QString id = log[i].section(',', 2, 2).remove('"');
      const QString entry = id + " lost at record " + reset.join('|');
      if (QString(id).remove(QRegularExpression("[A-Za-z]")).toInt() < passedBefore && !lost.contains(entry))
        lost << entry;
    }
  });
  // Lets every held sync go and waits for them, also when the test ends early.
  struct EndOfBurst {
    std::function<void()> now;
    ~EndOfBurst() { now(); }
  } endOfBurst{[&] {
    {
      std::lock_guard lock(m);
      over = true;
      changed.notify_all();
    }
    platform::fs::settleAppends();
  }};

  auto& p = run(lineup);
  for (int press = 0; press < 5; ++press) click(p.BeginNextCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M7");
  click(p.EndRunCommand);
  endOfBurst.now();
  EXPECT_EQ(lost, QStringList());
  EXPECT_EQ(logged(), QStringList({"M1", "S2", "M5", "LL6", "M7"}));
  EXPECT_EQ(file(paths::ResetDta()), kCleared);
}

// One sync of the day log failing on the disk (its I/O error): the next items' lines are
// written, and the failure is told once, in the error list and the error log.
TEST_F(DayLogSyncTest, AFailedSyncCostsNoOtherLineAndIsToldOnce) {
  for (const char* id : {"M1", "M2", "M3"}) item(id, 30);
  std::atomic<int> syncs{0};
  platform::fs::setBesideSyncHook([&](const std::filesystem::path&) { return ++syncs == 1 ? EIO : 0; });
  struct Settle {
    ~Settle() { platform::fs::settleAppends(); }  // no sync left to call the hook on a stack gone
  } settle;
  auto& p = run({"M1", "M2", "M3"});
  platform::fs::settleAppends();
  click(p.BeginNextCommand);
  platform::fs::settleAppends();
  click(p.BeginNextCommand);
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
  const QString told = "C:\\ZDTEMPLT\\Mon.LOG Not Written: Disk not ready (71)";
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told}));
  const QStringList errors = errorLog();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("\"P 01-05-26 ")) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(" " + told + "\"")) << errors[0].toStdString();
}

}  // namespace
}  // namespace picklisttest
