// Windows paths, case-insensitive names, names that could leave the data root.
#include <cstdio>
#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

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

TEST_F(FsIo, ExistenceChecksNeverThrow) {
  for (const char* p : {"", "..", "Q:\\X", "C:\\NOWHERE\\X", "C:\\*"}) {
    EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::fileExists(p)) << p;
    EXPECT_FALSE(fs::dirExists(p)) << p;
  }
  EXPECT_TRUE(fs::dirExists("C:\\"));
  EXPECT_TRUE(fs::exists("C:"));
}

}  // namespace
}  // namespace fstest
