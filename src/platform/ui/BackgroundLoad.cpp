#include "platform/ui/BackgroundLoad.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/fs/Background.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Form.h"

namespace platform::ui {

namespace {

constexpr long long kBudgetNs = static_cast<long long>(kBatchBudgetMs) * 1000 * 1000;
// A reader that only counts files says so to the window at most this often.
constexpr long long kProgressEveryNs = 40LL * 1000 * 1000;

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Window thread only: the jobs that run, for the test helpers.
std::vector<std::weak_ptr<detail::Batched>>& runningJobs() {
  static std::vector<std::weak_ptr<detail::Batched>> jobs;
  return jobs;
}

// Readers of cancelled loads, not waited for: they stop at their next file. Reaped when
// done; the program's end waits for the last ones.
std::vector<std::unique_ptr<fs::BackgroundTask>>& retiredReaders() {
  static std::vector<std::unique_ptr<fs::BackgroundTask>> tasks;
  return tasks;
}

void reapReaders() {
  auto& r = retiredReaders();
  r.erase(std::remove_if(r.begin(), r.end(), [](const auto& t) { return t->done(); }), r.end());
}

std::vector<std::shared_ptr<detail::Batched>> liveJobs() {
  std::vector<std::shared_ptr<detail::Batched>> out;
  auto& jobs = runningJobs();
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                            [](const auto& w) {
                              auto j = w.lock();
                              return !j || j->finished;
                            }),
             jobs.end());
  for (const auto& w : jobs)
    if (auto j = w.lock()) out.push_back(j);
  return out;
}

QString describeError(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return QString::fromLocal8Bit(x.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

QString loadingText(int done, int total) {
  const QLocale c(QLocale::English, QLocale::UnitedStates);
  if (total < 0) return QStringLiteral("Loading ...");
  return QStringLiteral("Loading ") + c.toString(std::min(done, total)) + QStringLiteral(" of ") + c.toString(total) +
         QStringLiteral(" ...");
}

namespace detail {

// ---- reader side -------------------------------------------------------------

void LoadChannel::wake() {
  if (wakePending.exchange(true)) return;
  lastWakeNs.store(nowNs(), std::memory_order_relaxed);
  post();
}

void LoadChannel::queued() {
  // The window hears of rows when it has taken what it had: one queued call at a time.
  if (!wakePending.load(std::memory_order_relaxed)) wake();
}

void LoadChannel::advance(int units) {
  advanced.fetch_add(units, std::memory_order_relaxed);
  if (nowNs() - lastWakeNs.load(std::memory_order_relaxed) >= kProgressEveryNs) wake();
}

void LoadChannel::readerFinished(std::exception_ptr e) {
  {
    std::lock_guard lock(mutex);
    error = e;
  }
  readerDone.store(true, std::memory_order_release);
  wakePending.store(false);
  wake();
}

// ---- window side -------------------------------------------------------------

Batched::~Batched() = default;

void Batched::registerRunning() {
  liveJobs();  // drops the ended ones
  runningJobs().push_back(weak_from_this());
}

LoadCore::LoadCore() = default;
LoadCore::~LoadCore() { drop(); }

void LoadCore::start(std::shared_ptr<LoadChannel> channel, std::function<void()> readWork) {
  static const bool stopsAtExit = [] {
    // No reader may still be reading while the program's statics go.
    atProgramExit([] {
      for (const auto& j : liveJobs()) j->cancel();
      waitForReaders();
    });
    return true;
  }();
  (void)stopsAtExit;
  reapReaders();
  channel_ = std::move(channel);
  std::weak_ptr<Batched> self = weak_from_this();
  // Called on the reader too: it only queues a call, which the window thread runs.
  channel_->post = [self] {
    ui::post(QCoreApplication::instance(), [self] {
      if (auto job = self.lock()) job->pump(kBudgetNs, -1);
    });
  };
  registerRunning();
  auto ch = channel_;
  // Never run here: with every kept thread busy (another load's read-ahead, a printout) it
  // waits for the next one free rather than reading inside the click that started it.
  task_ = std::make_unique<fs::BackgroundTask>([ch, readWork = std::move(readWork)] {
    std::exception_ptr e;
    try {
      readWork();
    } catch (...) {
      e = std::current_exception();
    }
    ch->readerFinished(e);
  });
}

void LoadCore::pump(long long budgetNs, int maxRows) {
  if (finished) return;
  auto keep = shared_from_this();  // a callback may cancel the load that runs it
  channel_->wakePending.store(false);
  QElapsedTimer timer;
  timer.start();
  int rows = 0;
  int units = 0;
  while (!finished && (maxRows < 0 || rows < maxRows) && takeOne && takeOne(units)) {
    ++rows;
    takenUnits_ += units;
    if (budgetNs >= 0 && timer.nsecsElapsed() >= budgetNs) break;
  }
  if (finished) return;
  const bool readerDone = channel_->readerDone.load(std::memory_order_acquire);
  const bool empty = queueEmpty();
  if (progress) progress(takenUnits_ + channel_->advanced.load(), channel_->total_.load());
  if (finished) return;
  if (readerDone && empty) {
    finished = true;
    std::exception_ptr error;
    {
      std::lock_guard lock(channel_->mutex);
      error = channel_->error;
    }
    std::function<void()> d = std::move(done);
    drop();
    if (d) d();
    if (error) reportUntrapped(QStringLiteral("The catalogue could not be read whole: ") + describeError(error));
    return;
  }
  if (!empty && maxRows < 0) channel_->wake();
}

void LoadCore::waitReader() {
  if (task_) task_->wait();
}

void LoadCore::cancel() {
  if (channel_) channel_->cancelled_.store(true);
  finished = true;
  drop();
}

void LoadCore::drop() {
  takeOne = nullptr;
  progress = nullptr;
  done = nullptr;
  queueEmpty = [] { return true; };
  if (task_) {
    if (!task_->done()) retiredReaders().push_back(std::move(task_));
    task_.reset();
  }
}

// Window-thread steps.
class StepCore final : public Batched {
 public:
  std::function<bool()> step;
  std::function<void()> done;

  void post() {
    std::weak_ptr<Batched> self = weak_from_this();
    ui::post(QCoreApplication::instance(), [self] {
      if (auto job = self.lock()) job->pump(kBudgetNs, -1);
    });
  }
  void pump(long long budgetNs, int maxRows) override {
    if (finished) return;
    auto keep = shared_from_this();
    QElapsedTimer timer;
    timer.start();
    int steps = 0;
    bool more = true;
    while (!finished && (maxRows < 0 || steps < maxRows)) {
      more = step && step();
      ++steps;
      if (!more || (budgetNs >= 0 && timer.nsecsElapsed() >= budgetNs)) break;
    }
    if (finished) return;
    if (!more) {
      finished = true;
      std::function<void()> d = std::move(done);
      step = nullptr;
      if (d) d();
      return;
    }
    if (maxRows < 0) post();
  }
  void cancel() override {
    finished = true;
    step = nullptr;
    done = nullptr;
  }
};

}  // namespace detail

void WindowBatches::start(std::function<bool()> step, std::function<void()> done) {
  cancel();
  auto core = std::make_shared<detail::StepCore>();
  core->step = std::move(step);
  core->done = std::move(done);
  core_ = core;
  core->registerRunning();
  core->post();
}

void WindowBatches::cancel() {
  if (core_) core_->cancel();
  core_.reset();
}

bool WindowBatches::running() const { return core_ && !core_->finished; }

int jobsRunning() { return static_cast<int>(liveJobs().size()); }

void waitForReaders() {
  for (const auto& j : liveJobs()) j->waitReader();
  for (auto& t : retiredReaders()) t->wait();
  retiredReaders().clear();
}

namespace test {

void finishLoads() {
  // A job's done may start another (an erase run loads again): a few rounds.
  for (int round = 0; round < 100; ++round) {
    const auto jobs = liveJobs();
    if (jobs.empty()) return;
    for (const auto& j : jobs) {
      j->waitReader();
      dispatch([&] { j->pump(-1, -1); });
    }
  }
}

void takeLoadRows(int rows) {
  for (const auto& j : liveJobs()) {
    j->waitReader();
    dispatch([&] { j->pump(-1, rows); });
  }
}

}  // namespace test

}  // namespace platform::ui
