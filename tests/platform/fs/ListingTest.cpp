// Directory listings: patterns, order, files only; Dir()-style lookups.
#include <cstdio>
#include <string>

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

using FsNameIndex = FsTest;

// A folder's names are read whole once. This program's own creates, renames and deletes,
// and another program's, keep what is known of them: a name is found ignoring case at once
// after each, with no second pass over a folder that is changing all the time (an import
// into the audio folder the players read).
TEST_F(FsNameIndex, TheIndexFollowsEveryChangeWithoutReadingTheFolderAgain) {
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path wave = fs::resolve("C:\\ZDWAVE");
  for (int i = 1; i <= 40; ++i) {
    std::FILE* made = std::fopen((wave / ("M" + std::to_string(i) + ".WAV")).c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
  }
  const auto found = [](const char* win) { return fs::resolve(QString::fromLatin1(win)).filename().string(); };
  EXPECT_EQ(found("C:\\ZDWAVE\\m1.wav"), "M1.WAV");
  const long passes = fs::folderPasses();

  // Its own.
  fs::writeAtomic("C:\\ZDWAVE\\New.WAV", "x");
  EXPECT_EQ(found("C:\\ZDWAVE\\new.wav"), "New.WAV");
  fs::Name("C:\\ZDWAVE\\New.WAV", "C:\\ZDWAVE\\Moved.WAV");
  EXPECT_EQ(found("C:\\ZDWAVE\\moved.wav"), "Moved.WAV");
  EXPECT_EQ(found("C:\\ZDWAVE\\new.wav"), "new.wav");  // gone: the name as asked
  fs::Kill("C:\\ZDWAVE\\M2.WAV");
  EXPECT_EQ(found("C:\\ZDWAVE\\m2.wav"), "m2.wav");
  EXPECT_TRUE(fs::createNew("C:\\ZDWAVE\\Made.MP3", "x"));
  EXPECT_EQ(found("C:\\ZDWAVE\\made.mp3"), "Made.MP3");

  // Another program's.
  std::FILE* f = std::fopen((wave / "Out.MP3").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(found("C:\\ZDWAVE\\out.mp3"), "Out.MP3");
  ASSERT_EQ(std::rename((wave / "M3.WAV").c_str(), (wave / "X3.WAV").c_str()), 0);
  EXPECT_EQ(found("C:\\ZDWAVE\\x3.wav"), "X3.WAV");
  EXPECT_EQ(found("C:\\ZDWAVE\\m3.wav"), "m3.wav");
  ASSERT_EQ(std::remove((wave / "M4.WAV").c_str()), 0);
  EXPECT_EQ(found("C:\\ZDWAVE\\m4.wav"), "m4.wav");

  // Every spelling of a name, in order.
  f = std::fopen((wave / "m5.wav").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\M5.Wav"), (QStringList{"M5.WAV", "m5.wav"}));
  EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\M99.WAV"), QStringList{});
  EXPECT_EQ(fs::folderPasses(), passes);
}

}  // namespace
