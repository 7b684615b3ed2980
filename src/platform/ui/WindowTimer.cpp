#include "platform/ui/WindowTimer.h"

#include <stdexcept>

#include "platform/time/Clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/Internal.h"

namespace platform::ui {

WindowTimer::WindowTimer(Form* form) : form_(form) {
  if (!form) throw std::logic_error("a timer needs its form");
  detail::registerTimer(form, this);
}

WindowTimer::~WindowTimer() {
  stop();
  detail::unregisterTimer(form_, this);
}

void WindowTimer::create(int interval, bool enabled) {
  stop();
  interval_ = interval < 0 ? 0 : interval;
  enabled_ = enabled;
  restart();
}

int WindowTimer::Interval() {
  form_->ensureLoaded();
  return interval_;
}

void WindowTimer::setInterval(int ms) {
  form_->ensureLoaded();
  if (ms < 0) throw std::invalid_argument("Invalid property value");
  interval_ = ms;
  restart();  // a new Interval counts from now
}

bool WindowTimer::Enabled() {
  form_->ensureLoaded();
  return enabled_;
}

void WindowTimer::setEnabled(bool enabled) {
  form_->ensureLoaded();
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

void WindowTimer::restart() {
  stop();
  if (!form_->isLoaded() || !enabled_ || interval_ <= 0) return;
  clock_ = &platform::time::clock();
  id_ = clock_->startTimer(interval_, [this] { tick(); });
}

void WindowTimer::stop() {
  if (id_ != 0 && clock_) clock_->stopTimer(id_);
  id_ = 0;
  clock_ = nullptr;
}

void WindowTimer::tick() {
  if (!form_->isLoaded() || !onTimer) return;
  std::function<void()> h = onTimer;
  dispatch(h);  // a tick is never part of the handler that a nested loop keeps waiting
}

}  // namespace platform::ui
