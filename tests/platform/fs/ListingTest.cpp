// Directory listings: patterns, order, files only; Dir()-style lookups.
#include <cstdio>
#include <fstream>
#include <string>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsListing, PatternsIgnoreCaseAndNamesSortIgnoringCase) {
  fs::MkDir("C:\\ZDTEMPLT");
  for (const char* name : {"rock.tpt", "Jazz.TPP", "AM.Tpt", "notes.txt", "Mix.tptx", "b.TP"}) {
    fs::writeAtomic(QStringLiteral("C:\\ZDTEMPLT\\") + name, "x");
  }
  // Names equal but for case can only come from outside; their order is still fixed.
  std::FILE* f = std::fopen((fs::resolve("C:\\ZDTEMPLT") / "am.TPT").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  fs::MkDir("C:\\ZDTEMPLT\\Folder.TPT");  // folders are never listed as files
  struct Case {
    const char* patterns;
    QStringList names;
  } cases[] = {
      {"*.TPT;*.TPP", {"AM.Tpt", "am.TPT", "Jazz.TPP", "rock.tpt"}},
      {"*.tpp ; *.TPT", {"AM.Tpt", "am.TPT", "Jazz.TPP", "rock.tpt"}},
      {"?m.*", {"AM.Tpt", "am.TPT"}},
      {"*.TP?", {"AM.Tpt", "am.TPT", "Jazz.TPP", "rock.tpt"}},
      {"*.TP", {"b.TP"}},
      {"*.*", {"AM.Tpt", "am.TPT", "b.TP", "Jazz.TPP", "Mix.tptx", "notes.txt", "rock.tpt"}},
      {"", {"AM.Tpt", "am.TPT", "b.TP", "Jazz.TPP", "Mix.tptx", "notes.txt", "rock.tpt"}},
      {"*.wav", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::listFiles("c:\\zdtemplt", c.patterns), c.names) << c.patterns;
  EXPECT_EQ(fs::listDirs("C:\\ZDTEMPLT"), QStringList{"Folder.TPT"});

  // Marks between the capitals and the small letters sort as against small letters; a
  // shorter name before the longer ones it begins.
  fs::MkDir("C:\\ZDDATA");
  for (const char* name : {"Zz.DAT", "rock.DAT", "_y.DAT", "ro.DAT", "[x.DAT", "M1.DAT", "m10.DAT", "M1.DATA"})
    fs::writeAtomic(QStringLiteral("C:\\ZDDATA\\") + name, "x");
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "*"),
            (QStringList{"[x.DAT", "_y.DAT", "M1.DAT", "M1.DATA", "m10.DAT", "ro.DAT", "rock.DAT", "Zz.DAT"}));
}

TEST_F(FsListing, ListingErrors) {
  fs::writeAtomic("C:\\FILE.DAT", "x");
  EXPECT_EQ(errorOf([] { fs::listFiles("C:\\NOWHERE", "*"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::listFiles("C:\\FILE.DAT", "*"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::listDirs("C:\\NOWHERE"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::listFiles("Q:\\", "*"); }), fs::DeviceUnavailable);
  fs::injectFault("C:\\", fs::DiskNotReady);
  EXPECT_EQ(errorOf([] { fs::listFiles("C:\\", "*"); }), fs::DiskNotReady);
}

TEST_F(FsListing, DirReturnsMatchingNamesOfAFolderPattern) {
  fs::MkDir("C:\\ZDDATA");
  for (const char* name : {"M2.DAT", "m1.dat", "S1.DAT", "M3.IDX"}) {
    fs::writeAtomic(QStringLiteral("C:\\ZDDATA\\") + name, "x");
  }
  EXPECT_EQ(fs::dir("C:\\ZDDATA\\M*.DAT"), (QStringList{"m1.dat", "M2.DAT"}));
  EXPECT_EQ(fs::dir("c:/zddata/m2.dat"), QStringList{"M2.DAT"});  // the name as it is on disk
  EXPECT_EQ(fs::dir("C:\\ZDDATA\\X*.DAT"), QStringList{});
  EXPECT_EQ(fs::dir("C:\\NOWHERE\\*.DAT"), QStringList{});
  fs::ChDir("C:\\ZDDATA");
  EXPECT_EQ(fs::dir("S*.DAT"), QStringList{"S1.DAT"});
  EXPECT_EQ(fs::dir("C:*.IDX"), QStringList{"M3.IDX"});
  EXPECT_EQ(errorOf([] { fs::dir("C:\\ZDDATA\\..\\*"); }), fs::BadFileName);
}

TEST_F(FsListing, LeftoverTemporaryFilesAreNotListed) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  // What a crash between creating and renaming a temporary file would leave.
  testsupport::writeHostFile("C:\\ZEDRA\\.~zedra-RESET.DTA-1-2-3", "half");
  EXPECT_EQ(fs::listFiles("C:\\ZEDRA", "*"), QStringList{"RESET.DTA"});
  EXPECT_EQ(fs::dir("C:\\ZEDRA\\*"), QStringList{"RESET.DTA"});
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
