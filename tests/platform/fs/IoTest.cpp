// Whole-file reads and writes, durability, file and folder operations, error numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FsFixture.h"
#include "platform/fs/Background.h"

namespace {

using namespace fstest;
using FsIo = FsTest;

TEST_F(FsIo, ReadErrorsTellFileFolderAndDriveApart) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  struct Case {
    const char* path;
    int number;
  } cases[] = {
      {"C:\\ZEDRA\\MISSING.DTA", fs::FileNotFound},
      {"C:\\NOWHERE\\RESET.DTA", fs::PathNotFound},
      {"C:\\ZEDRA\\RESET.DTA\\X", fs::PathNotFound},
      {"Q:\\ZEDRA\\RESET.DTA", fs::DeviceUnavailable},
      {"C:\\ZEDRA", fs::PathFileAccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf([&] { fs::readAll(c.path); }), c.number) << c.path;
    EXPECT_EQ(errorOf([&] { fs::FileLen(c.path); }), c.number) << c.path;
    EXPECT_EQ(errorOf([&] { fs::FileDateTime(c.path); }), c.number) << c.path;
  }
  EXPECT_EQ(fs::FileLen("c:\\zedra\\reset.dta"), 1);
  const QDateTime written(QDate(2026, 1, 5), QTime(23, 58, 7));
  const timespec times[2] = {{written.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, fs::resolve("C:\\ZEDRA\\RESET.DTA").c_str(), times, 0), 0);
  EXPECT_EQ(fs::FileDateTime("c:\\zedra\\reset.dta"), written);
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("1"));
}

TEST_F(FsIo, AFolderReaderAnswersAsReadAllOfEachPath) {
  fs::MkDir("C:\\ZDDATA");
  fs::MkDir("C:\\ZDDATA\\SUB");
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "\"187.4\",\"M1\"\r\n");
  fs::writeAtomic("C:\\ZDDATA\\l2.dat", "liner\r\n");
  fs::writeAtomic("C:\\ZDDATA\\TORN.DAT", "a\r\nb");  // an append under way
  fs::writeAtomic("C:\\ZDDATA\\SUB\\S1.DAT", "inner\r\n");
  fs::ChDir("C:\\");
  const char* folders[] = {"C:\\ZDDATA", "c:\\zddata", "ZDDATA", "C:\\ZDDATA\\", "C:\\", "C:\\NOWHERE", "Q:\\X", "C:\\..\\X"};
  const char* names[] = {"M1.DAT", "m1.dat", "L2.DAT", "TORN.DAT", "MISSING.DAT", "SUB", "SUB\\S1.DAT", "..", ".",
                         "*.DAT", "", "a:b", "ZDDATA\\M1.DAT"};
  for (const char* folder : folders) {
    fs::FolderReader reader{QString(folder)};
    for (const char* name : names) {
      const QString path = reader.pathOf(name);
      QByteArray expected, got;
      const int expectedError = errorOf([&] { expected = fs::readAll(path); });
      const int error = errorOf([&] { got = reader.read(name); });
      EXPECT_EQ(error, expectedError) << folder << " + " << name;
      EXPECT_EQ(got, expected) << folder << " + " << name;
    }
  }
  fs::FolderReader data{"C:\\ZDDATA"};
  EXPECT_EQ(data.pathOf("M1.DAT"), "C:\\ZDDATA\\M1.DAT");
  EXPECT_EQ(data.read("m1.dat"), QByteArray("\"187.4\",\"M1\"\r\n"));
  EXPECT_EQ(data.read("TORN.DAT"), QByteArray("a\r\nb"));
  // A test fault on a file or its folder reaches each read.
  fs::injectFault("C:\\ZDDATA\\M1.DAT", fs::DiskNotReady);
  EXPECT_EQ(errorOf([&] { data.read("M1.DAT"); }), fs::DiskNotReady);
  EXPECT_EQ(data.read("L2.DAT"), QByteArray("liner\r\n"));
  fs::injectFault("C:\\ZDDATA", fs::PermissionDenied);
  EXPECT_EQ(errorOf([&] { data.read("L2.DAT"); }), fs::PermissionDenied);
  fs::clearFaults();
  EXPECT_EQ(data.read("M1.DAT"), QByteArray("\"187.4\",\"M1\"\r\n"));
}

TEST_F(FsIo, AFolderReadAheadAnswersAsEachReadWouldWhateverTheCallerAsks) {
  // More names than the threads hold at a time, files missing and torn among them, names
  // asked out of order, passed over and never asked for, and a fault set midway.
  fs::MkDir("C:\\ZDDATA");
  const std::string folder = fs::resolve("C:\\ZDDATA").string();
  QStringList names;
  for (int i = 0; i < 5000; ++i) {
    const QString name = QStringLiteral("M%1.DAT").arg(i);
    names << name;
    if (i % 997 == 5) continue;  // listed, gone by now
    QFile f(QString::fromStdString(folder) + "/" + name);  // no sync: thousands of files
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(i % 1000 == 7 ? QByteArray("torn") : QByteArray::number(i) + "\r\n");
  }
  names.insert(100, "SUB\\X.DAT");
  names.insert(200, "m300.dat");
  const auto expect = [](fs::FolderReader& data, const QString& name) {
    QByteArray expected, got;
    const int expectedError = errorOf([&] { expected = fs::readAll(data.pathOf(name)); });
    EXPECT_EQ(errorOf([&] { got = data.read(name); }), expectedError) << name.toStdString();
    EXPECT_EQ(got, expected) << name.toStdString();
  };
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (i % 50 == 3) continue;             // passed over
      if (i == 1500) expect(data, "M4999.DAT");  // out of order
      if (i == 3000) fs::injectFault("C:\\ZDDATA\\" + names[i + 1], fs::DiskNotReady);
      if (i == 3010) fs::clearFaults();
      expect(data, names[i]);
    }
  }
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    expect(data, names[0]);
    data.readAhead({"M9.DAT", "M8.DAT"});  // replaces the names
    expect(data, "M9.DAT");
    expect(data, "M8.DAT");
    data.readAhead(names);
  }  // ends with nearly every name unread
  // Kept threads all busy: the caller reads every name itself (a plain task never runs
  // on its caller, so none of these waits for this thread).
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  for (int t = 0; t < fs::BackgroundTask::kThreads; ++t)
    busy.push_back(std::make_unique<fs::BackgroundTask>([&] {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
    }));
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    for (qsizetype i = 0; i < 300; ++i) expect(data, names[i]);
  }
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
}

TEST_F(FsIo, WholeReadsOfEverySizeComeBackByteForByte) {
  // Small files are read through a stack buffer, larger ones sized first: the sizes around
  // the change and well past it, with bytes that show any piece put in the wrong place.
  fs::MkDir("C:\\ZDDATA");
  fs::FolderReader data{"C:\\ZDDATA"};
  for (const int size : {0, 1, 8191, 8192, 8193, 16385, 100001}) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char(i % 251);
    if (size > 0) bytes[size - 1] = '\n';
    const QString name = QStringLiteral("F%1.DAT").arg(size);
    fs::writeAtomic(data.pathOf(name), bytes);
    EXPECT_EQ(fs::readAll(data.pathOf(name)), bytes) << size;
    EXPECT_EQ(data.read(name), bytes) << size;
  }
}

TEST_F(FsIo, WriteAtomicReplacesWholeAndKeepsNoTemporary) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\PIKNAME.DTA", QByteArray(100000, 'a'));
  fs::writeAtomic("C:\\ZEDRA\\PIKNAME.DTA", "short");
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\PIKNAME.DTA"), QByteArray("short"));
  fs::writeAtomic("C:\\ZEDRA\\EMPTY.DTA", QByteArray());
  EXPECT_EQ(fs::FileLen("C:\\ZEDRA\\EMPTY.DTA"), 0);
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZEDRA")), (std::vector<std::string>{"EMPTY.DTA", "PIKNAME.DTA"}));
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\NOWHERE\\X.DTA", "x"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\ZEDRA", "x"); }), fs::PathFileAccess);
}

TEST_F(FsIo, RewriteInterruptedBeforeItsRenameLeavesTheOldFileWhole) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "old contents\r\n");
  const auto before = hostEntries(fs::resolve("C:\\ZEDRA"));
  for (int number : {int(fs::DiskFull), int(fs::DiskNotReady)}) {
    fs::injectCommitFault("c:\\zedra\\reset.dta", number);
    EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", QByteArray(70000, 'n')); }), number);
    EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\ZEDRA\\RESET.DTA", "C:\\ZEDRA\\RESET.DTA"); }), fs::PermissionDenied);
    EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("old contents\r\n"));
    EXPECT_EQ(hostEntries(fs::resolve("C:\\ZEDRA")), before);
  }
  fs::injectCommitFault("C:\\ZEDRA\\RESET.DTA", 0);
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "new");
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("new"));
}

TEST_F(FsIo, FullDiskIsErrorSixtyOneAndLosesNothing) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "one\r\n");
  fs::writeAtomic("C:\\ZDTEMPLT\\ROCK.TPT", "template");

  fs::injectFault("C:\\ZDTEMPLT\\MON.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT\\Mon.LOG", "two\r\n"); }), fs::DiskFull);
  fs::injectFault("C:\\ZDTEMPLT\\MON.LOG", 0);

  // Found only at flush: the record is cut back off, never left half written.
  fs::injectCommitFault("C:\\ZDTEMPLT\\MON.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "two\r\n"); }), fs::DiskFull);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\n"));

  fs::injectCommitFault("C:\\ZDTEMPLT\\COPY.TPT", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\ZDTEMPLT\\ROCK.TPT", "C:\\ZDTEMPLT\\COPY.TPT"); }), fs::DiskFull);
  EXPECT_FALSE(fs::exists("C:\\ZDTEMPLT\\COPY.TPT"));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDTEMPLT")), (std::vector<std::string>{"MON.LOG", "ROCK.TPT"}));
}

TEST_F(FsIo, RealNoSpaceFromTheDeviceIsDiskFull) {
  // /dev/full answers every write with ENOSPC, as a full disk does.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  fs::MkDir("C:\\ZEDRA");
  stdfs::create_symlink("/dev/full", fs::resolve("C:\\ZEDRA\\ZDERROR.LOG"));
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZEDRA\\ZDERROR.LOG", "\"R 01-02-03 x\"\r\n"); }), fs::DiskFull);
}

TEST_F(FsIo, AppendDurableCreatesAndAppendsWholeRecords) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\TUE.LOG", "a\r\n");
  fs::appendDurable("c:\\zdtemplt\\tue.log", "b\r\n");
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), QByteArray("a\r\nb\r\n"));
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\NOWHERE\\TUE.LOG", "x"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT", "x"); }), fs::PathFileAccess);
}

TEST_F(FsIo, InjectedFaultsReachTheCallerForAPathAndEverythingBelowIt) {
  fs::MkDir("C:\\ZDWAVE");
  fs::writeAtomic("C:\\ZDWAVE\\M1.wav", "RIFF");
  fs::writeAtomic("C:\\ZDWAVEX.DAT", "other");
  fs::injectFault("c:/zdwave", fs::PathNotFound);
  const std::function<void()> ops[] = {
      [] { fs::readAll("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::writeAtomic("C:\\ZDWAVE\\M2.wav", "x"); },
      [] { fs::appendDurable("C:\\ZDWAVE\\M1.wav", "x"); },
      [] { fs::FileCopy("C:\\ZDWAVEX.DAT", "C:\\ZDWAVE\\M3.wav"); },
      [] { fs::FileLen("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::Kill("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::listFiles("C:\\ZDWAVE", "*"); },
      [] { fs::ChDir("C:\\ZDWAVE"); },
      [] { fs::checkFault("C:\\ZDWAVE\\SUB\\M1.wav"); },
  };
  for (const auto& op : ops) EXPECT_EQ(errorOf(op), fs::PathNotFound);
  EXPECT_FALSE(fs::fileExists("C:\\ZDWAVE\\M1.wav"));
  // A sibling whose name merely starts the same is untouched.
  EXPECT_EQ(fs::readAll("C:\\ZDWAVEX.DAT"), QByteArray("other"));
  fs::ChDir("C:\\");
  EXPECT_EQ(errorOf([] { fs::checkFault("zdwave\\m1.wav"); }), fs::PathNotFound);

  fs::clearFaults();
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\M1.wav"), QByteArray("RIFF"));
  fs::checkFault("C:\\ZDWAVE\\M1.wav");
}

TEST_F(FsIo, FoldersAndFilesAreMadeAndRemoved) {
  fs::MkDir("C:\\ZDDATA");
  EXPECT_TRUE(fs::dirExists("c:\\zddata"));
  EXPECT_FALSE(fs::fileExists("C:\\ZDDATA"));
  EXPECT_EQ(errorOf([] { fs::MkDir("C:\\zddata"); }), fs::PathFileAccess);
  EXPECT_EQ(errorOf([] { fs::MkDir("C:\\A\\B"); }), fs::PathNotFound);
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "x");
  EXPECT_TRUE(fs::exists("C:\\ZDDATA\\m1.dat"));
  EXPECT_EQ(errorOf([] { fs::RmDir("C:\\ZDDATA"); }), fs::PathFileAccess);
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\ZDDATA"); }), fs::PathFileAccess);
  fs::Kill("c:\\zddata\\m1.dat");
  EXPECT_FALSE(fs::exists("C:\\ZDDATA\\M1.DAT"));
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\ZDDATA\\M1.DAT"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\NOWHERE\\M1.DAT"); }), fs::PathNotFound);
  fs::RmDir("C:\\ZDDATA");
  EXPECT_FALSE(fs::exists("C:\\ZDDATA"));
  EXPECT_EQ(errorOf([] { fs::RmDir("C:\\ZDDATA"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::RmDir("C:\\"); }), fs::PathFileAccess);
}

TEST_F(FsIo, FileCopyReplacesTheTargetAndRefusesCopyingOntoItself) {
  linkDriveD("usb");
  fs::MkDir("C:\\IMPORT");
  fs::MkDir("D:\\ZDWAVE");
  QByteArray audio(300000, '\0');
  for (int i = 0; i < audio.size(); ++i) audio[i] = char(i * 7);
  fs::writeAtomic("C:\\IMPORT\\M1.wav", audio);
  fs::writeAtomic("D:\\ZDWAVE\\m1.WAV", "old");
  fs::FileCopy("c:\\import\\m1.wav", "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(fs::readAll("D:\\ZDWAVE\\M1.WAV"), audio);
  EXPECT_EQ(fs::listFiles("D:\\ZDWAVE", "*"), QStringList{"m1.WAV"});

  // The same file under another spelling, or through the current directory.
  fs::ChDir("C:\\IMPORT");
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "m1.WAV"); }), fs::PermissionDenied);
  EXPECT_EQ(fs::readAll("C:\\IMPORT\\M1.wav"), audio);

  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\NONE.wav", "D:\\ZDWAVE\\X.wav"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "D:\\NOWHERE\\X.wav"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "E:\\ZDWAVE\\X.wav"); }), fs::DeviceUnavailable);
}

TEST_F(FsIo, NameReplacesTheTargetAndAStagingFileStaysOutOfListings) {
  fs::MkDir("C:\\ZDWAVE");
  fs::writeAtomic("C:\\ZDWAVE\\s1.wav", "old");
  const QString staged = "C:\\ZDWAVE\\" + fs::stagingName("S1.WAV");
  fs::writeAtomic(staged, "new");
  EXPECT_EQ(fs::listFiles("C:\\ZDWAVE", "*"), QStringList{"s1.wav"});
  fs::Name(staged, "C:\\ZDWAVE\\S1.WAV");  // the name differing in case is the one file
  EXPECT_EQ(fs::listFiles("C:\\ZDWAVE", "*"), QStringList{"s1.wav"});
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\S1.WAV"), QByteArray("new"));
  EXPECT_FALSE(fs::fileExists(staged));
  EXPECT_EQ(errorOf([&] { fs::Name(staged, "C:\\ZDWAVE\\X.WAV"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::Name("C:\\ZDWAVE\\S1.WAV", "C:\\ZDWAVE"); }), fs::PathFileAccess);
}

// The importers' copy: the work handed to it runs while the data goes to disk and sees
// the whole copy; a failure of that work or of the copy leaves no staging file.
TEST_F(FsIo, StagedCopyRunsWorkMeanwhileAndLeavesNothingOnFailure) {
  fs::MkDir("C:\\ZDWAVE");
  fs::MkDir("C:\\IMPORT");
  const QByteArray audio(300000, 'w');
  fs::writeAtomic("C:\\IMPORT\\SONG.wav", audio);
  // An own staging name is taken exactly, never another spelling of it.
  const QString staged = "C:\\ZDWAVE\\" + fs::stagingName("M1.wav");
  const stdfs::path lower = fs::resolve("C:\\ZDWAVE") / staged.mid(10).toLower().toStdString();
  ASSERT_TRUE(QFile(QString::fromStdString(lower.string())).open(QIODevice::WriteOnly));
  EXPECT_EQ(fs::resolve(staged).filename().string(), staged.mid(10).toStdString());
  stdfs::remove(lower);

  // The copy takes the staging name only once it is whole on disk: while it is measured it
  // is under a name of its own, which a crash leaves to be removed.
  QByteArray seen;
  bool stagedMeanwhile = true;
  fs::copyToStaging("C:\\IMPORT\\SONG.wav", staged, [&](const stdfs::path& copy) {
    QFile f(QString::fromStdString(copy.string()));
    if (f.open(QIODevice::ReadOnly)) seen = f.readAll();
    stagedMeanwhile = fs::fileExists(staged);
  });
  EXPECT_EQ(seen, audio);
  EXPECT_FALSE(stagedMeanwhile);
  EXPECT_EQ(fs::readAll(staged), audio);
  fs::Name(staged, "C:\\ZDWAVE\\M1.wav", fs::FolderSync::ByCaller);
  fs::syncFolderOf("C:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDWAVE")), std::vector<std::string>{"M1.wav"});

  const QString again = "C:\\ZDWAVE\\" + fs::stagingName("M2.wav");
  EXPECT_THROW(fs::copyToStaging("C:\\IMPORT\\SONG.wav", again,
                                 [](const stdfs::path&) { throw std::runtime_error("measure"); }),
               std::runtime_error);
  EXPECT_EQ(errorOf([&] { fs::copyToStaging("C:\\IMPORT\\NONE.wav", again); }), fs::FileNotFound);
  fs::injectFault(again, fs::DiskFull);
  EXPECT_EQ(errorOf([&] { fs::copyToStaging("C:\\IMPORT\\SONG.wav", again); }), fs::DiskFull);
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDWAVE")), std::vector<std::string>{"M1.wav"});
}

// What must be durable before a rewrite replaces a file is waited for in its hook: the
// file still holds its old contents there, and a hook that fails leaves them.
TEST_F(FsIo, WriteAtomicRunsItsHookJustBeforeReplacing) {
  fs::MkDir("C:\\ZDDATA");
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "old");
  QByteArray atHook;
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "new", [&] {
    QFile f(QString::fromStdString(fs::resolve("C:\\ZDDATA\\M1.DAT").string()));  // the writer holds its lock
    if (f.open(QIODevice::ReadOnly)) atHook = f.readAll();
  });
  EXPECT_EQ(atHook, QByteArray("old"));
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("new"));
  EXPECT_EQ(errorOf([] {
              fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "newer", [] { throw fs::FileError(fs::PermissionDenied, "audio"); });
            }),
            fs::PermissionDenied);
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("new"));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDDATA")), std::vector<std::string>{"M1.DAT"});
}

// Tasks on the kept threads: what one throws comes back from wait(), its last step runs
// before wait() returns, and with every kept thread busy a task waits for the next one
// free, unless its caller chose to run it itself.
TEST_F(FsIo, BackgroundTasksReportTheirFailureAndRunHereOnlyWhenTheCallerSaysSo) {
  fs::BackgroundTask failing([] { throw fs::FileError(fs::DiskFull, "x"); });
  EXPECT_EQ(errorOf([&] { failing.wait(); }), fs::DiskFull);
  EXPECT_EQ(errorOf([&] { failing.wait(); }), 0) << "told once";

  std::atomic<bool> last{false};
  {
    fs::BackgroundTask t([] {}, [&] { last = true; });
    t.wait();
    EXPECT_TRUE(last);
  }

  // Every kept thread taken by a task that waits for this thread (one run here returns
  // at once instead, so a fault fails the test rather than hangs it).
  const auto caller = std::this_thread::get_id();
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> ranHere{0};
  const auto waitForRelease = [&] {
    if (std::this_thread::get_id() == caller) {
      ++ranHere;
      return;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  };
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  for (int t = 0; t < fs::BackgroundTask::kThreads; ++t)
    busy.push_back(std::make_unique<fs::BackgroundTask>(waitForRelease));
  EXPECT_EQ(ranHere, 0) << "a task runs here only when its caller says so";
  bool hereRanHere = false;
  fs::BackgroundTask here(fs::BackgroundTask::HereIfBusy{},
                          [&] { hereRanHere = std::this_thread::get_id() == caller; });
  EXPECT_TRUE(hereRanHere);
  EXPECT_TRUE(here.done()) << "done before it was even constructed";
  std::atomic<bool> queuedRanHere{false}, queuedRan{false};
  fs::BackgroundTask queued([&] {
    queuedRanHere = std::this_thread::get_id() == caller;
    queuedRan = true;
  });
  EXPECT_FALSE(queued.done()) << "no kept thread is free yet";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  for (auto& t : busy) t->wait();
  queued.wait();
  EXPECT_TRUE(queuedRan);
  EXPECT_FALSE(queuedRanHere);
  EXPECT_EQ(ranHere, 0);
}

// Jobs nobody waits for alone: the newest first, never more at once than asked, none
// started while held, and a queue let go drops what has not started.
TEST_F(FsIo, ABackgroundQueueRunsTheNewestFirstAndNoMoreAtOnceThanAsked) {
  std::mutex m;
  std::vector<int> order;
  int running = 0, most = 0;
  const auto job = [&](int n) {
    return [&, n] {
      {
        std::lock_guard lock(m);
        most = std::max(most, ++running);
        order.push_back(n);
      }
      std::lock_guard lock(m);
      --running;
    };
  };
  {
    fs::BackgroundQueue one(1);
    one.hold(true);
    for (int n = 1; n <= 4; ++n) one.add(job(n));
    one.hold(false);
    one.settle();
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(most, 1);
    one.settle();  // nothing left: returns at once
  }
  order.clear();
  {
    fs::BackgroundQueue two(2);
    for (int n = 1; n <= 40; ++n) {
      two.add(job(n));
      if (n == 20) two.add([] { throw std::runtime_error("nobody waits for it alone"); });
    }
    two.settle();
    EXPECT_EQ(order.size(), 40u) << "a job that throws stops no other";
    EXPECT_LE(most, 2);
    two.hold(true);
    two.add(job(99));
  }  // let go while held: never runs
  EXPECT_EQ(order.size(), 40u);
}

TEST_F(FsIo, ExistenceChecksNeverThrow) {
  for (const char* p : {"", "..", "Q:\\X", "C:\\NOWHERE\\X", "C:\\*"}) {
    EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::fileExists(p)) << p;
    EXPECT_FALSE(fs::dirExists(p)) << p;
  }
  EXPECT_TRUE(fs::dirExists("C:\\"));
  EXPECT_TRUE(fs::exists("C:"));
}

TEST_F(FsIo, PermissionDeniedIsSeventy) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  fs::MkDir("C:\\LOCKED");
  fs::writeAtomic("C:\\LOCKED\\A.DAT", "x");
  const stdfs::path host = fs::resolve("C:\\LOCKED");
  ::chmod((host / "A.DAT").c_str(), 0);
  ::chmod(host.c_str(), 0555);
  EXPECT_EQ(errorOf([] { fs::readAll("C:\\LOCKED\\A.DAT"); }), fs::PermissionDenied);
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\LOCKED\\B.DAT", "x"); }), fs::PermissionDenied);
  ::chmod(host.c_str(), 0755);
}

TEST_F(FsIo, ResolveAndCheckFaultAreSafeFromAnotherThread) {
  fs::MkDir("C:\\ZDWAVE");
  fs::MkDir("C:\\ZDDATA");
  std::thread audio([] {
    for (int i = 0; i < 2000; ++i) {
      (void)fs::resolve("C:\\ZDWAVE\\M1.wav");
      try {
        fs::checkFault("C:\\ZDWAVE\\M1.wav");
      } catch (const fs::FileError&) {
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    fs::ChDir(i % 2 ? "C:\\ZDWAVE" : "C:\\ZDDATA");
    fs::injectFault("C:\\ZDWAVE\\M1.wav", i % 2 ? fs::DiskNotReady : 0);
  }
  audio.join();
  EXPECT_EQ(fs::CurDir(), "C:\\ZDWAVE");
}

using FsNew = FsTest;

// A new file never takes the place of another of its name in any case, even one made while
// it was being written: the call says so and leaves the other as it is.
TEST_F(FsNew, ANewFileOrNameNeverGoesOverAnotherInAnyCase) {
  fs::MkDir("C:\\ZDDATA");
  const stdfs::path data = fs::resolve("C:\\ZDDATA");
  EXPECT_TRUE(fs::createNew("C:\\ZDDATA\\M1.DAT", "ours"));
  EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\M1.DAT", "again"));
  EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\m1.dat", "again"));
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("ours"));
  const struct {
    const char* theirs;
  } meanwhile[] = {{"M2.DAT"}, {"m2.dat"}};
  for (const auto& c : meanwhile) {
    SCOPED_TRACE(c.theirs);
    EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\M2.DAT", "ours", [&] {
      std::FILE* f = std::fopen((data / c.theirs).c_str(), "w");
      std::fputs("theirs", f);
      std::fclose(f);
    }));
    EXPECT_EQ(hostEntries(data), (std::vector<std::string>{"M1.DAT", c.theirs}));
    EXPECT_EQ(testsupport::readHostFile(QStringLiteral("C:\\ZDDATA\\") + c.theirs), QByteArray("theirs"));
    stdfs::remove(data / c.theirs);
  }
  // A failure before the name is taken leaves nothing.
  EXPECT_EQ(errorOf([] { fs::createNew("C:\\ZDDATA\\M3.DAT", "x", [] { throw fs::FileError(fs::DiskFull, "x"); }); }),
            fs::DiskFull);
  EXPECT_EQ(hostEntries(data), std::vector<std::string>{"M1.DAT"});

  // A rename that takes no name of another file, in any case.
  fs::MkDir("C:\\ZDWAVE");
  const QString staged = "C:\\ZDWAVE\\" + fs::scratchName("M1.wav");
  fs::writeAtomic(staged, "new");
  const auto identity = fs::identityOf(staged);
  ASSERT_TRUE(identity.has_value());
  fs::writeAtomic("C:\\ZDWAVE\\M1.WAV", "theirs");
  EXPECT_FALSE(fs::NameIfFree(staged, "C:\\ZDWAVE\\M1.WAV"));
  EXPECT_FALSE(fs::NameIfFree(staged, "C:\\ZDWAVE\\m1.wav"));
  EXPECT_TRUE(fs::NameIfFree(staged, "C:\\ZDWAVE\\M2.wav"));
  EXPECT_EQ(fs::identityOf("C:\\ZDWAVE\\M2.wav"), identity);
  EXPECT_NE(fs::identityOf("C:\\ZDWAVE\\M1.WAV"), identity);
  EXPECT_FALSE(fs::identityOf(staged).has_value());
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\M1.WAV"), QByteArray("theirs"));
  EXPECT_EQ(errorOf([&] { fs::NameIfFree(staged, "C:\\ZDWAVE\\M3.wav"); }), fs::FileNotFound);
}

}  // namespace
