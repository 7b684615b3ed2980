// Drive letters, Windows paths, case-insensitive names, current drive and directories.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

#include "FsFixture.h"

namespace {

using namespace fstest;
using FsPaths = FsTest;

TEST_F(FsPaths, DataRootFollowsXdgDataHomeAndDriveCIsCreated) {
  EXPECT_EQ(fs::dataRoot(), stdfs::path(dataHome->path().toStdString()) / "zedra");
  EXPECT_EQ(fs::driveFolder(QChar('c')), fs::dataRoot() / "drives" / "C");
  EXPECT_TRUE(stdfs::is_directory(fs::driveFolder(QChar('C'))));
  EXPECT_EQ(fs::drives(), QList<QChar>{QChar('C')});
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(), "C:\\");
}

TEST_F(FsPaths, NamesDifferingOnlyInCaseAreOneFile) {
  fs::MkDir("c:\\zedra");
  fs::writeAtomic("c:\\zedra\\overlap.dta", "first");
  fs::writeAtomic("C:\\ZEDRA\\OVERLAP.DTA", "second");
  EXPECT_EQ(fs::readAll("C:/Zedra/Overlap.Dta"), QByteArray("second"));
  // The folder keeps the spelling it was created with and holds one file.
  EXPECT_EQ(hostEntries(fs::driveFolder(QChar('C'))), std::vector<std::string>{"zedra"});
  EXPECT_EQ(hostEntries(fs::driveFolder(QChar('C')) / "zedra"), std::vector<std::string>{"overlap.dta"});
}

TEST_F(FsPaths, CreatingBesideANameDifferingInCaseReusesThatName) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\Mon.LOG", "player\r\n");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "log program\r\n");
  fs::writeAtomic("C:\\zdtemplt\\TUE.log", "a");
  fs::writeAtomic("C:\\ZDTEMPLT\\Tue.Log", "b");
  EXPECT_EQ(fs::listFiles("C:\\ZDTEMPLT", "*"), (QStringList{"Mon.LOG", "TUE.log"}));
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\mon.log"), QByteArray("player\r\nlog program\r\n"));
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), QByteArray("b"));
}

TEST_F(FsPaths, ExactNameWinsOverACaseInsensitiveMatch) {
  testsupport::writeHostFile("C:\\X\\a.txt", "lower");
  const stdfs::path folder = fs::driveFolder(QChar('C')) / "X";
  {
    std::FILE* f = std::fopen((folder / "A.TXT").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("upper", f);
    std::fclose(f);
  }
  EXPECT_EQ(fs::readAll("C:\\X\\a.txt"), QByteArray("lower"));
  EXPECT_EQ(fs::readAll("C:\\X\\A.TXT"), QByteArray("upper"));
  // With no exact match the choice is fixed: the smallest exact name.
  EXPECT_EQ(fs::readAll("C:\\X\\A.txt"), QByteArray("upper"));
}

TEST_F(FsPaths, FullPathAppliesCurrentDriveAndDirectory) {
  fs::MkDir("C:\\ZDDATA");
  fs::MkDir("C:\\ZDDATA\\SUB");
  fs::ChDir("c:\\zddata");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"m1.dat", "C:\\ZDDATA\\m1.dat"},
      {"SUB\\m1.dat", "C:\\ZDDATA\\SUB\\m1.dat"},
      {"\\ZEDRA\\RESET.DTA", "C:\\ZEDRA\\RESET.DTA"},
      {"c:m1.dat", "C:\\ZDDATA\\m1.dat"},
      {"C:\\", "C:\\"},
      {"C:", "C:\\ZDDATA"},
      {"d:/zdwave//m12.wav", "D:\\zdwave\\m12.wav"},
      {"C:\\ZEDRA\\A:B", "C:\\ZEDRA\\A:B"},  // only a leading X: is a drive
  };
  for (const Case& c : cases) EXPECT_EQ(fs::fullPath(c.in), c.out) << c.in;
}

TEST_F(FsPaths, RelativeNamesFollowTheCurrentDriveAndThatDrivesDirectory) {
  linkDriveD("usb");
  fs::MkDir("D:\\ZDWAVE");
  fs::MkDir("C:\\ZDDATA");
  fs::writeAtomic("D:\\ZDWAVE\\M12.wav", "d-wave");
  fs::writeAtomic("C:\\ZDDATA\\M12.wav", "c-data");

  // ChDir on another drive sets that drive's directory only.
  fs::ChDir("D:\\zdwave");
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(QChar('d')), "D:\\ZDWAVE");
  EXPECT_EQ(fs::CurDir(), "C:\\");
  EXPECT_EQ(fs::readAll("D:M12.WAV"), QByteArray("d-wave"));
  EXPECT_EQ(errorOf([] { fs::readAll("M12.wav"); }), fs::FileNotFound);

  fs::ChDir("ZDDATA");  // relative: the current drive's directory
  EXPECT_EQ(fs::CurDir(), "C:\\ZDDATA");
  EXPECT_EQ(fs::readAll("m12.wav"), QByteArray("c-data"));

  fs::ChDrive("d:\\anything");
  EXPECT_EQ(fs::currentDrive(), QChar('D'));
  EXPECT_EQ(fs::CurDir(), "D:\\ZDWAVE");
  EXPECT_EQ(fs::readAll("m12.wav"), QByteArray("d-wave"));
  EXPECT_EQ(fs::fullPath("\\x"), "D:\\x");

  fs::ChDir("D:\\");
  EXPECT_EQ(fs::CurDir(), "D:\\");
  // The process working directory never moves.
  EXPECT_NE(stdfs::current_path(), fs::driveFolder(QChar('D')));
}

TEST_F(FsPaths, DriveAndDirectoryChangesFailWithoutChangingState) {
  fs::MkDir("C:\\ZEDRA");
  fs::ChDir("C:\\ZEDRA");
  EXPECT_EQ(errorOf([] { fs::ChDrive("Q"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDrive("1"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDir("Q:\\ZDWAVE"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDir("C:\\NOWHERE"); }), fs::PathNotFound);
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  EXPECT_EQ(errorOf([] { fs::ChDir("C:\\ZEDRA\\RESET.DTA"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::CurDir(QChar('Q')); }), fs::DeviceUnavailable);
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(), "C:\\ZEDRA");
}

TEST_F(FsPaths, ResetForgetsCurrentDirectoriesAndFaults) {
  fs::MkDir("C:\\ZEDRA");
  fs::ChDir("C:\\ZEDRA");
  fs::injectFault("C:\\ZEDRA", fs::DiskNotReady);
  fs::resetForTests();
  EXPECT_EQ(fs::CurDir(), "C:\\");
  EXPECT_TRUE(fs::dirExists("C:\\ZEDRA"));
}

TEST_F(FsPaths, AbsentDriveIsDeviceUnavailable) {
  EXPECT_FALSE(fs::driveExists(QChar('E')));
  const std::function<void()> ops[] = {
      [] { fs::readAll("E:\\ZDWAVE\\M1.wav"); },
      [] { fs::writeAtomic("E:\\M1.DAT", "x"); },
      [] { fs::appendDurable("E:\\M1.LOG", "x"); },
      [] { fs::listFiles("E:\\", "*"); },
      [] { fs::dir("E:\\*.wav"); },
      [] { fs::MkDir("E:\\ZDWAVE"); },
      [] { fs::FileLen("E:\\x"); },
      [] { fs::Kill("E:\\x"); },
      [] { fs::resolve("E:\\x"); },
  };
  for (const auto& op : ops) EXPECT_EQ(errorOf(op), fs::DeviceUnavailable);
  EXPECT_FALSE(fs::exists("E:\\"));
  EXPECT_FALSE(fs::fileExists("E:\\x"));
}

TEST_F(FsPaths, SymlinkedDriveExistsAndShowsItsTargetNameAsLabel) {
  const stdfs::path usb = linkDriveD("MUSIC_USB");
  stdfs::create_directories(fs::driveFolder(QChar('F')));  // a plain folder: no label
  EXPECT_EQ(fs::drives(), (QList<QChar>{QChar('C'), QChar('D'), QChar('F')}));
  EXPECT_EQ(fs::driveLabel(QChar('d')), "MUSIC_USB");
  EXPECT_EQ(fs::driveLabel(QChar('C')), "");
  EXPECT_EQ(fs::driveLabel(QChar('F')), "");
  EXPECT_EQ(fs::driveLabel(QChar('Q')), "");

  fs::MkDir("D:\\ZDWAVE");
  fs::writeAtomic("D:\\ZDWAVE\\M1.wav", "RIFF");
  EXPECT_TRUE(stdfs::is_regular_file(usb / "ZDWAVE" / "M1.wav"));

  // A link to a vanished target is an absent drive.
  stdfs::remove_all(usb);
  EXPECT_FALSE(fs::driveExists(QChar('D')));
  EXPECT_EQ(errorOf([] { fs::readAll("D:\\ZDWAVE\\M1.wav"); }), fs::DeviceUnavailable);
}

TEST_F(FsPaths, NamesThatCouldLeaveTheDataRootAreBadFileNames) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "keep");
  const char* names[] = {
      "..\\ZEDRA\\RESET",
      "C:\\ZEDRA\\..\\..\\..\\etc\\passwd",
      "C:\\ZEDRA\\.\\RESET.DTA",
      "C:..",
      "../x",
      "C:\\ZEDRA\\RE\tSET.DTA",
      "C:\\ZEDRA\\M*.DAT",
      "",
  };
  for (const char* name : names) {
    const QString n = QString::fromUtf8(name);
    EXPECT_EQ(errorOf([&] { fs::resolve(n); }), fs::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { fs::writeAtomic(n, "x"); }), fs::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { fs::readAll(n); }), fs::BadFileName) << name;
    EXPECT_FALSE(fs::exists(n)) << name;
  }
  // A NUL inside a name never cuts it short.
  const QString withNul = QStringLiteral("C:\\ZEDRA\\RESET.DTA") + QChar(0) + QStringLiteral("x");
  EXPECT_EQ(errorOf([&] { fs::readAll(withNul); }), fs::BadFileName);
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("keep"));
  EXPECT_EQ(hostEntries(dataHome->path().toStdString()), std::vector<std::string>{"zedra"});
}

TEST_F(FsPaths, IsSafeNameTable) {
  struct Case {
    QString name;
    bool safe;
  } cases[] = {
      {"M12", true},
      {"Top 40.TPT", true},
      {"...", true},
      {".hidden", true},
      {"Ünïcode", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"C:x", false},
      {"..\\ZEDRA\\RESET", false},
      {QStringLiteral("a\nb"), false},
      {QStringLiteral("a") + QChar(0), false},
      {QStringLiteral("a") + QChar(0x7f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::isSafeName(c.name), c.safe) << c.name.toStdString();
}

}  // namespace

namespace fstest {
namespace {

// Sets a host folder's modification time `secondsAgo` in the past.
void ageFolder(const stdfs::path& folder, int secondsAgo) {
  stdfs::last_write_time(folder, stdfs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST_F(FsTest, LargeFolderLookupsIgnoringCaseSeeEveryChange) {
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path folder = fs::resolve("C:\\ZDWAVE");
  for (int i = 0; i < 50; ++i) std::ofstream(folder / ("M" + std::to_string(i) + ".wav")).put('x');
  ageFolder(folder, 60);
  EXPECT_TRUE(fs::fileExists("C:\\zdwave\\m7.WAV"));
  EXPECT_FALSE(fs::fileExists("C:\\ZDWAVE\\M7.mp3"));

  // A file added: the folder's time moves, the next look-up finds it.
  std::ofstream(folder / "M7.MP3").put('x');
  ageFolder(folder, 30);
  EXPECT_TRUE(fs::fileExists("C:\\ZDWAVE\\M7.mp3"));
  // Removed again, and the folder's time set back to what it was: a folder changed so
  // recently is read afresh whatever its time says.
  stdfs::remove(folder / "M7.MP3");
  std::ofstream(folder / "M8.MP3").put('x');
  stdfs::last_write_time(folder, stdfs::file_time_type::clock::now());
  EXPECT_FALSE(fs::fileExists("C:\\ZDWAVE\\M7.mp3"));
  EXPECT_TRUE(fs::fileExists("C:\\ZDWAVE\\m8.mp3"));
  // Several names that differ only in case: the smallest by exact name, as an unindexed look-up.
  std::ofstream(folder / "m9.wav").put('x');
  std::ofstream(folder / "M9.WAV").put('x');
  ageFolder(folder, 90);
  EXPECT_EQ(fs::resolve("C:\\ZDWAVE\\M9.Wav").filename().string(), "M9.WAV");
}

TEST_F(FsTest, LargeFolderListingsSeeEveryChange) {
  fs::MkDir("C:\\ZDDATA");
  const stdfs::path folder = fs::resolve("C:\\ZDDATA");
  for (int i = 0; i < 600; ++i) std::ofstream(folder / ("M" + std::to_string(i) + ".DAT")).put('x');
  std::ofstream(folder / "s1.dat").put('x');
  ageFolder(folder, 60);
  const auto before = stdfs::last_write_time(folder);
  QStringList listed = fs::listFiles("C:\\ZDDATA", "M*.DAT");
  ASSERT_EQ(listed.size(), 600);
  EXPECT_EQ(listed.first(), "M0.DAT");
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "S*.DAT"), QStringList{"s1.dat"});

  // Changes made through this layer show at once, even where the folder's time does not move
  // (a coarse clock): here it is set back to what it was after each change.
  fs::writeAtomic("C:\\ZDDATA\\M1000.DAT", "x");
  stdfs::last_write_time(folder, before);
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "M*.DAT").size(), 601);
  fs::Kill("C:\\ZDDATA\\M1*.DAT");
  stdfs::last_write_time(folder, before);
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "M*.DAT").size(), 600 - 111);
  fs::appendDurable("C:\\ZDDATA\\M2000.DAT", "x\r\n");
  stdfs::last_write_time(folder, before);
  EXPECT_TRUE(fs::listFiles("C:\\ZDDATA", "M*.DAT").contains("M2000.DAT"));

  // Another program's change moves the folder's time.
  std::ofstream(folder / "S2.DAT").put('x');
  ageFolder(folder, 30);
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "S*.DAT"), (QStringList{"s1.dat", "S2.DAT"}));
  // A folder replaced by another of the same name and time is listed afresh.
  stdfs::rename(folder, folder.parent_path() / "OLD");
  stdfs::create_directory(folder);
  std::ofstream(folder / "M1.DAT").put('x');
  stdfs::last_write_time(folder, stdfs::last_write_time(folder.parent_path() / "OLD"));
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "M*.DAT"), QStringList{"M1.DAT"});
}

}  // namespace
}  // namespace fstest
