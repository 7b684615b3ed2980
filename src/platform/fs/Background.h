#pragma once
// File work run beside the calling thread (a sync that waits for the disk, a copy made
// while the window thread serves its events) on threads kept for it: a thread that is
// handed a task is already there and only wakes, where starting a thread for each task
// costs milliseconds on a loaded machine.
#include <functional>
#include <memory>

namespace platform::fs {

// One task. It starts at once on a kept thread or, when every kept thread is busy (tasks
// that wait for tasks), on the calling thread before the constructor returns, so that
// nothing ever waits for a thread that cannot come. `whenDone` (optional) runs on the
// task's thread once the work has returned or thrown, and has returned itself before
// wait() or the destructor do.
class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> work, std::function<void()> whenDone = {});
  // A task that must never run on the calling thread (a whole-catalogue read started from a
  // window: on the window thread it would hold the players' clock). When every kept thread
  // is busy it waits for the next one free; nothing may wait for such a task from a kept
  // thread.
  struct Queued {};
  BackgroundTask(Queued, std::function<void()> work, std::function<void()> whenDone = {});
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

}  // namespace platform::fs
