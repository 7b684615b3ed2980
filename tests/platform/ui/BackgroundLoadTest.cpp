// Loads beside the window thread: rows reach the window in order through queued batches,
// with progress and one done; a restarted or cancelled load never hands over anything more;
// the folder reader lists, reads and skips; window-thread batches run to their end or stop.
#include <QCoreApplication>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/fs/Fs.h"
#include "platform/ui/BackgroundLoad.h"

namespace {

namespace fs = platform::fs;
namespace ui = platform::ui;

class BackgroundLoadTest : public testsupport::ZedraTest {
 protected:
  struct Seen {
    QStringList rows;
    QList<std::pair<int, int>> progress;
    int done = 0;
  };
  // A reader of n rows "<tag>1".."<tag>n".
  static ui::BackgroundLoad<QString>::Job job(Seen& seen, const QString& tag, int n) {
    return {.read =
                [tag, n](ui::LoadOutput<QString>& out) {
                  out.setTotal(n);
                  for (int i = 1; i <= n && !out.cancelled(); ++i) out.add(tag + QString::number(i));
                },
            .take = [&seen](QString& row) { seen.rows << row; },
            .progress = [&seen](int done, int total) { seen.progress << std::pair{done, total}; },
            .done = [&seen] { ++seen.done; }};
  }
  // Runs the window thread's queued calls until the loads have ended, without the helpers.
  static void runQueued() {
    for (int i = 0; i < 1000; ++i) {
      ui::waitForReaders();
      QCoreApplication::sendPostedEvents();
    }
  }
};

TEST_F(BackgroundLoadTest, RowsArriveInOrderThroughQueuedBatchesThenDoneOnce) {
  Seen seen;
  ui::BackgroundLoad<QString> load;
  load.start(job(seen, "R", 500));
  EXPECT_TRUE(load.running());
  EXPECT_TRUE(seen.rows.isEmpty());  // nothing reaches the window inside start()
  runQueued();
  ASSERT_EQ(seen.rows.size(), 500);
  EXPECT_EQ(seen.rows.front(), "R1");
  EXPECT_EQ(seen.rows.back(), "R500");
  EXPECT_EQ(seen.done, 1);
  EXPECT_FALSE(load.running());
  ASSERT_FALSE(seen.progress.isEmpty());
  EXPECT_EQ(seen.progress.back(), (std::pair{500, 500}));
  EXPECT_EQ(ui::loadingText(12000, 100000), "Loading 12,000 of 100,000 ...");
  EXPECT_EQ(ui::loadingText(0, -1), "Loading ...");
}

TEST_F(BackgroundLoadTest, ARestartedOrCancelledLoadHandsOverNothingMore) {
  Seen first, second;
  ui::BackgroundLoad<QString> load;
  load.start(job(first, "A", 300));
  ui::waitForReaders();  // A's rows and its queued call are waiting
  load.start(job(second, "B", 3));
  runQueued();
  ui::test::finishLoads();
  EXPECT_TRUE(first.rows.isEmpty());
  EXPECT_TRUE(first.progress.isEmpty());
  EXPECT_EQ(first.done, 0);
  EXPECT_EQ(second.rows, (QStringList{"B1", "B2", "B3"}));
  EXPECT_EQ(second.done, 1);

  // Cancelled in the middle: the rows not yet taken never come.
  Seen third;
  load.start(job(third, "C", 10));
  ui::test::takeLoadRows(4);
  EXPECT_EQ(third.rows, (QStringList{"C1", "C2", "C3", "C4"}));
  EXPECT_EQ(third.progress.back(), (std::pair{4, 10}));
  EXPECT_EQ(third.done, 0);
  load.cancel();
  runQueued();
  ui::test::finishLoads();
  EXPECT_EQ(third.rows.size(), 4);
  EXPECT_EQ(third.done, 0);
  EXPECT_FALSE(load.running());
}

TEST_F(BackgroundLoadTest, ATakeThatRestartsItsOwnLoadStopsTheOldOne) {
  Seen restarted;
  QStringList taken;
  ui::BackgroundLoad<QString> load;
  int starts = 0;
  std::function<void()> begin = [&] {
    ++starts;
    load.start({.read = [](ui::LoadOutput<QString>& out) { out.add("X1"), out.add("X2"), out.add("X3"); },
                .take =
                    [&](QString& row) {
                      taken << row;
                      if (starts == 1) begin();  // re-clicked from inside a batch
                    },
                .done = [&] { ++restarted.done; }});
  };
  begin();
  ui::test::finishLoads();
  EXPECT_EQ(taken, (QStringList{"X1", "X1", "X2", "X3"}));
  EXPECT_EQ(restarted.done, 1);
}

TEST_F(BackgroundLoadTest, TheFolderReaderReadsListedFilesSkipsLeftOutOnesAndCountsThemAll) {
  fs::MkDir("C:\\ZDDATA");
  for (const char* name : {"M1.DAT", "M2.DAT", "M3.DAT", "S1.DAT"})
    fs::writeAtomic(QStringLiteral("C:\\ZDDATA\\") + name, QByteArray("\"") + name + "\"\r\n");
  Seen seen;
  ui::BackgroundLoad<QString> load;
  const auto reader = [](fs::FolderReader& data, const QString& name) -> std::optional<QString> {
    if (name == "M2.DAT") return std::nullopt;
    return QString::fromLatin1(data.read(name)).trimmed();
  };
  load.start({.read = ui::readFolder<QString>(
                  "C:\\ZDDATA", [] { return fs::dir("C:\\ZDDATA\\M*.DAT"); }, reader),
              .take = [&](QString& row) { seen.rows << row; },
              .progress = [&](int done, int total) { seen.progress << std::pair{done, total}; },
              .done = [&] { ++seen.done; }});
  ui::test::finishLoads();
  EXPECT_EQ(seen.rows, (QStringList{"\"M1.DAT\"", "\"M3.DAT\""}));
  EXPECT_EQ(seen.progress.back(), (std::pair{3, 3}));
  EXPECT_EQ(seen.done, 1);

  // A folder that is not there lists nothing: the load ends with no row.
  Seen none;
  load.start({.read = ui::readFolder<QString>(
                  "C:\\NOWHERE", [] { return fs::listFiles("C:\\NOWHERE", "*.DAT"); }, reader),
              .take = [&](QString& row) { none.rows << row; },
              .progress = [&](int done, int total) { none.progress << std::pair{done, total}; },
              .done = [&] { ++none.done; }});
  ui::test::finishLoads();
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_EQ(none.progress.back(), (std::pair{0, 0}));
  EXPECT_EQ(none.done, 1);
}

TEST_F(BackgroundLoadTest, WindowBatchesRunStepsToTheirEndOrStopWhenCancelled) {
  int steps = 0, done = 0;
  ui::WindowBatches batches;
  batches.start([&] { return ++steps < 5; }, [&] { ++done; });
  EXPECT_EQ(steps, 0);  // queued, not run inside start()
  for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(batches.running());

  steps = 0;
  batches.start([&] { return ++steps < 1000; }, [&] { ++done; });
  ui::test::takeLoadRows(3);
  EXPECT_EQ(steps, 3);
  batches.cancel();
  ui::test::finishLoads();
  for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(done, 1);
}

}  // namespace
