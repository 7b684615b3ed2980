// The day log's line of an item is on disk before the restart record passes the item, and a
// line the disk fails to sync costs no other line and is told to the operator.
#include <QRegularExpression>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "MonitorFixture.h"
#include "ScopedHook.h"
#include "platform/fs/Background.h"

namespace picklisttest {
namespace {

using testsupport::ScopedHook;

class DayLogSyncTest : public MonitorTest {
 protected:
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
  ScopedHook waits(&platform::fs::setAppendSyncWaitObserver, [&](bool now) {
    std::lock_guard lock(m);
    waiting = now;
    changed.notify_all();
  });
  ScopedHook syncs(&platform::fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return waiting || over; });
    ++synced;
    return 0;
  });
  ScopedHook folders(&platform::fs::setFolderSyncObserver, [&](const std::filesystem::path&) {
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

  // Each sync is let go once a writer waits, and then returns within any bound.
  platform::fs::setAppendSyncWaitBound(std::chrono::hours(1));
  auto& p = run(lineup);
  for (int press = 0; press < 5; ++press) click(p.BeginNextCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M7");
  click(p.EndRunCommand);
  endOfBurst.now();
  EXPECT_EQ(lost, QStringList());
  EXPECT_EQ(logged(), QStringList({"M1", "S2", "M5", "LL6", "M7"}));
  EXPECT_EQ(file(paths::ResetDta()), kCleared);
}

// One sync of the day log failing on the disk (its I/O error), the second item's: the next
// items' lines are written, and the failure is told once, as it fails (no later item needed),
// naming the line it failed for, in the error list and the error log.
TEST_F(DayLogSyncTest, AFailedSyncCostsNoOtherLineAndIsToldAsItFails) {
  for (const char* id : {"M1", "M2", "M3"}) item(id, 30);
  std::atomic<int> syncs{0};
  ScopedHook failing(&platform::fs::setBesideSyncHook,
                     [&](const std::filesystem::path&) { return ++syncs == 2 ? EIO : 0; });
  auto& p = run({"M1", "M2", "M3"});
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --"}));
  clock.advance(5000);
  click(p.BeginNextCommand);
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  const QString told = "C:\\ZDTEMPLT\\Mon.LOG Not Written: Disk not ready (71): M2 10:00:05 AM";
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told}));
  click(p.BeginNextCommand);
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told}));
  const QStringList errors = errorLog();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("\"P 01-05-26 ")) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(" " + told + "\"")) << errors[0].toStdString();
}

// The last item's sync fails after the run has ended (End Run closed the window): the failure
// still goes to the error log.
TEST_F(DayLogSyncTest, ASyncFailingAfterTheRunEndedIsStillLogged) {
  item("M1", 30);
  std::mutex m;
  std::condition_variable changed;
  bool ended = false;
  ScopedHook failing(&platform::fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::unique_lock lock(m);
    // 20 s at most: a record that waits for the line without end fails this test, never hangs it.
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; });
    return EIO;
  });
  const auto endRun = [&] {
    std::lock_guard lock(m);
    ended = true;
    changed.notify_all();
  };
  // Lets the held sync go before the hook's guard waits for it.
  struct Release {
    std::function<void()> now;
    ~Release() { now(); }
  } release{endRun};
  auto& p = run({"M1"});
  // The record of End Run does not wait for the held line: the bound runs out at once.
  platform::fs::setAppendSyncWaitBound(std::chrono::milliseconds(0));
  click(p.EndRunCommand);
  ASSERT_FALSE(p.isLoaded());
  endRun();
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  const QStringList errors = errorLog();
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_TRUE(errors.last().endsWith(" C:\\ZDTEMPLT\\Mon.LOG Not Written: Disk not ready (71): M1 10:00:00 AM\""))
      << errors.last().toStdString();
}

// A restart record that cannot be written is told at each event, as the random player tells
// it, and the run goes on.
TEST_F(DayLogSyncTest, ARestartRecordNotWrittenIsTold) {
  for (const char* id : {"M1", "M2"}) item(id, 30);
  platform::fs::injectFault(paths::ResetDta(), platform::fs::PermissionDenied);
  auto& p = run({"M1", "M2"});
  click(p.BeginNextCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  const QString told = "C:\\ZEDRA\\RESET.DTA Not Written: Permission denied (70)";
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told, told}));
  EXPECT_EQ(errorLog(), QStringList({"\"P 01-05-26 10:00:00 a " + told + "\"", "\"P 01-05-26 10:00:00 a " + told + "\""}));
  platform::fs::clearFaults();
}

// Syncs held by a test: each waits until let go, or 20 s at most, so that code which waits
// for them without end fails its test instead of hanging it. Counts the writers' waits.
class HeldSyncs {
 public:
  // The syncs let go reach the disk; the hooks' guards end after this, before the members go.
  ~HeldSyncs() {
    release();
    platform::fs::settleAppends();
  }
  void release() {
    std::lock_guard lock(m_);
    released_ = true;
    changed_.notify_all();
  }
  int waits() {
    std::lock_guard lock(m_);
    return waits_;
  }
  // A sync was held until its 20 s ran out: a writer waited for it all that time.
  bool heldTheWindow() {
    std::lock_guard lock(m_);
    return timedOut_;
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  bool released_ = false;
  bool timedOut_ = false;
  int waits_ = 0;
  ScopedHook<int, const std::filesystem::path&> syncs_{&platform::fs::setBesideSyncHook,
                                                      [this](const std::filesystem::path&) {
                                                        std::unique_lock lock(m_);
                                                        if (!changed_.wait_for(lock, std::chrono::seconds(20),
                                                                               [this] { return released_; }))
                                                          timedOut_ = true;
                                                        return 0;
                                                      }};
  ScopedHook<void, bool> waitsSeen_{&platform::fs::setAppendSyncWaitObserver, [this](bool now) {
                                      std::lock_guard lock(m_);
                                      waits_ += now ? 1 : 0;
                                    }};
};

// A day-log sync held (a disk slow for seconds) or hung (a stalled share): the item change
// waits for it no longer than the bound, then writes the record and says which line is not yet
// on disk. A sync a wait has given up on is not waited for again at the next item; once the
// disk answers, nothing more is told.
TEST_F(DayLogSyncTest, AHeldOrHungLogSyncNeverHoldsTheItemChange) {
  const QStringList lineup{"M1", "M2", "M3", "M4", "M5"};
  for (const QString& id : lineup) item(id, 30);
  auto& p = run(lineup);
  platform::fs::settleAppends();
  auto held = std::make_unique<HeldSyncs>();
  click(p.BeginNextCommand);  // M2's line is held
  click(p.BeginNextCommand);  // M3: the record waits for M2's line, no longer than the bound
  EXPECT_EQ(idOf(p.MMControl1), "M3");
  EXPECT_EQ(file(paths::ResetDta()), "\"1\"\r\n\"PICKLIST\"\r\n\"LINEUP.TPP\"\r\n3\r\n");
  click(p.BeginNextCommand);  // M4: M2's line still held: no second wait
  EXPECT_EQ(idOf(p.MMControl1), "M4");
  EXPECT_EQ(held->waits(), 1);
  EXPECT_FALSE(held->heldTheWindow());
  const QStringList told{"C:\\ZDTEMPLT\\Mon.LOG Not Yet on Disk: M2 10:00:00 AM",
                         "C:\\ZDTEMPLT\\Mon.LOG Not Yet on Disk: M3 10:00:00 AM"};
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told[0], told[1]}));
  const QStringList errors = errorLog();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[1].endsWith(" " + told[1] + "\"")) << errors[1].toStdString();
  // The disk answers again: the lines reach it, and the next item finds its line there.
  held.reset();
  click(p.BeginNextCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M5");
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", told[0], told[1]}));
  EXPECT_EQ(logged(), lineup);
}

// Every kept thread busy (loads, imports, printouts, read-ahead): the day log's syncs do not
// queue behind them, so the item change finds its line on disk within the bound.
TEST_F(DayLogSyncTest, ASaturatedPoolDoesNotHoldTheDayLogsSyncs) {
  for (const char* id : {"M1", "M2", "M3"}) item(id, 30);
  auto& p = run({"M1", "M2", "M3"});
  platform::fs::settleAppends();
  std::mutex m;
  std::condition_variable changed;
  bool poolReleased = false, poolHeldAtSync = false, poolTimedOut = false;
  std::vector<std::unique_ptr<platform::fs::BackgroundTask>> busy;
  for (int i = 0; i < platform::fs::BackgroundTask::kThreads; ++i) {
    busy.push_back(std::make_unique<platform::fs::BackgroundTask>([&] {
      std::unique_lock lock(m);
      // 20 s at most: code whose syncs wait for the pool fails here instead of hanging.
      if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return poolReleased; })) poolTimedOut = true;
    }));
  }
  const auto releasePool = [&] {
    std::lock_guard lock(m);
    poolReleased = true;
    changed.notify_all();
  };
  // A sync still under way when the test ends (M3's line) is waited for before `m` goes.
  ScopedHook sync(&platform::fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::lock_guard lock(m);
    poolHeldAtSync = !poolReleased;
    return 0;
  });
  struct Release {
    std::function<void()> now;
    ~Release() { now(); }
  } release{releasePool};
  // Whatever the load on the machine, the order is kept here: the sync needs no kept thread.
  platform::fs::setAppendSyncWaitBound(std::chrono::hours(1));
  click(p.BeginNextCommand);  // M2's line
  click(p.BeginNextCommand);  // M3: the record waits for M2's line
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(poolHeldAtSync);
    EXPECT_FALSE(poolTimedOut);
  }
  EXPECT_EQ(idOf(p.MMControl1), "M3");
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --"}));
  releasePool();
  busy.clear();
}

}  // namespace
}  // namespace picklisttest
