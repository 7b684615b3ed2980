// Names found ignoring case in large folders, as the folders change.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FsFixture.h"
#include "ScopedHook.h"
#include "platform/fs/ListingHook.h"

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

// Makes a file at a host path, as another program would.
void touch(const stdfs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

// Runs `change` once, the first time a pass over `folder` has read its names, as another
// program or thread would act between that read and the index taking what it read; for as
// long as the guard returned lives.
testsupport::ScopedHook<void, const stdfs::path&> onceDuringListing(const stdfs::path& folder,
                                                                    std::function<void()> change) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  return {&fs::setListingHook, [folder, done, change = std::move(change)](const stdfs::path& listed) {
            if (listed != folder || done->exchange(true)) return;
            change();
          }};
}

// The names whose look-up ignoring case answers other than the folder on disk does (each
// asked in another case than the name's, so that the index is asked).
std::vector<std::string> wrongAnswers(const stdfs::path& folder, const std::vector<std::string>& names,
                                      const QString& winFolder = QStringLiteral("C:\\ZDWAVE")) {
  std::vector<std::string> wrong;
  for (const std::string& name : names) {
    QString asked = winFolder + QLatin1Char('\\') + QString::fromStdString(name);
    asked = asked.toUpper() == asked ? asked.toLower() : asked.toUpper();
    bool there = false;
    for (const auto& e : stdfs::directory_iterator(folder))
      there = there || QString::fromStdString(e.path().filename().string()).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
    if (fs::fileExists(asked) != there) wrong.push_back(name);
  }
  return wrong;
}

// Names made and removed by another program between the pass's read and the index taking
// it are in the index all the same: their notices are applied over what was read.
TEST_F(FsNameIndex, ChangesDuringTheFirstListingAreKept) {
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path wave = fs::resolve("C:\\ZDWAVE");
  for (const char* name : {"M1.wav", "Gone.wav", "Song.wav", "SONG.WAV"}) touch(wave / name);
  const auto listing = onceDuringListing(wave, [&] {
    touch(wave / "Mid.mp3");
    ASSERT_EQ(std::remove((wave / "Gone.wav").c_str()), 0);
    ASSERT_EQ(std::remove((wave / "SONG.WAV").c_str()), 0);  // one of two spellings
  });
  EXPECT_FALSE(fs::fileExists("C:\\ZDWAVE\\m1.mp3"));  // the first look-up: the pass
  const long passes = fs::folderPasses();
  EXPECT_EQ(wrongAnswers(wave, {"M1.wav", "Gone.wav", "Mid.mp3", "Song.wav", "SONG.WAV"}), std::vector<std::string>{});
  EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\song.Wav"), QStringList{"Song.wav"});
  EXPECT_EQ(fs::folderPasses(), passes);
}

// Of two spellings of one name, the one another program deletes goes and the other stays;
// the name goes with the last of them.
TEST_F(FsNameIndex, OneOfTwoSpellingsDeleted) {
  fs::MkDir("C:\\ZDWAVE");
  const stdfs::path wave = fs::resolve("C:\\ZDWAVE");
  for (const char* name : {"m5.wav", "M5.WAV", "M6.WAV"}) touch(wave / name);
  EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\M5.Wav"), (QStringList{"M5.WAV", "m5.wav"}));
  const long passes = fs::folderPasses();
  for (const char* gone : {"m5.wav", "M5.WAV"}) {
    SCOPED_TRACE(gone);
    ASSERT_EQ(std::remove((wave / gone).c_str()), 0);
    EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\M5.Wav"), stdfs::exists(wave / "M5.WAV") ? QStringList{"M5.WAV"} : QStringList{});
    EXPECT_EQ(wrongAnswers(wave, {"m5.wav", "M5.WAV", "M6.WAV"}), std::vector<std::string>{});
  }
  // A new file in another case takes the name afresh, not a spelling beside a stale one.
  EXPECT_TRUE(fs::createNew("C:\\ZDWAVE\\M5.wav", "x"));
  EXPECT_EQ(fs::spellingsOf("C:\\ZDWAVE\\m5.WAV"), QStringList{"M5.wav"});
  EXPECT_EQ(fs::folderPasses(), passes);
}

// The kernel's queue of notices overflows while a folder's first pass is under way, and
// changes are made whose notices are lost. Either a second look-up in that folder (another
// thread's) starts a pass of its own meanwhile, or nobody looks there until the first pass
// ends. The first pass read the folder before the lost changes: what it read never becomes
// the index, whichever pass ends last.
TEST_F(FsNameIndex, QueueOverflowDuringTheFirstListing) {
  long limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (limit <= 0 || limit > (1L << 18)) GTEST_SKIP() << "the notice queue is not a size to overflow here: " << limit;
  for (const bool secondLookUp : {true, false}) {
    SCOPED_TRACE(secondLookUp ? "a second look-up during the pass" : "no other look-up");
    const QString folder = secondLookUp ? QStringLiteral("C:\\ZDWAVE") : QStringLiteral("C:\\ZDAUDIO");
    fs::MkDir(folder);
    const stdfs::path wave = fs::resolve(folder);
    for (const char* name : {"M1.wav", "M2.wav", "Gone.wav"}) touch(wave / name);
    bool secondSaw = true;
    const auto listing = onceDuringListing(wave, [&] {
      // A create and a delete are two notices: enough of them overflow the queue.
      for (long i = 0; i <= limit / 2 + 16; ++i) {
        touch(wave / "churn.tmp");
        ASSERT_EQ(std::remove((wave / "churn.tmp").c_str()), 0);
      }
      touch(wave / "Late.wav");
      ASSERT_EQ(std::remove((wave / "Gone.wav").c_str()), 0);
      if (secondLookUp) secondSaw = fs::fileExists(folder + "\\LATE.WAV");
    });
    EXPECT_FALSE(fs::fileExists(folder + "\\m1.mp3"));
    EXPECT_TRUE(secondSaw);
    EXPECT_EQ(wrongAnswers(wave, {"M1.wav", "M2.wav", "Gone.wav", "Late.wav", "churn.tmp"}, folder), std::vector<std::string>{});
    // Later changes are followed as ever.
    touch(wave / "After.wav");
    ASSERT_EQ(std::remove((wave / "M2.wav").c_str()), 0);
    EXPECT_EQ(wrongAnswers(wave, {"M1.wav", "M2.wav", "Late.wav", "After.wav"}, folder), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace fstest
