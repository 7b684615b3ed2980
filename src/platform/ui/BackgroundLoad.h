#pragma once
// Long work kept off the window thread, which is the players' clock: a catalogue read runs
// on a reader (a BackgroundTask, with the file layer's FolderReader), and what it read is
// handed to the window thread in batches of at most about 10 ms, each batch a queued call
// of its own, so that timers and paints run between batches.
//
// A window keeps one BackgroundLoad<Row> member per load it runs:
//
//   struct SpotRow { QStringList fields; };
//   ui::BackgroundLoad<SpotRow> load_;                       // member of the window
//
//   void MyWindow::startLoading() {
//     Command3.setEnabled(false);                             // what needs the whole list
//     pending_.clear();
//     load_.start({
//         // On the reader: produce the rows, in the order the window takes them.
//         .read = ui::readFolder<SpotRow>(
//             "C:\\ZDDATA", [] { return fs::dir("C:\\ZDDATA\\S*.DAT"); },
//             [](fs::FolderReader& data, const QString& name) -> std::optional<SpotRow> {
//               ...read the record; std::nullopt leaves it out...
//             }),
//         // On the window thread, once per row, inside a batch.
//         .take = [this](SpotRow& row) { pending_.append(std::move(row.fields)); },
//         // On the window thread after each batch: units done (here files) of the total.
//         .progress = [this](int done, int total) { Text5.setText(ui::loadingText(done, total)); },
//         // On the window thread, once, after the last row.
//         .done = [this] { ReportList = std::move(pending_); Command3.setEnabled(true); },
//     });
//   }
//   void MyWindow::Form_Unload(int&) { load_.cancel(); }
//
// Rules:
// - start() cancels the load that runs (a window re-clicked or reopened mid-load never gets a
//   row, progress or done of the load before); cancel() stops it: no callback of it runs
//   after cancel() returns. Neither waits for the reader: it stops at its next file.
// - Every callback on the window thread runs as a dispatch of its own (ui::dispatch), so the
//   window code inside behaves as in any event handler; it may cancel or restart the load.
// - The reader must not touch widgets or window state: it only reads files and builds rows
//   (texts, sorted orders). What it throws ends the load: the rows handed so far stay, done
//   runs, and the error is reported as an untrapped error.
// - A reader that knows its size calls out.setTotal(n) early; each out.add(row) counts one
//   unit, out.add(row, 0) none, out.advance(n) counts units without a row (a reader that
//   hands one row per kind after reading thousands of files). progress(done, total) gets
//   the units of the rows taken plus the units advanced, and total -1 while unknown.
//
// WindowBatches runs window-thread work (laying out a long printout) in the same batches.
//
// Tests: finishLoads() waits for every reader and hands over what is left at once (so a
// window test clicks, calls ui::test::finishLoads() and asserts as before); takeLoadRows(n)
// waits for the readers and hands over at most n rows of each running load (the states in
// the middle of a load). Both are in tests/support/UiTesting.h too. No test sleeps.
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/fs/Fs.h"

namespace platform::fs {
class BackgroundTask;
}

namespace platform::ui {

// "Loading 12,000 of 100,000 ..." ("Loading ..." while the total is unknown).
QString loadingText(int done, int total);

// The window thread's time for one batch (a batch ends after the row that passes it).
constexpr int kBatchBudgetMs = 8;

namespace detail {

// What the reader and the window thread share of one load.
class LoadChannel {
 public:
  virtual ~LoadChannel() = default;
  // Reader side.
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  void setTotal(int n) { total_.store(n); }
  void advance(int units);
  void queued();  // a row went into the queue
  void readerFinished(std::exception_ptr error);

  // Shared.
  std::mutex mutex;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> readerDone{false};
  std::atomic<bool> wakePending{false};
  std::atomic<int> total_{-1};
  std::atomic<int> advanced{0};
  std::atomic<long long> lastWakeNs{0};
  std::exception_ptr error;  // written before readerDone
  // Posts a pump to the window thread unless one is pending.
  std::function<void()> post;
  void wake();
};

// Something the window thread runs in batches (a load, or WindowBatches).
class Batched : public std::enable_shared_from_this<Batched> {
 public:
  virtual ~Batched();
  // Runs one batch: at most budgetNs of work (-1: no limit) and maxRows rows (-1: no limit).
  virtual void pump(long long budgetNs, int maxRows) = 0;
  virtual void waitReader() {}
  virtual void cancel() = 0;
  bool finished = false;  // ended or cancelled: nothing more runs
  void registerRunning();
};

// The window side of one load.
class LoadCore final : public Batched {
 public:
  LoadCore();
  ~LoadCore() override;
  void start(std::shared_ptr<LoadChannel> channel, std::function<void()> readWork);
  void pump(long long budgetNs, int maxRows) override;
  void waitReader() override;
  void cancel() override;

  std::function<bool(int& units)> takeOne;  // hands one queued row over; false when none
  std::function<bool()> queueEmpty;
  std::function<void(int, int)> progress;
  std::function<void()> done;

 private:
  void drop();
  std::shared_ptr<LoadChannel> channel_;
  std::unique_ptr<platform::fs::BackgroundTask> task_;
  int takenUnits_ = 0;
};

template <class Row>
struct RowChannel final : LoadChannel {
  std::deque<std::pair<Row, int>> queue;
};

}  // namespace detail

// What the reader writes to.
template <class Row>
class LoadOutput {
 public:
  explicit LoadOutput(detail::RowChannel<Row>& channel) : ch_(channel) {}
  // True once the load was cancelled or restarted: the reader should return.
  bool cancelled() const { return ch_.cancelled(); }
  void setTotal(int n) { ch_.setTotal(n); }
  void add(Row row, int units = 1) {
    {
      std::lock_guard lock(ch_.mutex);
      ch_.queue.emplace_back(std::move(row), units);
    }
    ch_.queued();
  }
  void advance(int units) { ch_.advance(units); }

 private:
  detail::RowChannel<Row>& ch_;
};

template <class Row>
class BackgroundLoad {
 public:
  struct Job {
    std::function<void(LoadOutput<Row>&)> read;              // on the reader
    std::function<void(Row&)> take;                          // window thread, per row
    std::function<void(int done, int total)> progress = {};  // window thread, per batch
    std::function<void()> done = {};                         // window thread, once
  };
  BackgroundLoad() = default;
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;
  ~BackgroundLoad() { cancel(); }

  void start(Job job) {
    cancel();
    auto ch = std::make_shared<detail::RowChannel<Row>>();
    auto core = std::make_shared<detail::LoadCore>();
    core->takeOne = [ch, take = std::move(job.take)](int& units) {
      std::optional<Row> row;
      {
        std::lock_guard lock(ch->mutex);
        if (ch->queue.empty()) return false;
        row.emplace(std::move(ch->queue.front().first));
        units = ch->queue.front().second;
        ch->queue.pop_front();
      }
      if (take) take(*row);
      return true;
    };
    core->queueEmpty = [ch] {
      std::lock_guard lock(ch->mutex);
      return ch->queue.empty();
    };
    core->progress = std::move(job.progress);
    core->done = std::move(job.done);
    core_ = core;
    core->start(ch, [ch, read = std::move(job.read)] {
      LoadOutput<Row> out(*ch);
      if (read) read(out);
    });
  }
  // Stops the load: none of its callbacks runs after this; the reader stops at its next row.
  void cancel() {
    if (core_) core_->cancel();
    core_.reset();
  }
  // Started and neither done nor cancelled.
  bool running() const { return core_ && !core_->finished; }

 private:
  std::shared_ptr<detail::LoadCore> core_;
};

// A reader for the common case: list the names (a FileError lists none), set the total, and
// read each name through one FolderReader of `folder`; std::nullopt leaves a file out (it
// still counts as done). Stops at the next file once cancelled.
template <class Row>
std::function<void(LoadOutput<Row>&)> readFolder(
    QString folder, std::function<QStringList()> list,
    std::function<std::optional<Row>(platform::fs::FolderReader&, const QString&)> read) {
  return [folder = std::move(folder), list = std::move(list), read = std::move(read)](LoadOutput<Row>& out) {
    QStringList names;
    try {
      names = list();
    } catch (const platform::fs::FileError&) {
      names.clear();
    }
    out.setTotal(static_cast<int>(names.size()));
    platform::fs::FolderReader data(folder);
    data.readAhead(names);
    for (const QString& name : names) {
      if (out.cancelled()) return;
      std::optional<Row> row = read(data, name);
      if (row) out.add(std::move(*row));
      else out.advance(1);
    }
  };
}

// Window-thread work in batches: step() runs again and again, about kBatchBudgetMs at a
// time, each batch a queued dispatch of its own, until it returns false; then done() runs.
// cancel() (and start(), and the destructor) stop it: nothing of it runs afterwards.
class WindowBatches {
 public:
  WindowBatches() = default;
  WindowBatches(const WindowBatches&) = delete;
  WindowBatches& operator=(const WindowBatches&) = delete;
  ~WindowBatches() { cancel(); }
  void start(std::function<bool()> step, std::function<void()> done = {});
  void cancel();
  bool running() const;

 private:
  std::shared_ptr<detail::Batched> core_;
};

// How many loads and window-thread batch jobs run now (a benchmark waits for none).
int jobsRunning();

// Waits for the reader of every load, cancelled ones' too: at the program's exit (no reader
// may still be reading while the statics go) and between tests.
void waitForReaders();

namespace test {
// Waits for every reader and runs what is left of every load and batch job at once.
void finishLoads();
// Waits for every reader and hands over at most `rows` rows (or steps) of each running job.
void takeLoadRows(int rows);
}  // namespace test

}  // namespace platform::ui
