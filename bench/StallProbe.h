#pragma once
// A watchdog on the window thread (the players' clock): a Qt timer every 10 ms of real time,
// and the longest gap between two of its ticks. Whatever holds the window thread (a load, a
// printout, a handler) shows as a gap of its length; an idle thread shows about 10 ms.
// ZEDRA_STALL_STACKS=<ms> also prints where the thread was during each stall of <ms> or more
// (StallStacks.h).
//
//   bench::StallProbe probe;           // ticks while the event loop runs
//   ... open a window, run the event loop ...
//   std::printf("longest stall %.0f ms\n", probe.longestMs());
//   probe.reset();                     // the next measure starts now
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "StallStacks.h"

namespace bench {

class StallProbe {
 public:
  static constexpr int kIntervalMs = 10;

  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
    timer_.start();
  }
  // Forgets the gaps so far: the next gap counts from now.
  void reset() {
    if (stacks_) stacks_->ticked();
    last_ = clock_.nsecsElapsed();
    longest_ = 0;
  }
  // The window thread is the program's again from now: the time since the last tick went to
  // the benchmark's own work (its checks, the audio it renders by hand) and is no stall.
  void resume() {
    if (stacks_) stacks_->ticked();
    last_ = clock_.nsecsElapsed();
  }
  // The longest gap since the last reset, including the one still open now.
  double longestMs() const {
    const long long open = clock_.nsecsElapsed() - last_;
    return static_cast<double>(std::max(longest_, open)) / 1e6;
  }

 private:
  void tick() {
    if (stacks_) stacks_->ticked();
    const long long now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  long long last_ = 0;
  long long longest_ = 0;
  std::unique_ptr<StallStacks> stacks_ = StallStacks::fromEnvironment();
};

}  // namespace bench
