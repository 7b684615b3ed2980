// Staged copies, and what crashed rewrites and copies leave behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

pid_t deadPid() { return testsupport::deadProcessId(); }

std::string temporaryName(const std::string& target, pid_t pid) {
  return ".~zedra-" + target + "-" + std::to_string(pid) + "-7-123456";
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
  // Two whole copies of one item without audio (imports of a .wav and an .mp3 for it, both
  // cut short): one of them becomes its audio, never both.
  writeHost(wave / staged("S4.wav", "0"), "whole wav");
  writeHost(wave / staged("s4.MP3", "0"), "whole mp3");

  fs::initialise();  // what a program does at start
  std::vector<std::string> entries = hostEntries(wave);
  const auto s4 = std::find_if(entries.begin(), entries.end(),
                               [](const std::string& n) { return n.starts_with("S4.") || n.starts_with("s4."); });
  ASSERT_NE(s4, entries.end()) << "the item keeps one of its copies";
  EXPECT_EQ(fs::readAll(QStringLiteral("C:\\ZDWAVE\\") + QString::fromStdString(*s4)),
            QByteArray(*s4 == "S4.wav" ? "whole wav" : "whole mp3"));
  entries.erase(s4);
  EXPECT_EQ(entries, (std::vector<std::string>{"M-1.wav", "S1.mp3", "s2.WAV"}));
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
}  // namespace fstest
