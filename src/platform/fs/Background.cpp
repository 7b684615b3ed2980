#include "platform/fs/Background.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::fs {

namespace {

// A kept thread with nothing to do for this long ends; the next task starts a new one.
constexpr auto kKeptThreadIdleEnd = std::chrono::seconds(30);

// The kept threads and the tasks waiting for one. Every hand-off passes through one
// std::mutex, so a task sees all its starter did before, and whoever waits for it all it did.
class KeptThreads {
 public:
  static KeptThreads& instance() {
    static auto* kept = new KeptThreads;  // never destroyed: a task may still run while the program's statics go
    return *kept;
  }

  // Hands `job` to a free kept thread, starting a thread while fewer than kThreads are
  // kept. When none is free, the job waits for the next one, or, with `orLeave`, is left
  // to the caller: start returns false and `job` is untouched.
  bool start(std::function<void()>& job, bool orLeave) {
    std::lock_guard lock(mutex_);
    const bool free = idle_ > static_cast<int>(jobs_.size());
    const bool room = threads_ < BackgroundTask::kThreads;
    if (!free && !room && orLeave) return false;
    jobs_.push_back(std::move(job));
    if (free) {
      wake_.notify_one();
      return true;
    }
    if (room) {
      ++threads_;
      try {
        std::thread([this] { loop(); }).detach();
      } catch (...) {
        // No thread to be had: the job waits for a kept one, or goes back.
        --threads_;
        if (threads_ == 0 || orLeave) {
          job = std::move(jobs_.back());
          jobs_.pop_back();
          if (orLeave) return false;
          throw;
        }
      }
    }
    return true;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      const bool got = wake_.wait_for(lock, kKeptThreadIdleEnd, [this] { return !jobs_.empty(); });
      --idle_;
      if (!got) {
        --threads_;
        return;
      }
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();            // never throws: each kind of job keeps what its work throws
      job = nullptr;    // what it holds goes before the thread counts as free again
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  int threads_ = 0;  // kept threads, idle or not
  int idle_ = 0;     // of them, waiting for a job
};

}  // namespace

struct BackgroundTask::State {
  std::function<void()> work;
  std::function<void()> whenDone;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr error;

  void run() {
    std::exception_ptr e;
    try {
      work();
    } catch (...) {
      e = std::current_exception();
    }
    work = nullptr;
    if (whenDone) {
      try {
        whenDone();
      } catch (...) {
        if (!e) e = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex);
      // Moved, not copied: this thread keeps no hold on what was thrown once it has handed it
      // over, so the waiter that rethrows it is the only one to let it go.
      error = std::move(e);
      done = true;
    }
    finished.notify_all();
  }
};

BackgroundTask::BackgroundTask(std::function<void()> work, std::function<void()> whenDone)
    : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  state_->whenDone = std::move(whenDone);
  std::function<void()> job = [state = state_] { state->run(); };
  KeptThreads::instance().start(job, false);
}

BackgroundTask::BackgroundTask(HereIfBusy, std::function<void()> work, std::function<void()> whenDone)
    : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  state_->whenDone = std::move(whenDone);
  std::function<void()> job = [state = state_] { state->run(); };
  if (!KeptThreads::instance().start(job, true)) state_->run();
}

BackgroundTask::~BackgroundTask() {
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [this] { return state_->done; });
}

void BackgroundTask::wait() {
  std::exception_ptr e;
  {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->done; });
    e = std::exchange(state_->error, nullptr);
  }
  if (e) std::rethrow_exception(e);
}

bool BackgroundTask::done() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

// The jobs waiting, newest first, and the runners on kept threads that take them: at most
// `atOnce` runners, each taking jobs until none is left (or the queue is held).
struct BackgroundQueue::State : std::enable_shared_from_this<BackgroundQueue::State> {
  explicit State(int n) : atOnce(n) {}
  const int atOnce;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  int runners = 0;  // started, taking jobs
  int busy = 0;     // of them, running one
  bool held = false;
  bool closed = false;
  std::atomic<int> unfinished{0};  // added and neither finished nor dropped

  // Under `mutex`: a runner for each waiting job no runner is free to take, up to atOnce.
  void startRunners() {
    while (!held && !closed && runners < atOnce && runners - busy < static_cast<int>(jobs.size())) {
      std::function<void()> runner = [self = shared_from_this()] { self->runJobs(); };
      KeptThreads::instance().start(runner, false);
      ++runners;
    }
  }

  void runJobs() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (held || closed || jobs.empty()) {
        --runners;
        changed.notify_all();
        return;
      }
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      ++busy;
      lock.unlock();
      try {
        job();
      } catch (...) {
        // Nobody waits for this job alone: what it throws has no one to go to.
      }
      job = nullptr;
      lock.lock();
      --busy;
      unfinished.fetch_sub(1);
      changed.notify_all();
    }
  }
};

BackgroundQueue::BackgroundQueue(int atOnce) : state_(std::make_shared<State>(atOnce)) {}

BackgroundQueue::~BackgroundQueue() {
  std::unique_lock lock(state_->mutex);
  state_->closed = true;
  state_->unfinished.fetch_sub(static_cast<int>(state_->jobs.size()));
  state_->jobs.clear();
  state_->changed.wait(lock, [this] { return state_->runners == 0; });
}

void BackgroundQueue::add(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  state_->unfinished.fetch_add(1);
  state_->jobs.push_front(std::move(job));
  state_->startRunners();
}

void BackgroundQueue::hold(bool held) {
  std::lock_guard lock(state_->mutex);
  state_->held = held;
  state_->startRunners();
}

void BackgroundQueue::settle() {
  if (state_->unfinished.load() == 0) return;
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->unfinished.load() == 0; });
}

}  // namespace platform::fs
