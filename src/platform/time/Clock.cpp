#include "platform/time/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <random>
#include <vector>

namespace platform::time {

double Clock::secondsSinceMidnight() const {
  const QTime t = now().time();
  return t.msecsSinceStartOfDay() / 1000.0;
}

struct SystemClock::Impl {
  int nextId = 1;
  std::map<int, std::unique_ptr<QTimer>> timers;
};

SystemClock::SystemClock() : impl_(std::make_unique<Impl>()) {}
SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

int SystemClock::startTimer(int intervalMs, Tick tick) {
  const int id = impl_->nextId++;
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(intervalMs);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer.get(), &QTimer::timeout, [tick = std::move(tick)] { tick(); });
  timer->start();
  impl_->timers[id] = std::move(timer);
  return id;
}

void SystemClock::stopTimer(int id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return;
  it->second->stop();
  // The timer may be the one whose tick is running now: delete it later.
  it->second.release()->deleteLater();
  impl_->timers.erase(it);
}

void SystemClock::wait(int ms) {
  // Keep serving events (timers, audio notifications) while the handler waits.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(std::min<qint64>(50, ms - elapsed.elapsed()), &loop, &QEventLoop::quit);
    // -1: the thread's event loops are leaving (the program quits). Every loop would return
    // at once from here on: nothing is left to serve, so the wait ends instead of spinning.
    if (loop.exec() < 0) return;
  }
}

ManualClock::ManualClock(QDateTime start) : start_(start), now_(start) {}

int ManualClock::startTimer(int intervalMs, Tick tick) {
  const int id = nextId_++;
  timers_[id] = Entry{intervalMs, elapsed_ + intervalMs, std::move(tick)};
  return id;
}

void ManualClock::stopTimer(int id) { timers_.erase(id); }

void ManualClock::advance(qint64 ms) {
  const qint64 target = elapsed_ + ms;
  for (;;) {
    // Earliest due timer; ties go to the one started first.
    int bestId = 0;
    qint64 bestDue = target + 1;
    for (const auto& [id, e] : timers_) {
      if (e.due < bestDue) {
        bestDue = e.due;
        bestId = id;
      }
    }
    if (bestId == 0) break;
    now_ = now_.addMSecs(bestDue - elapsed_);
    elapsed_ = bestDue;
    auto& entry = timers_.at(bestId);
    entry.due += entry.interval;
    Tick tick = entry.tick;  // the tick may stop its own timer
    tick();
  }
  // A tick that waited (a nested advance) may have moved time past the target already.
  if (target > elapsed_) {
    now_ = now_.addMSecs(target - elapsed_);
    elapsed_ = target;
  }
}

namespace {
SystemClock* systemClock() {
  static SystemClock* c = new SystemClock();  // lives for the program
  return c;
}
Clock* g_clock = nullptr;

class DefaultRandom : public Random {
 public:
  DefaultRandom() : engine_(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay())) {}
  double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
  void randomize() override {
    engine_.seed(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
  }

 private:
  std::mt19937 engine_;
};
Random* g_random = nullptr;
}  // namespace

Clock& clock() { return g_clock ? *g_clock : *systemClock(); }
void setClock(Clock* c) { g_clock = c; }

Random& random() {
  static DefaultRandom def;
  return g_random ? *g_random : def;
}
void setRandom(Random* r) { g_random = r; }

double ScriptedRandom::next() {
  if (values_.empty()) return 0.0;
  const double v = values_[index_ % values_.size()];
  ++index_;
  return v;
}

}  // namespace platform::time
