#include "platform/fs/Background.h"

#include <QRunnable>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace platform::fs {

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
    if (whenDone) whenDone();
    {
      std::lock_guard lock(mutex);
      error = e;
      done = true;
    }
    finished.notify_all();
  }
};

namespace {

// Kept apart from Qt's global pool, which other code may fill; idle threads end after a
// while of their own.
QThreadPool& pool() {
  static QThreadPool* p = [] {
    auto* created = new QThreadPool;  // lives as long as the program: tasks may outlive main's objects
    created->setMaxThreadCount(BackgroundTask::kThreads);
    return created;
  }();
  return *p;
}

class Runnable : public QRunnable {
 public:
  explicit Runnable(std::shared_ptr<BackgroundTask::State> state) : state_(std::move(state)) {}
  void run() override { state_->run(); }

 private:
  std::shared_ptr<BackgroundTask::State> state_;
};

}  // namespace

BackgroundTask::BackgroundTask(std::function<void()> work, std::function<void()> whenDone)
    : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  state_->whenDone = std::move(whenDone);
  auto* runnable = new Runnable(state_);
  runnable->setAutoDelete(true);
  if (!pool().tryStart(runnable)) {
    delete runnable;
    state_->run();
  }
}

BackgroundTask::BackgroundTask(Queued, std::function<void()> work, std::function<void()> whenDone)
    : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  state_->whenDone = std::move(whenDone);
  auto* runnable = new Runnable(state_);
  runnable->setAutoDelete(true);
  pool().start(runnable);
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

}  // namespace platform::fs
