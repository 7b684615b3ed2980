// Files shared between processes and left by crashes: locked appends and rewrites, torn
// records, temporary files of killed rewrites, wildcard deletes of odd names.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "FsFixture.h"

namespace {

using namespace fstest;
using FsShared = FsTest;

pid_t deadPid() { return testsupport::deadProcessId(); }

void writeHost(const stdfs::path& path, const char* bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string temporaryName(const std::string& target, pid_t pid) {
  return ".~zedra-" + target + "-" + std::to_string(pid) + "-7-123456";
}

TEST_F(FsShared, TemporariesOfDeadProcessesGoAtStartAndBeforeARewriteInTheirFolder) {
  fs::MkDir("C:\\ZEDRA");
  fs::MkDir("C:\\ZDTEMPLT");
  fs::MkDir("C:\\EMPTY");
  const stdfs::path zedra = fs::resolve("C:\\ZEDRA"), templt = fs::resolve("C:\\ZDTEMPLT"),
                    empty = fs::resolve("C:\\EMPTY");
  const pid_t dead = deadPid();
  // The target's own name may hold dashes and digits.
  const std::string deadOne = temporaryName("RESET-2.DTA", dead), liveOne = temporaryName("RESET.DTA", ::getppid());
  for (const stdfs::path& folder : {zedra, templt, empty}) writeHost(folder / deadOne, "half");
  writeHost(zedra / liveOne, "being written");

  fs::initialise();  // what a program does at start
  EXPECT_EQ(hostEntries(zedra), (std::vector<std::string>{liveOne}));
  EXPECT_EQ(hostEntries(templt), (std::vector<std::string>{}));

  writeHost(templt / deadOne, "half");
  fs::writeAtomic("C:\\ZDTEMPLT\\MON.LOG", "x\r\n");
  EXPECT_EQ(hostEntries(templt), (std::vector<std::string>{"MON.LOG"}));

  // A folder holding only a crashed rewrite's leftovers counts as empty.
  writeHost(empty / deadOne, "half");
  fs::RmDir("C:\\EMPTY");
  EXPECT_FALSE(fs::exists("C:\\EMPTY"));
}

// What an import that crashed left in an audio folder: a whole staged copy is the item's
// audio when the item has none (the crash came before its rename into place), and goes
// when the item has audio of either extension; a copy still being written always goes.
TEST_F(FsShared, AWholeStagedCopyOfAnItemWithoutAudioIsPutInPlaceAtStart) {
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path wave = fs::resolve("C:\\ZDWAVE");
  const pid_t dead = deadPid();
  auto staged = [&](const std::string& base, const char* last) {
    return ".~zedra-" + base + "-" + std::to_string(dead) + "-3-" + last;
  };
  writeHost(wave / "s2.WAV", "old audio");
  writeHost(wave / staged("S1.mp3", "0"), "whole new audio");    // S1 has no audio
  writeHost(wave / staged("S2.mp3", "0"), "whole new audio");    // S2 has its .WAV
  writeHost(wave / staged("S3.mp3", "s"), "scratch copy");        // a new item's copy
  writeHost(wave / staged("copy", "p"), "half a copy");           // still being written
  writeHost(wave / staged("M-1.wav", "0"), "dashes in the name");  // M-1 has no audio

  fs::initialise();  // what a program does at start
  EXPECT_EQ(hostEntries(wave), (std::vector<std::string>{"M-1.wav", "S1.mp3", "s2.WAV"}));
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\S1.MP3"), QByteArray("whole new audio"));
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\S2.WAV"), QByteArray("old audio"));

  // Another drive's audio folder is seen to before the next copy into it.
  stdfs::create_directories(fs::driveFolder(QChar('D')));
  fs::MkDir("D:\\ZDWAVE");
  fs::MkDir("D:\\MUSIC");
  fs::writeAtomic("D:\\MUSIC\\SONG.wav", "song");
  writeHost(fs::resolve("D:\\ZDWAVE") / staged("S9.wav", "0"), "whole");
  fs::copyToStaging("D:\\MUSIC\\SONG.wav", "D:\\ZDWAVE\\" + fs::stagingName("S8.wav"));
  EXPECT_EQ(fs::listFiles("D:\\ZDWAVE", "*"), QStringList{"S9.wav"});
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
    EXPECT_EQ(fs::wholeRecordsLength("C:\\ZDTEMPLT\\MON.LOG"), qint64(strlen(c.after)));
    EXPECT_EQ(fs::cutTornTail("C:\\ZDTEMPLT\\MON.LOG"), c.before.size() - qint64(strlen(c.after)));
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\Mon.LOG"), QByteArray(c.after));
  }
  // A missing log stays missing.
  EXPECT_EQ(fs::cutTornTail("C:\\ZDTEMPLT\\TUE.LOG"), 0);
  EXPECT_EQ(fs::cutTornTail("C:\\NOFOLDER\\TUE.LOG"), 0);
  EXPECT_FALSE(fs::exists("C:\\ZDTEMPLT\\TUE.LOG"));
  EXPECT_EQ(errorOf([] { fs::wholeRecordsLength("C:\\ZDTEMPLT\\TUE.LOG"); }), fs::FileNotFound);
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

TEST_F(FsShared, KillWithAWildcardDeletesNamesHoldingWildcardsAsNames) {
  fs::MkDir("C:\\ZDWAVE");
  // Names another program may have made: the layer itself refuses * and ? in a name.
  for (const char* name : {"a*b.wav", "c?.wav", "M1.wav", "keep.mp3"})
    writeHost(fs::resolve("C:\\ZDWAVE") / name, "x");
  fs::Kill("C:\\ZDWAVE\\*.wav");
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDWAVE")), (std::vector<std::string>{"keep.mp3"}));
  writeHost(fs::resolve("C:\\ZDWAVE") / "a*b.wav", "x");
  writeHost(fs::resolve("C:\\ZDWAVE") / "aXb.wav", "x");
  fs::Kill("C:\\ZDWAVE\\a*b.wav");  // the pattern matches both
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDWAVE")), (std::vector<std::string>{"keep.mp3"}));
}

TEST_F(FsShared, ARewriteKeepsAndHandsBackTheRecordsAppendedSinceItsRead) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "b\r\n");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "a\r\n");
  const QByteArray read = fs::readAll("C:\\ZDTEMPLT\\MON.LOG");
  fs::appendDurable("C:\\ZDTEMPLT\\Mon.LOG", "c\r\n");
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", fs::readAll("C:\\ZDTEMPLT\\MON.LOG") + "torn");

  EXPECT_EQ(fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\MON.LOG", read.size(), QByteArray("a\r\nb\r\n")),
            QByteArray("c\r\n"));
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("a\r\nb\r\nc\r\n"));

  // Nothing appended: nothing handed back. A file shorter than what was read was replaced
  // by someone else: nothing is taken from it. A missing file is made.
  EXPECT_EQ(fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\MON.LOG", 9, QByteArray("x\r\n")), QByteArray());
  EXPECT_EQ(fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\MON.LOG", 100, QByteArray("y\r\n")), QByteArray());
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("y\r\n"));
  EXPECT_EQ(fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\TUE.LOG", 0,
                                      [](const QByteArray& added) { return "new\r\n" + added; }),
            QByteArray());
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), QByteArray("new\r\n"));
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
    handedBack += int(fs::rewriteKeepingAppends(log, bytes.size(), sorted).count('\n'));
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

using FsStale = FsTest;

// A start after a crash often gets the process id of the run that crashed (a station that
// logs in by itself), and counts its names from 0 again: a temporary written before this
// process began is stale whatever id it carries, and a copy whose name is still taken
// passes on to the next one.
TEST_F(FsStale, TemporariesOlderThanTheProcessGoWhateverIdTheyCarry) {
  fs::MkDir("C:\\ZEDRA");
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path zedra = fs::resolve("C:\\ZEDRA"), wave = fs::resolve("C:\\ZDWAVE");
  // Stamped `secondsAgo` before now (0: as written).
  const auto written = [&](const stdfs::path& path, long secondsAgo) {
    writeHost(path, "left");
    if (secondsAgo == 0) return;
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const std::string own = std::to_string(::getpid()), parent = std::to_string(::getppid());
  // This process's own id, from before it began; a running process's, from before that one
  // began (a day after the epoch); the same process's, being written now.
  written(zedra / (".~zedra-RESET.DTA-" + own + "-0-77"), 60);
  written(wave / (".~zedra-copy-" + own + "-1-p"), 60);
  written(zedra / (".~zedra-SETS.DTA-" + parent + "-4-12"), time(nullptr) - 86400);
  written(zedra / (".~zedra-RESET.DTA-" + parent + "-3-12"), 0);

  fs::resetForTests();  // the next start
  EXPECT_EQ(hostEntries(zedra), (std::vector<std::string>{".~zedra-RESET.DTA-" + parent + "-3-12"}));
  fs::cleanUpFolder("C:\\ZDWAVE");
  EXPECT_EQ(hostEntries(wave), std::vector<std::string>{});

  // Names this run would take next, held by files made since it began.
  fs::MkDir("C:\\MUSIC");
  fs::writeAtomic("C:\\MUSIC\\SONG.wav", "song");
  const QString staged = "C:\\ZDWAVE\\" + fs::stagingName("S1.wav");
  for (int n = 0; n < 4; ++n) written(wave / (".~zedra-copy-" + own + "-" + std::to_string(n) + "-p"), 0);
  fs::copyToStaging("C:\\MUSIC\\SONG.wav", staged);
  EXPECT_EQ(fs::readAll(staged), QByteArray("song"));
  EXPECT_EQ(hostEntries(wave).size(), 5u);
}

}  // namespace
