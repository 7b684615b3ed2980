#pragma once
// Work run beside the calling thread (a sync that waits for the disk, a catalogue read
// while the window thread serves its events, an MP3 measured while it plays) on threads
// kept for it: a thread that is handed a task is already there and only wakes, where
// starting a thread for each task costs milliseconds on a loaded machine. The threads and
// every hand-off to and from them are plain std threads and std primitives, so that
// ThreadSanitizer sees each task's start and end as the program's own order.
#include <functional>
#include <memory>

namespace platform::fs {

// One task. It starts on a kept thread; when every kept thread is busy it waits for the
// next one free. `whenDone` (optional) runs on the task's thread once the work has
// returned or thrown, and has returned itself before wait() or the destructor do.
class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> work, std::function<void()> whenDone = {});
  // A task its caller can afford to run itself: when every kept thread is busy it runs on
  // the calling thread before the constructor returns, instead of waiting. For a caller
  // that waits for its tasks (read-ahead, a sync beside a copy), so that it never waits for
  // a thread that cannot come; never for work that must stay off the window thread.
  struct HereIfBusy {};
  BackgroundTask(HereIfBusy, std::function<void()> work, std::function<void()> whenDone = {});
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  // Waits for the task; what it threw is dropped (call wait() to have it).
  ~BackgroundTask();
  // Waits for the task and throws what it threw (once).
  void wait();
  // True once the task has returned or thrown.
  bool done() const;

  // Threads kept at most.
  static constexpr int kThreads = 8;

  struct State;  // shared with the thread that runs the task

 private:
  std::shared_ptr<State> state_;
};

// Jobs nobody waits for one by one (measurements of the files a player opened), run on
// the kept threads at most `atOnce` at a time, the newest first: the job added last is
// the one most likely needed now. What a job throws is dropped.
class BackgroundQueue {
 public:
  explicit BackgroundQueue(int atOnce);
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;
  // Waits for the jobs that run; those not started are dropped.
  ~BackgroundQueue();
  void add(std::function<void()> job);
  // Tests: while held, no job starts (one under way finishes).
  void hold(bool held);
  // Waits until every job added has finished (nothing may be held). Returns at once,
  // touching no lock, when there is nothing to wait for.
  void settle();

  struct State;  // shared with the threads that run its jobs

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform::fs
