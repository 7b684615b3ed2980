// The guard of a test hook: no call of the hook outlives the scope that set it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "FsFixture.h"
#include "ScopedHook.h"

namespace fstest {
namespace {

using testsupport::ScopedHook;

// A day-log sync is in the hook when the guard ends: the end waits for it (the bound passing
// meanwhile is told), and the hook is gone for the syncs after.
TEST_F(FsTest, AHookGuardsEndWaitsForTheCallUnderWay) {
  fs::MkDir("C:\\ZDTEMPLT");
  std::mutex m;
  std::condition_variable changed;
  bool entered = false, go = false, returned = false;
  int calls = 0, stuck = 0;
  const auto letGo = [&] {
    std::lock_guard lock(m);
    go = true;
    changed.notify_all();
  };
  struct LetGo {
    std::function<void()> now;
    ~LetGo() {
      now();
      fs::settleAppends();
    }
  } letGoAtEnd{letGo};
  {
    // The bound runs out at once: the call under way is told, then let go.
    ScopedHook hook(
        &fs::setBesideSyncHook,
        [&](const std::filesystem::path&) {
          std::unique_lock lock(m);
          ++calls;
          entered = true;
          changed.notify_all();
          changed.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
          returned = true;
          return 0;
        },
        std::chrono::milliseconds(0), [&] {
          ++stuck;
          letGo();
        });
    fs::appendSyncedBeside("C:\\ZDTEMPLT\\MON.LOG", "one\r\n");
    std::unique_lock lock(m);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered; }));
    lock.unlock();
    hook.end();
    lock.lock();
    EXPECT_TRUE(returned);
    EXPECT_GE(stuck, 1);
  }
  letGo();
  fs::appendSyncedBeside("C:\\ZDTEMPLT\\MON.LOG", "two\r\n");
  fs::settleAppends();
  std::lock_guard lock(m);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\ntwo\r\n"));
}

std::function<int(int)>& slot() {
  static std::function<int(int)> f;
  return f;
}
void setSlot(std::function<int(int)> f) { slot() = std::move(f); }

// A caller took its copy of the hook before the guard ended and calls it after: the hook
// does not run (its scope is gone), and a hook returning a number gives 0.
TEST_F(FsTest, AHooksCopyTakenBeforeItsGuardEndedRunsNothing) {
  int runs = 0;
  std::function<int(int)> taken;
  {
    ScopedHook hook(&setSlot, [&](int x) {
      ++runs;
      return x + 1;
    });
    ASSERT_TRUE(slot());
    EXPECT_EQ(slot()(1), 2);
    taken = slot();
  }
  EXPECT_FALSE(slot());
  EXPECT_EQ(taken(1), 0);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace fstest
