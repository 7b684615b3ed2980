// Names found ignoring case in large folders, as the folders change.
#include <cstdio>
#include <fstream>
#include <string>

#include "FsFixture.h"

namespace fstest {
namespace {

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
}  // namespace fstest
