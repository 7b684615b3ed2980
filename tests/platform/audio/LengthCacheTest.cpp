// The length cache's writer: measurements are remembered at once and written down on a
// thread of the cache's own, in batches, into one consistent file.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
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
