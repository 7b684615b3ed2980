// Kill, MkDir, RmDir and Name.
#include <ctime>
#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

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

TEST_F(FsListing, KillWithWildcardsRemovesEveryMatch) {
  fs::MkDir("C:\\TMP");
  for (const char* name : {"a.TMP", "B.tmp", "keep.DAT"}) fs::writeAtomic(QStringLiteral("C:\\TMP\\") + name, "x");
  fs::Kill("C:\\TMP\\*.TMP");
  EXPECT_EQ(fs::listFiles("C:\\TMP", "*"), QStringList{"keep.DAT"});
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\TMP\\*.TMP"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::Kill("C:\\NOWHERE\\*.TMP"); }), fs::PathNotFound);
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

}  // namespace
}  // namespace fstest
