// Work run on the kept threads beside the caller.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FsFixture.h"
#include "platform/fs/Background.h"

namespace fstest {
namespace {

// Tasks on the kept threads: what one throws comes back from wait(), its last step runs
// before wait() returns, and with every kept thread busy a task waits for the next one
// free, unless its caller chose to run it itself.
TEST_F(FsIo, BackgroundTasksReportTheirFailureAndRunHereOnlyWhenTheCallerSaysSo) {
  fs::BackgroundTask failing([] { throw fs::FileError(fs::DiskFull, "x"); });
  EXPECT_EQ(errorOf([&] { failing.wait(); }), fs::DiskFull);
  EXPECT_EQ(errorOf([&] { failing.wait(); }), 0) << "told once";

  std::atomic<bool> last{false};
  {
    fs::BackgroundTask t([] {}, [&] { last = true; });
    t.wait();
    EXPECT_TRUE(last);
  }

  // Every kept thread taken by a task that waits for this thread (one run here returns
  // at once instead, so a fault fails the test rather than hangs it).
  const auto caller = std::this_thread::get_id();
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> ranHere{0};
  const auto waitForRelease = [&] {
    if (std::this_thread::get_id() == caller) {
      ++ranHere;
      return;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  };
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  for (int t = 0; t < fs::BackgroundTask::kThreads; ++t)
    busy.push_back(std::make_unique<fs::BackgroundTask>(waitForRelease));
  EXPECT_EQ(ranHere, 0) << "a task runs here only when its caller says so";
  bool hereRanHere = false;
  fs::BackgroundTask here(fs::BackgroundTask::HereIfBusy{},
                          [&] { hereRanHere = std::this_thread::get_id() == caller; });
  EXPECT_TRUE(hereRanHere);
  EXPECT_TRUE(here.done()) << "done before it was even constructed";
  std::atomic<bool> queuedRanHere{false}, queuedRan{false};
  fs::BackgroundTask queued([&] {
    queuedRanHere = std::this_thread::get_id() == caller;
    queuedRan = true;
  });
  EXPECT_FALSE(queued.done()) << "no kept thread is free yet";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  for (auto& t : busy) t->wait();
  queued.wait();
  EXPECT_TRUE(queuedRan);
  EXPECT_FALSE(queuedRanHere);
  EXPECT_EQ(ranHere, 0);
}

// Jobs nobody waits for alone: the newest first, never more at once than asked, none
// started while held, and a queue let go drops what has not started.
TEST_F(FsIo, ABackgroundQueueRunsTheNewestFirstAndNoMoreAtOnceThanAsked) {
  std::mutex m;
  std::vector<int> order;
  int running = 0, most = 0;
  const auto job = [&](int n) {
    return [&, n] {
      {
        std::lock_guard lock(m);
        most = std::max(most, ++running);
        order.push_back(n);
      }
      std::lock_guard lock(m);
      --running;
    };
  };
  {
    fs::BackgroundQueue one(1);
    one.hold(true);
    for (int n = 1; n <= 4; ++n) one.add(job(n));
    one.hold(false);
    one.settle();
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(most, 1);
    one.settle();  // nothing left: returns at once
  }
  order.clear();
  {
    fs::BackgroundQueue two(2);
    for (int n = 1; n <= 40; ++n) {
      two.add(job(n));
      if (n == 20) two.add([] { throw std::runtime_error("nobody waits for it alone"); });
    }
    two.settle();
    EXPECT_EQ(order.size(), 40u) << "a job that throws stops no other";
    EXPECT_LE(most, 2);
    two.hold(true);
    two.add(job(99));
  }  // let go while held: never runs
  EXPECT_EQ(order.size(), 40u);
}

}  // namespace
}  // namespace fstest
