#pragma once
// A window timer: ticks while Enabled and Interval > 0, every Interval ms, on the window
// thread, from the program's Clock (Qt timers in production, ManualClock in tests).
// Setting Interval restarts the count; setting Enabled to the value it has changes nothing.
// Interval and Enabled are design state: create() in build() sets them at every load, and
// the timer stops when its form unloads. Ticks keep coming while a message box is open.
//
//   Timer1.create(0, true);                 // in build(): Interval 0 (stopped), Enabled
//   Timer1.onTimer = [this] { Timer1_Timer(); };
//   Timer1.setInterval(210);                // armed in code
#include <functional>

namespace platform::time {
class Clock;
}

namespace platform::ui {

class Form;

class WindowTimer {
 public:
  explicit WindowTimer(Form* form);
  ~WindowTimer();
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  // Design state; called from build().
  void create(int interval, bool enabled = true);

  int Interval();
  void setInterval(int ms);
  bool Enabled();
  void setEnabled(bool enabled);
  bool isTicking() const { return id_ != 0; }

  std::function<void()> onTimer;

  // Called by the form when it unloads.
  void stop();

 private:
  void restart();
  void tick();

  Form* form_;
  int interval_ = 0;
  bool enabled_ = true;
  int id_ = 0;
  platform::time::Clock* clock_ = nullptr;
};

}  // namespace platform::ui
