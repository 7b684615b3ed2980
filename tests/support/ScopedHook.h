#pragma once
// A test hook set for one scope: the program's hooks are called on other threads (a day-log
// sync, a listing, an import's steps), from a copy taken before the call, so clearing a hook
// does not stop a call already on its way. A hook that captures a test's locals must not run
// once they are gone: this guard, declared after what its hook captures, removes the hook when
// the scope ends, waits for the calls under way, and makes a copy taken before its end run
// nothing.
//
//   std::mutex m;
//   testsupport::ScopedHook sync(&platform::fs::setBesideSyncHook, [&](const std::filesystem::path&) { ... });
//
// Whatever a hook waits for (a release, a held pool) is let go before the guard ends: declare
// what releases it after the guard, so that it runs first. One guard at a time per hook.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace testsupport {

template <class R, class... Args>
class ScopedHook {
 public:
  using Hook = std::function<R(Args...)>;
  using Setter = void (*)(Hook);
  // Longer than any wait a test's hook makes (20 s at most): a call still under way then
  // waits for something that will not come.
  static constexpr std::chrono::milliseconds kBound{60000};

  // `stuck` runs each time `bound` passes with a call still under way; by default it names
  // the fault and stops the test program, which then fails instead of hanging or running the
  // call on freed memory. The wait goes on once it returns.
  ScopedHook(Setter set, Hook hook, std::chrono::milliseconds bound = kBound, std::function<void()> stuck = {})
      : set_(set), bound_(bound), stuck_(std::move(stuck)), state_(std::make_shared<State>()) {
    state_->hook = std::move(hook);
    set_([s = state_](Args... args) -> R { return call(*s, std::forward<Args>(args)...); });
  }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
  ~ScopedHook() { end(); }

  // Removes the hook and returns once no call of it is under way; later calls of a copy
  // taken before run nothing (a hook returning a value returns its zero). Ending again does
  // nothing.
  void end() {
    if (!set_) return;
    set_({});
    set_ = nullptr;
    std::unique_lock lock(state_->mutex);
    state_->ended = true;
    while (!state_->idle.wait_for(lock, bound_, [this] { return state_->calls == 0; })) {
      lock.unlock();
      stuck();
      lock.lock();
    }
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    bool ended = false;
    int calls = 0;  // under way
    Hook hook;
  };

  static R call(State& s, Args... args) {
    {
      std::lock_guard lock(s.mutex);
      if (s.ended) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
      }
      ++s.calls;
    }
    struct Leave {
      State& s;
      ~Leave() {
        {
          std::lock_guard lock(s.mutex);
          --s.calls;
        }
        s.idle.notify_all();
      }
    } leave{s};
    return s.hook(std::forward<Args>(args)...);
  }

  void stuck() {
    if (stuck_) {
      stuck_();
      return;
    }
    std::fprintf(stderr,
                 "a test hook still runs %lld ms after the end of the scope it captures: the test program stops "
                 "here rather than let it run on that scope's memory\n",
                 static_cast<long long>(bound_.count()));
    std::fflush(stderr);
    std::abort();
  }

  Setter set_;
  std::chrono::milliseconds bound_;
  std::function<void()> stuck_;
  std::shared_ptr<State> state_;
};

template <class R, class... Args, class F>
ScopedHook(void (*)(std::function<R(Args...)>), F) -> ScopedHook<R, Args...>;
template <class R, class... Args, class F, class B, class S>
ScopedHook(void (*)(std::function<R(Args...)>), F, B, S) -> ScopedHook<R, Args...>;

}  // namespace testsupport
