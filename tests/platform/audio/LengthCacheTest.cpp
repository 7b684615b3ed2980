// The length cache's writer: measurements are remembered at once and written down on a
// thread of the cache's own, in batches, into one consistent file.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestFixture.h"
#include "TestSupport.h"
#include "platform/audio/Decoder.h"
#include "platform/fs/Fs.h"
#include "platform/audio/LengthCache.h"

using platform::audio::FileVersion;
using platform::audio::LengthCache;
using platform::audio::MeasuredLength;

namespace {

class LengthCacheTest : public testsupport::ZedraTest {};

QByteArray cacheFileBytes() {
  QFile f(LengthCache::filePath());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MeasuredLength measured(qint64 frames) { return {frames, 44100, 2, "mpg123"}; }

// The version of a real file, as the decoder sees it.
FileVersion versionOnDisk(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return {path.string(), st.st_size, static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace

// While the writer is held, remember and renamed answer from memory and the disk is not
// touched; once it goes on, one flush puts every line down and a new cache (a new run)
// reads them back. A cache that ends writes down what was still waiting.
TEST_F(LengthCacheTest, RemembersAtOnceAndWritesDownInTheBackground) {
  const std::filesystem::path folder = LengthCache::filePath().parent_path();
  const std::filesystem::path before = folder / "before.mp3";
  const std::filesystem::path after = folder / "after.mp3";
  QFile song(QString::fromStdString(before.string()));
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  song.write("not really audio");
  song.close();
  const FileVersion a{"/music/a.mp3", 100, 1};
  const FileVersion b{"/music/b.mp3", 200, 2};
  {
    LengthCache cache;
    cache.holdWrites(true);
    cache.remember(a, measured(1000));
    cache.remember(b, measured(2000));
    cache.remember(versionOnDisk(before), measured(3000));
    std::filesystem::rename(before, after);
    cache.renamed(before, after);
    EXPECT_EQ(cache.find(a), measured(1000));
    EXPECT_EQ(cache.find(b), measured(2000));
    EXPECT_EQ(cache.find(versionOnDisk(after)), measured(3000));
    EXPECT_FALSE(std::filesystem::exists(LengthCache::filePath())) << "nothing written while held";

    cache.holdWrites(false);
    cache.flush();
    const QByteArray bytes = cacheFileBytes();
    EXPECT_TRUE(bytes.startsWith("zedra-lengths 1\n"));
    EXPECT_EQ(bytes.count('\n'), 5) << "the header and a line for each measurement and the rename";
    LengthCache nextRun;
    EXPECT_EQ(nextRun.find(a), measured(1000));
    EXPECT_EQ(nextRun.find(versionOnDisk(after)), measured(3000));

    cache.holdWrites(true);
    cache.remember(a, measured(1500));
  }
  LengthCache nextRun;
  EXPECT_EQ(nextRun.find(a), measured(1500)) << "written down as the cache ended";
}

// A file that cannot be written (here a folder in its place) costs only the lines: flush
// returns, and memory still answers.
TEST_F(LengthCacheTest, AFileThatCannotBeWrittenLeavesMemoryAnswering) {
  std::filesystem::create_directories(LengthCache::filePath());
  LengthCache cache;
  const FileVersion a{"/music/a.mp3", 100, 1};
  cache.remember(a, measured(1000));
  cache.flush();
  EXPECT_EQ(cache.find(a), measured(1000));
  cache.remember({"/music/b.mp3", 200, 2}, measured(2000));
  cache.reload();
  EXPECT_FALSE(cache.find(a)) << "nothing was written";
}

// Several threads measuring at once, over more files than the bound and with new
// versions of the same files (dead lines, rewrites, evictions), starting from a torn file:
// the file ends whole, and a new run finds exactly what memory holds.
TEST_F(LengthCacheTest, ManyThreadsEndInOneConsistentFile) {
  {
    QFile torn(LengthCache::filePath());
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.write("zedra-lengths 1\n0123456789abcdef 5 6 7");
  }
  constexpr int kBound = 40;
  constexpr int kThreads = 6;
  constexpr int kFilesEach = 10;
  constexpr int kRounds = 30;
  LengthCache cache(kBound);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&cache, t] {
      for (int round = 0; round < kRounds; ++round)
        for (int f = 0; f < kFilesEach; ++f) {
          const FileVersion v{"/music/" + std::to_string(t) + "/" + std::to_string(f) + " x.mp3", 1000 + f, round};
          cache.remember(v, measured(44100 + round));
          (void)cache.find(v);
        }
    });
  for (auto& th : threads) th.join();
  cache.flush();
  EXPECT_EQ(cache.size(), kBound);

  LengthCache nextRun(kBound);
  EXPECT_EQ(nextRun.size(), kBound);
  int found = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int f = 0; f < kFilesEach; ++f) {
      const FileVersion last{"/music/" + std::to_string(t) + "/" + std::to_string(f) + " x.mp3", 1000 + f, kRounds - 1};
      const auto inMemory = cache.find(last);
      EXPECT_EQ(nextRun.find(last), inMemory) << last.path;
      if (inMemory) {
        ++found;
        EXPECT_EQ(inMemory->frames, 44100 + kRounds - 1);
      }
    }
  EXPECT_EQ(found, kBound) << "only the latest version of each file is kept";
  const QByteArray bytes = cacheFileBytes();
  EXPECT_TRUE(bytes.startsWith("zedra-lengths 1\n"));
  EXPECT_TRUE(bytes.endsWith('\n'));
  for (const auto& entry : std::filesystem::directory_iterator(LengthCache::filePath().parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".~zedra-")) << "no temporary file left";
}

// ---- as the decoders use it

namespace {

using namespace audiotest;
using platform::audio::MediaPlayer;
using platform::audio::openDecoder;

TEST_F(DecoderTest, SecondOpenOfAnMp3DoesNoScan) {
  const QString path = mp3("C:\\ZDWAVE\\VBR.MP3", 44100, 2, 6.0, tone(440, 0.4, 44100), {.vbr = true, .xingTag = false});
  auto open = [&] {
    MediaPlayer p;
    p.setFileName(path);
    p.setCommand("Open");
    EXPECT_EQ(p.Error(), 0);
    return p.ExactLength();
  };
  const long before = platform::audio::mpg123Scans();
  const qint64 length = open();
  EXPECT_NEAR(length, 6000, 60);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 1);
  LengthCache::instance().flush();
  EXPECT_TRUE(std::filesystem::exists(LengthCache::filePath()));

  LengthCache::instance().reload();  // as a new run finds it
  EXPECT_EQ(open(), length);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 1) << "no scan";

  // It plays exactly that length.
  MediaPlayer p;
  p.setFileName(path);
  p.setCommand("Open");
  p.setCommand("Play");
  EXPECT_NEAR(renderUntilStopped(p) * 1000.0 / 44100, length, 30);
  EXPECT_EQ(p.Position(), length);
  p.setCommand("Close");
  platform::audio::LengthMeasurement::settle();

  // A new version (other contents, other size) is scanned again.
  mp3("C:\\ZDWAVE\\VBR.MP3", 44100, 2, 3.0, tone(440, 0.4, 44100), {.vbr = true, .xingTag = false});
  EXPECT_NEAR(open(), 3000, 60);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 2);
  EXPECT_EQ(LengthCache::instance().size(), 1) << "one entry per file";
}

// A copy measured under its staging name and then renamed into place (the importers):
// the file holds only the measurement under the file's own name, and opening it there
// does no scan. A file that changed on the way is not given the old measurement.
TEST_F(DecoderTest, AMeasurementFollowsAStagedCopyToItsName) {
  const QString staged = "C:\\ZDWAVE\\" + platform::fs::stagingName("M1.MP3");
  mp3(staged, 44100, 2, 2.0, tone(440, 0.4, 44100));
  const long scans = platform::audio::mpg123Scans();
  ASSERT_TRUE(openDecoder(host(staged)).decoder);
  const std::filesystem::path stagedHost = host(staged);
  platform::fs::Name(staged, "C:\\ZDWAVE\\M1.MP3");
  LengthCache::instance().renamed(stagedHost, host("C:\\ZDWAVE\\M1.MP3"));
  LengthCache::instance().flush();
  QFile file(LengthCache::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray lines = file.readAll();
  EXPECT_EQ(lines.count('\n'), 2) << "the header and the file's own line";
  EXPECT_FALSE(lines.contains(".~zedra-")) << lines.constData();
  LengthCache::instance().reload();  // as the next run finds it
  ASSERT_TRUE(openDecoder(host("C:\\ZDWAVE\\M1.MP3")).decoder);
  EXPECT_EQ(platform::audio::mpg123Scans(), scans + 1) << "measured once, on the staging name";

  const QString other = "C:\\ZDWAVE\\" + platform::fs::stagingName("M2.MP3");
  mp3(other, 44100, 2, 2.0, tone(440, 0.4, 44100));
  ASSERT_TRUE(openDecoder(host(other)).decoder);
  const std::filesystem::path otherHost = host(other);
  mp3(other, 44100, 2, 1.0, tone(440, 0.4, 44100));  // changed before it was put in place
  platform::fs::Name(other, "C:\\ZDWAVE\\M2.MP3");
  LengthCache::instance().renamed(otherHost, host("C:\\ZDWAVE\\M2.MP3"));
  const auto opened = openDecoder(host("C:\\ZDWAVE\\M2.MP3"));
  ASSERT_TRUE(opened.decoder);
  EXPECT_NEAR(opened.decoder->frames(), 44100, 44100 / 10);
}

// The cache only ever saves work: a damaged file or line is passed over (the file is
// measured again and the cache made whole), and it keeps a bounded number of files.
TEST_F(DecoderTest, LengthCacheSurvivesDamageAndStaysBounded) {
  const QString path = mp3("C:\\ZDWAVE\\M1.MP3", 44100, 2, 2.0, tone(440, 0.4, 44100));
  const auto dec = openDecoder(host(path));
  ASSERT_TRUE(dec.decoder);
  const qint64 frames = dec.decoder->frames();
  LengthCache::instance().flush();
  QFile file(LengthCache::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();

  struct Case {
    const char* what;
    QByteArray contents;
  };
  QByteArray wrongFrames = written;
  wrongFrames.replace(QByteArray::number(frames), QByteArray::number(frames / 2));
  const std::vector<Case> cases = {
      {"random bytes", randomBytes(3000, 5)},
      {"a line whose checksum fails", wrongFrames},
      {"a torn last line", written.left(written.size() - 20)},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.contents);
    file.close();
    LengthCache::instance().reload();
    const long scans = platform::audio::mpg123Scans();
    const auto again = openDecoder(host(path));
    ASSERT_TRUE(again.decoder);
    EXPECT_EQ(again.decoder->frames(), frames);
    EXPECT_EQ(platform::audio::mpg123Scans(), scans + 1) << "measured again";
    LengthCache::instance().reload();
    EXPECT_EQ(LengthCache::instance().size(), 1) << "and remembered again";
  }

  LengthCache small(5);
  for (int i = 0; i < 12; ++i)
    small.remember({"/music/" + std::to_string(i) + " x.mp3", 1000 + i, i}, MeasuredLength{44100 + i, 44100, 2, "mpg123"});
  EXPECT_EQ(small.size(), 5);
  small.reload();
  EXPECT_EQ(small.size(), 5);
  EXPECT_FALSE(small.find({"/music/6 x.mp3", 1006, 6}));
  ASSERT_TRUE(small.find({"/music/11 x.mp3", 1011, 11}));
  EXPECT_EQ(small.find({"/music/11 x.mp3", 1011, 11})->frames, 44111);
  EXPECT_FALSE(small.find({"/music/11 x.mp3", 1011, 12})) << "another modification time";
  EXPECT_FALSE(small.find({"/music/11 x.mp3", 1012, 11})) << "another size";
}

}  // namespace
