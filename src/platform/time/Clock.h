#pragma once
// The program's clock: date and time of day, and the periodic ticks that drive
// every window timer. Production uses the system clock and Qt timers; tests use
// ManualClock, whose advance() fires every due tick in order.
#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

namespace platform::time {

class Clock {
 public:
  using Tick = std::function<void()>;
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Seconds since midnight, with fractions.
  double secondsSinceMidnight() const;
  // Starts a periodic tick; returns an id for stopTimer. intervalMs must be > 0.
  virtual int startTimer(int intervalMs, Tick tick) = 0;
  virtual void stopTimer(int id) = 0;
  // A wait of whole seconds inside a handler (keeps the window thread alive in
  // production; passes instantly in tests). Once the program quits (its event loops are
  // leaving) the wait returns at once.
  virtual void wait(int ms) = 0;
};

// The program's clock (a SystemClock unless a test installed another).
Clock& clock();
// Installs a clock; the caller keeps ownership. nullptr restores the system clock.
void setClock(Clock* c);

class SystemClock : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;
  QDateTime now() const override;
  int startTimer(int intervalMs, Tick tick) override;
  void stopTimer(int id) override;
  void wait(int ms) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
  QDateTime now() const override { return now_; }
  int startTimer(int intervalMs, Tick tick) override;
  void stopTimer(int id) override;
  void wait(int ms) override { advance(ms); }

  void set(const QDateTime& t) { now_ = t; }
  // Moves time forward by ms, firing each due tick in time order (ticks started or
  // stopped by a tick take effect at once).
  void advance(qint64 ms);
  int activeTimers() const { return static_cast<int>(timers_.size()); }
  // The ms advance() has moved it since it was made (set() leaves this as it is): a
  // test's elapsed time without a local-time conversion at each look.
  qint64 advancedMs() const { return elapsed_; }

 private:
  struct Entry {
    int interval;
    qint64 due;  // ms since start_
    Tick tick;
  };
  QDateTime start_;
  QDateTime now_;
  qint64 elapsed_ = 0;
  int nextId_ = 1;
  std::map<int, Entry> timers_;
};

// Pseudo-random numbers in [0, 1), seeded from the time of day.
class Random {
 public:
  virtual ~Random() = default;
  virtual double next() = 0;  // Rnd
  // Randomize: seeds the generator again from the time of day. A scripted source keeps
  // its sequence.
  virtual void randomize() {}
};
Random& random();
void setRandom(Random* r);  // nullptr restores the default generator

// Tests: answers from a fixed sequence, cycling.
class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(std::vector<double> values) : values_(std::move(values)) {}
  double next() override;

 private:
  std::vector<double> values_;
  size_t index_ = 0;
};

}  // namespace platform::time
