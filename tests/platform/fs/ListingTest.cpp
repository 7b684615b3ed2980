// Directory listings: patterns, order, files only; Dir()-style lookups.
#include <cstdio>

#include "FsFixture.h"

namespace {

using namespace fstest;
using FsListing = FsTest;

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

TEST_F(FsListing, KillWithWildcardsRemovesEveryMatch) {
  fs::MkDir("C:\\TMP");
  for (const char* name : {"a.TMP", "B.tmp", "keep.DAT"}) fs::writeAtomic(QStringLiteral("C:\\TMP\\") + name, "x");
  fs::Kill("C:\\TMP\\*.TMP");
  EXPECT_EQ(fs::listFiles("C:\\TMP", "*"), QStringList{"keep.DAT"});
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\TMP\\*.TMP"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\NOWHERE\\*.TMP"); }), fs::PathNotFound);
}

TEST_F(FsListing, LeftoverTemporaryFilesAreNotListed) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  // What a crash between creating and renaming a temporary file would leave.
  testsupport::writeHostFile("C:\\ZEDRA\\.~zedra-RESET.DTA-1-2-3", "half");
  EXPECT_EQ(fs::listFiles("C:\\ZEDRA", "*"), QStringList{"RESET.DTA"});
  EXPECT_EQ(fs::dir("C:\\ZEDRA\\*"), QStringList{"RESET.DTA"});
}

}  // namespace
