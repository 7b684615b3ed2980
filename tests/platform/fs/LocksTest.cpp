// Logs appended under the file lock: whole records, torn tails cut back, appends that survive
// another process's rewrites.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FsFixture.h"
#include "ScopedHook.h"
#include "platform/fs/Background.h"

namespace fstest {
namespace {

using testsupport::ScopedHook;

TEST_F(FsIo, AppendDurableCreatesAndAppendsWholeRecords) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\TUE.LOG", "a\r\n");
  fs::appendDurable("c:\\zdtemplt\\tue.log", "b\r\n");
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), QByteArray("a\r\nb\r\n"));
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\NOWHERE\\TUE.LOG", "x"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT", "x"); }), fs::PathFileAccess);
}

TEST_F(FsShared, AnAppendAfterATornRecordStartsOnItsOwnLine) {
  fs::MkDir("C:\\ZDTEMPLT");
  struct Case {
    const char* before;  // what a crash inside a write left
    const char* after;   // once "new\r\n" is appended
  } cases[] = {
      {"one\r\ntwo, half a rec", "one\r\nnew\r\n"},
      {"one\r\ntwo\r", "one\r\nnew\r\n"},
      {"torn without any line end", "new\r\n"},
      {"one\r\n", "one\r\nnew\r\n"},
      {"written elsewhere\n", "written elsewhere\nnew\r\n"},
      {"", "new\r\n"},
  };
  for (const Case& c : cases) {
    testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", c.before);
    fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "new\r\n");
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray(c.after)) << c.before;
  }
  // A record torn across more than a page of the log.
  const QByteArray whole = "kept\r\n" + QByteArray(70000, 'w') + "\r\n";
  testsupport::writeHostFile("C:\\ZDTEMPLT\\TUE.LOG", whole + QByteArray(100000, 't'));
  fs::appendDurable("C:\\ZDTEMPLT\\TUE.LOG", "new\r\n");
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), whole + "new\r\n");
}

// A tail the log's format finds whole (here: one starting "whole") is a record lacking only
// its line end: the append gives it one in the same write, and a failed append takes both back.
TEST_F(FsShared, AnAppendAfterAWholeUnendedRecordEndsItFirst) {
  fs::MkDir("C:\\ZDTEMPLT");
  const fs::WholeTail whole = [](const QByteArray& tail) { return tail.startsWith("whole"); };
  struct Case {
    const char* before;
    const char* after;  // once "new\r\n" is appended
  } cases[] = {
      {"one\r\nwhole", "one\r\nwhole\r\nnew\r\n"},
      {"one\r\nwhole\r", "one\r\nwhole\r\nnew\r\n"},
      {"whole", "whole\r\nnew\r\n"},
      {"one\r\nhalf", "one\r\nnew\r\n"},
  };
  for (const Case& c : cases) {
    testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", c.before);
    fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "new\r\n", whole);
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray(c.after)) << c.before;
  }
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", "one\r\nwhole");
  fs::injectCommitFault("C:\\ZDTEMPLT\\MON.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([&] { fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "new\r\n", whole); }), fs::DiskFull);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\nwhole"));
  // A tail longer than any record is never taken for one.
  testsupport::writeHostFile("C:\\ZDTEMPLT\\SUN.LOG", "one\r\nwhole" + QByteArray(70000, 'w'));
  fs::clearFaults();
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\SUN.LOG", "new\r\n", {}, whole);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\SUN.LOG"), QByteArray("one\r\nnew\r\n"));
}

TEST_F(FsShared, ALogIsCutBackToItsLastLineEndAndNeverPastIt) {
  fs::MkDir("C:\\ZDTEMPLT");
  struct Case {
    QByteArray before;  // what a crash or power cut left
    const char* after;
  } cases[] = {
      {"one\r\ntwo\r\n" + QByteArray(48, '\0'), "one\r\ntwo\r\n"},
      {"one\r\ntwo, half a rec", "one\r\n"},
      {"torn without any line end", ""},
      {"one\r\ntwo\r", "one\r\n"},
      {"one\r\n", "one\r\n"},
      {"written elsewhere\n", "written elsewhere\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.toStdString());
    testsupport::writeHostFile("C:\\ZDTEMPLT\\Mon.LOG", c.before);
    EXPECT_EQ(fs::cutTornTail("C:\\ZDTEMPLT\\MON.LOG"), c.before.size() - qint64(strlen(c.after)));
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\Mon.LOG"), QByteArray(c.after));
  }
  // A missing log stays missing.
  EXPECT_EQ(fs::cutTornTail("C:\\ZDTEMPLT\\TUE.LOG"), 0);
  EXPECT_EQ(fs::cutTornTail("C:\\NOFOLDER\\TUE.LOG"), 0);
  EXPECT_FALSE(fs::exists("C:\\ZDTEMPLT\\TUE.LOG"));

  // A tail the format finds whole gets its line end instead, and nothing is cut.
  const fs::WholeTail whole = [](const QByteArray& tail) { return tail.startsWith("whole"); };
  const struct {
    const char* before;
    const char* after;
  } wholeCases[] = {
      {"one\r\nwhole", "one\r\nwhole\r\n"},
      {"one\r\nwhole\r", "one\r\nwhole\r\n"},
      {"one\r\nhalf", "one\r\n"},
      {"one\r\n", "one\r\n"},
  };
  for (const auto& c : wholeCases) {
    SCOPED_TRACE(c.before);
    testsupport::writeHostFile("C:\\ZDTEMPLT\\WED.LOG", c.before);
    EXPECT_EQ(fs::cutTornTail("C:\\ZDTEMPLT\\WED.LOG", whole), QByteArray(c.before) == "one\r\nhalf" ? 4 : 0);
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\WED.LOG"), QByteArray(c.after));
  }
}

// Whether a process waits for a lock on the file of this inode (/proc/locks marks a
// waiting request with "->").
bool lockAwaited(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string mark = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) return true;
  return false;
}

TEST_F(FsShared, ATailCutWaitsForAnAppendUnderWayAndKeepsItsLine) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see the cut wait";
  fs::MkDir("C:\\ZDTEMPLT");
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", "one\r\n");
  const stdfs::path host = fs::resolve("C:\\ZDTEMPLT\\MON.LOG");
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  // The other program's player, half-way through its record under the appenders' lock.
  const int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_EQ(::write(fd, "two, ha", 7), 7);
  auto cut = std::async(std::launch::async, [] { return fs::cutTornTail("C:\\ZDTEMPLT\\MON.LOG"); });
  // On until the cut waits for the lock (or, taking none, has already cut).
  for (long spins = 0; !lockAwaited(st.st_ino); ++spins) {
    if (cut.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
    ASSERT_LT(spins, 10'000'000) << "the cut neither waited nor ended";
    std::this_thread::yield();
  }
  ASSERT_EQ(::write(fd, "lf\r\n", 4), 4);
  ::flock(fd, LOCK_UN);
  ::close(fd);
  EXPECT_EQ(cut.get(), 0);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\ntwo, half\r\n"));
}

TEST_F(FsShared, ANewLogWhoseFirstRecordFailsIsNotLeftBehind) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::injectCommitFault("C:\\ZDTEMPLT\\WED.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT\\WED.LOG", "one\r\n"); }), fs::DiskFull);
  EXPECT_FALSE(fs::exists("C:\\ZDTEMPLT\\WED.LOG"));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDTEMPLT")), (std::vector<std::string>{}));
  fs::injectCommitFault("C:\\ZDTEMPLT\\WED.LOG", 0);
  fs::appendDurable("C:\\ZDTEMPLT\\WED.LOG", "one\r\n");
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\WED.LOG"), QByteArray("one\r\n"));
}

// A sync beside: the record is in the file when the append returns, the file's lock is free
// while the sync waits, and the sync (with a new file's name) is made on another thread.
TEST_F(FsShared, AnAppendSyncedBesideIsReadAtOnceAndSyncedWithoutItsCaller) {
  fs::MkDir("C:\\ZDTEMPLT");
  const std::filesystem::path log = fs::resolve("C:\\ZDTEMPLT\\THU.LOG");
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::mutex seenMutex;
  std::vector<std::filesystem::path> syncedFiles, syncedFolders;
  ScopedHook syncs(&fs::setBesideSyncHook, [&](const std::filesystem::path& host) {
    released.wait_for(std::chrono::seconds(20));
    std::lock_guard lock(seenMutex);
    syncedFiles.push_back(host);
    return 0;
  });
  ScopedHook folders(&fs::setFolderSyncObserver, [&](const std::filesystem::path& folder) {
    std::lock_guard lock(seenMutex);
    syncedFolders.push_back(folder);
  });
  // The held syncs go before the hooks' guards wait for them, also when the test ends early.
  struct LetGo {
    std::promise<void>& release;
    bool done = false;
    void now() {
      if (!done) release.set_value();
      done = true;
    }
    ~LetGo() { now(); }
  } letGo{release};

  fs::appendSyncedBeside("C:\\ZDTEMPLT\\THU.LOG", "one\r\n");
  fs::appendSyncedBeside("c:\\zdtemplt\\thu.log", "two\r\n");
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\THU.LOG"), QByteArray("one\r\ntwo\r\n"));
  const int other = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  {
    std::lock_guard lock(seenMutex);
    EXPECT_TRUE(syncedFiles.empty());
    EXPECT_TRUE(syncedFolders.empty());  // the new file's name too waits for the sync
  }
  letGo.now();
  fs::settleAppends();
  std::lock_guard lock(seenMutex);
  EXPECT_EQ(syncedFiles, (std::vector<std::filesystem::path>{log, log}));
  EXPECT_EQ(syncedFolders, (std::vector<std::filesystem::path>{log.parent_path()}));
}

// A sync beside that fails (the disk's I/O error) costs no other record: the next appends of
// that file are written as any other, and each failure goes to its appender's handler as it
// happens, with the file it lost a record of, while other files go on.
TEST_F(FsShared, ASyncBesideThatFailedLosesNoOtherRecordAndIsHandedOver) {
  fs::MkDir("C:\\ZDTEMPLT");
  const std::filesystem::path failing = fs::resolve("C:\\ZDTEMPLT") / "FRI.LOG";
  ScopedHook failure(&fs::setBesideSyncHook,
                     [&](const std::filesystem::path& host) { return host == failing ? EIO : 0; });
  std::mutex m;
  std::vector<std::pair<QString, int>> failed;
  const auto tell = [&](const fs::FailedSync& f) {
    std::lock_guard lock(m);
    failed.emplace_back(f.winPath, f.number);
  };
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\SAT.LOG", "s1\r\n", tell);
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\FRI.LOG", "one\r\n", tell);
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\FRI.LOG", "two\r\n");  // no handler: the standard error only
  fs::settleAppends();
  failure.end();
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\SAT.LOG", "s2\r\n", tell);
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\FRI.LOG", "three\r\n", tell);
  fs::settleAppends();
  {
    std::lock_guard lock(m);
    EXPECT_EQ(failed, (std::vector<std::pair<QString, int>>{{"C:\\ZDTEMPLT\\FRI.LOG", fs::DiskNotReady}}));
  }
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\FRI.LOG"), QByteArray("one\r\ntwo\r\nthree\r\n"));
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\SAT.LOG"), QByteArray("s1\r\ns2\r\n"));
}

// The bounded wait of a record that must not get ahead of the log: a sync that does not answer
// (held here) costs the waiter the bound once, and each record still on its way is named once;
// the syncs behind it are not waited for while it hangs. Once the disk answers, the wait waits
// for its syncs as before.
TEST_F(FsShared, TheBoundedWaitGivesUpOnAHeldSyncOnceAndNamesEachRecordOnce) {
  fs::MkDir("C:\\ZDTEMPLT");
  std::mutex m;
  std::condition_variable changed;
  bool released = false, waiting = false, untilWaited = false, syncedWhileWaiting = false;
  int waits = 0;
  ScopedHook syncs(&fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return released && (!untilWaited || waiting); });
    syncedWhileWaiting = waiting;
    return 0;
  });
  ScopedHook waitsSeen(&fs::setAppendSyncWaitObserver, [&](bool now) {
    std::lock_guard lock(m);
    waiting = now;
    waits += now ? 1 : 0;
    changed.notify_all();
  });
  const auto release = [&] {
    std::lock_guard lock(m);
    released = true;
    untilWaited = false;
    changed.notify_all();
  };
  // The held syncs go before the hooks' guards wait for them.
  struct Release {
    std::function<void()> now;
    ~Release() { now(); }
  } releaseAtEnd{release};
  const auto records = [](const std::vector<fs::UnsyncedAppend>& v) {
    std::vector<std::string> out;
    for (const fs::UnsyncedAppend& a : v) out.push_back(a.winPath.toStdString() + " " + a.record.toStdString());
    return out;
  };
  const auto waitsNow = [&] {
    std::lock_guard lock(m);
    return waits;
  };

  EXPECT_TRUE(fs::awaitAppendSyncsWithinBound().empty());  // nothing under way: no wait at all
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\MON.LOG", "one\r\n");
  EXPECT_EQ(records(fs::awaitAppendSyncsWithinBound()), (std::vector<std::string>{"C:\\ZDTEMPLT\\MON.LOG one\r\n"}));
  EXPECT_EQ(waitsNow(), 1);
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\MON.LOG", "two\r\n");
  EXPECT_EQ(records(fs::awaitAppendSyncsWithinBound()), (std::vector<std::string>{"C:\\ZDTEMPLT\\MON.LOG two\r\n"}));
  EXPECT_TRUE(fs::awaitAppendSyncsWithinBound().empty());
  EXPECT_EQ(waitsNow(), 1);

  release();
  fs::settleAppends();
  {
    std::lock_guard lock(m);
    untilWaited = true;  // the next sync goes on only once a waiter waits for it
  }
  fs::setAppendSyncWaitBound(std::chrono::hours(1));
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\MON.LOG", "three\r\n");
  EXPECT_TRUE(fs::awaitAppendSyncsWithinBound().empty());
  std::lock_guard lock(m);
  EXPECT_EQ(waits, 2);
  EXPECT_TRUE(syncedWhileWaiting);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\ntwo\r\nthree\r\n"));
}

// Every kept thread busy (loads, imports, printouts): a sync beside does not queue behind them.
TEST_F(FsShared, ASyncBesideNeedsNoKeptThread) {
  fs::MkDir("C:\\ZDTEMPLT");
  std::mutex m;
  std::condition_variable changed;
  bool poolReleased = false, poolTimedOut = false, syncedWhilePoolHeld = false;
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  for (int i = 0; i < fs::BackgroundTask::kThreads; ++i) {
    busy.push_back(std::make_unique<fs::BackgroundTask>([&] {
      std::unique_lock lock(m);
      // 20 s at most: a sync that waits for a kept thread fails this test instead of hanging it.
      if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return poolReleased; })) poolTimedOut = true;
    }));
  }
  const auto releasePool = [&] {
    std::lock_guard lock(m);
    poolReleased = true;
    changed.notify_all();
  };
  ScopedHook sync(&fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::lock_guard lock(m);
    syncedWhilePoolHeld = !poolReleased && !poolTimedOut;
    return 0;
  });
  struct Release {
    std::function<void()> now;
    ~Release() { now(); }
  } releaseAtEnd{releasePool};
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\TUE.LOG", "one\r\n");
  fs::settleAppends();
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(syncedWhilePoolHeld);
  }
  releasePool();
  busy.clear();
}

// A caller that must not get ahead of the records appended before it waits for their syncs:
// the sync held here goes on only once the caller waits, so a caller that did not wait would
// find it still held when it returned.
TEST_F(FsShared, AwaitingAppendSyncsWaitsForTheSyncsUnderWay) {
  fs::MkDir("C:\\ZDTEMPLT");
  std::mutex m;
  std::condition_variable changed;
  bool waiting = false, returned = false, syncedWhileWaiting = false;
  int waits = 0;
  ScopedHook waitsSeen(&fs::setAppendSyncWaitObserver, [&](bool now) {
    std::lock_guard lock(m);
    waiting = now;
    waits += now ? 1 : 0;
    changed.notify_all();
  });
  ScopedHook syncs(&fs::setBesideSyncHook, [&](const std::filesystem::path&) {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return waiting || returned; });
    syncedWhileWaiting = waiting;
    return 0;
  });
  const auto release = [&] {
    std::lock_guard lock(m);
    returned = true;
    changed.notify_all();
  };
  // The held sync goes before the hooks' guards wait for it.
  struct Release {
    std::function<void()> now;
    ~Release() { now(); }
  } releaseAtEnd{release};

  fs::awaitAppendSyncs();  // nothing under way: no wait at all
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\SUN.LOG", "one\r\n");
  fs::awaitAppendSyncs();
  release();
  fs::settleAppends();
  std::lock_guard lock(m);
  EXPECT_TRUE(syncedWhileWaiting);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(waiting);
}

// One process appends the day's play log line by line while another reads, sorts and
// saves it again and again, as the log program does: no line is lost or doubled.
TEST_F(FsShared, AppendsOfOneProcessSurviveTheRewritesOfAnother) {
  // fdatasync on a real disk costs milliseconds; a memory file system keeps this quick.
  QTemporaryDir shm(QStringLiteral("/dev/shm/zedra-test-XXXXXX"));
  if (shm.isValid()) {
    qputenv("XDG_DATA_HOME", shm.path().toUtf8());
    fs::resetForTests();
  }
  fs::MkDir("C:\\ZDTEMPLT");
  const QString log = "C:\\ZDTEMPLT\\MON.LOG";
  fs::appendDurable(log, "\"start\"\r\n");
  constexpr int kLines = 10000;

  const pid_t player = ::fork();
  if (player == 0) {
    int status = 0;
    try {
      for (int i = 0; i < kLines; ++i)
        fs::appendDurable(log, QByteArray("\"") + QByteArray::number(i) + "\",\"song\"\r\n");
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ASSERT_GT(player, 0);

  int rewrites = 0, handedBack = 0;
  for (;;) {
    int status = 0;
    const bool done = ::waitpid(player, &status, WNOHANG) == player;
    if (done) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the appending process failed";
    }
    QByteArray bytes = fs::readAll(log);
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();  // after the last line end
    std::sort(lines.begin(), lines.end());
    const QByteArray sorted = lines.join('\n') + '\n';
    const fs::KeptAppends r = fs::rewriteKeepingAppends(log, fs::ReadMark::of(bytes), sorted);
    ASSERT_TRUE(r.written) << "only appended to, never changed otherwise";
    handedBack += int(r.appended.count('\n'));
    ++rewrites;
    if (done) break;
  }

  std::map<QByteArray, int> seen;
  for (const QByteArray& line : fs::readAll(log).split('\n')) {
    if (!line.isEmpty()) ++seen[line];
  }
  ASSERT_EQ(seen.size(), size_t(kLines + 1));
  for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line.toStdString();
  EXPECT_GT(rewrites, 1);
  RecordProperty("rewrites", rewrites);
  RecordProperty("linesHandedBack", handedBack);
}

}  // namespace
}  // namespace fstest
