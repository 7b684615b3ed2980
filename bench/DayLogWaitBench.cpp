// How long the window thread waits for the day log at an item change. Each change does what
// the pick-list player does when it starts an event: it writes the restart record of the event
// (which waits, at most platform::fs::kAppendSyncWaitBound, for the syncs of the day-log lines
// appended before it) and then appends the event's day-log line (its sync made beside, on the
// day log's own thread). Four cases:
//   - at rest;
//   - every kept background thread busy, with more tasks queued for them (window loads,
//     imports, printouts and read-ahead at once);
//   - the sync of one line held 2 s (a disk slow for seconds), the changes going on past it;
//   - the sync of one line held 60 s (a stalled share): let go as soon as the changes after
//     it are measured, so the case takes seconds, not a minute.
//
//   build-bench/bench/DayLogWaitBench [changes] [gap ms]   (default 60 changes 20 ms apart)
//
// Prints, per case, the longest and the median wait of a change for the day log, the longest
// record write as a whole, and the lines the record was written ahead of; and whether every
// wait stayed within the bound.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fs/Background.h"
#include "platform/fs/Fs.h"
#include "records/PlayerFiles.h"

namespace fs = platform::fs;

namespace {

// A gate the held sync and the busy kept threads wait at: let go by the case, or after `limit`.
struct Gate {
  std::mutex m;
  std::condition_variable changed;
  bool open = false;
  void wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m);
    changed.wait_for(lock, limit, [this] { return open; });
  }
  void letGo() {
    {
      std::lock_guard lock(m);
      open = true;
    }
    changed.notify_all();
  }
};

struct CaseFigures {
  double longestWaitMs = 0;
  double medianWaitMs = 0;
  double longestWriteMs = 0;
  int linesAhead = 0;  // lines the record was written ahead of
  double caseSeconds = 0;
};

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// `changes` item changes `gapMs` apart, and more until `minSeconds` have passed; the sync of the
// second change's line is held `holdMs` (0: none); with `busyPool`, every kept thread is taken
// (and as many tasks again wait) first.
CaseFigures runCase(int changes, int gapMs, int holdMs, bool busyPool, double minSeconds) {
  const auto caseStart = std::chrono::steady_clock::now();
  Gate gate;
  std::atomic<int> syncs{0};
  if (holdMs > 0) {
    fs::setBesideSyncHook([&gate, &syncs, holdMs](const std::filesystem::path&) {
      if (++syncs == 2) gate.wait(std::chrono::milliseconds(holdMs));
      return 0;
    });
  }
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  if (busyPool) {
    for (int i = 0; i < 2 * fs::BackgroundTask::kThreads; ++i)
      busy.push_back(std::make_unique<fs::BackgroundTask>([&gate] { gate.wait(std::chrono::minutes(10)); }));
  }

  std::mutex waitMutex;
  std::vector<double> waits;
  std::chrono::steady_clock::time_point waitStart;
  fs::setAppendSyncWaitObserver([&](bool now) {
    std::lock_guard lock(waitMutex);
    if (now) {
      waitStart = std::chrono::steady_clock::now();
      return;
    }
    waits.back() = msSince(waitStart);
  });

  CaseFigures f;
  for (int n = 1; n <= changes || msSince(caseStart) < minSeconds * 1000; ++n) {
    {
      std::lock_guard lock(waitMutex);
      waits.push_back(0);  // a change that finds every line on disk does not wait
    }
    const auto writeStart = std::chrono::steady_clock::now();
    const records::LinesNotOnDisk ahead = records::writePickListRestartRecord(QStringLiteral("BENCH.TPP"), n);
    f.longestWriteMs = std::max(f.longestWriteMs, msSince(writeStart));
    f.linesAhead += static_cast<int>(ahead.size());
    const QDateTime now = QDateTime::currentDateTime();
    records::appendPlayLog(records::makePlayLogRecord(now.date(), now.time(), QStringLiteral("M%1").arg(n),
                                                      QStringLiteral("Artist"), u'P'),
                           now.date());
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  // The case is measured: what is held is let go (a 60 s hold ends here, not after a minute).
  gate.letGo();
  busy.clear();
  fs::settleAppends();
  fs::setAppendSyncWaitObserver({});
  fs::setBesideSyncHook({});
  std::sort(waits.begin(), waits.end());
  f.longestWaitMs = waits.back();
  f.medianWaitMs = waits[waits.size() / 2];
  f.caseSeconds = msSince(caseStart) / 1000;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int changes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 60;
  const int gapMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  fs::resetForTests();
  fs::MkDir("C:\\ZDTEMPLT");
  fs::MkDir("C:\\ZEDRA");

  struct Case {
    const char* name;
    int holdMs;
    bool busyPool;
    double minSeconds;  // the 2 s hold is seen to end and the waits come back
  };
  const Case cases[] = {
      {"at rest", 0, false, 0},
      {"every kept thread busy", 0, true, 0},
      {"one line's sync held 2 s", 2000, false, 3},
      {"one line's sync held 60 s", 60000, false, 0},
  };
  const double boundMs = static_cast<double>(fs::kAppendSyncWaitBound.count());
  std::printf("%d item changes %d ms apart per case; the wait's bound is %.0f ms\n", changes, gapMs, boundMs);
  std::printf("%-28s %14s %14s %16s %12s %8s\n", "case", "longest wait", "median wait", "longest record", "lines ahead",
              "seconds");
  bool bounded = true;
  for (const Case& c : cases) {
    const CaseFigures f = runCase(changes, gapMs, c.holdMs, c.busyPool, c.minSeconds);
    std::printf("%-28s %11.1f ms %11.2f ms %13.1f ms %12d %8.1f\n", c.name, f.longestWaitMs, f.medianWaitMs,
                f.longestWriteMs, f.linesAhead, f.caseSeconds);
    // A wait that ends at its bound returns a few milliseconds past it on a loaded machine.
    if (f.longestWaitMs > boundMs + 100) bounded = false;
  }
  std::printf("every wait within the bound (+100 ms of scheduling): %s\n", bounded ? "yes" : "NO");
  return 0;
}
