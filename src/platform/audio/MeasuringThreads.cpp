// The threads that measure MP3s opened with Measure::Beside, and the measurements they make.
#include "platform/audio/DecoderInternal.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::audio {

namespace {

// Runs the measurements of MP3s opened with Measure::Beside: newest first (the item just
// started is the one on air), on up to two threads that live as long as the program.
class MeasuringThreads {
 public:
  static MeasuringThreads& instance() {
    static auto* threads = new MeasuringThreads();  // never destroyed: a scan may be running at exit
    return *threads;
  }
  void add(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    ++unfinished_;
    jobs_.push_front(std::move(job));
    if (idle_ == 0 && running_ < kThreads) {
      ++running_;
      std::thread([this] { loop(); }).detach();
    }
    wake_.notify_one();
  }
  // Both return at once, touching no lock, when there is nothing to do (the usual case).
  void hold(bool held) {
    if (held_.load() == held) return;
    std::lock_guard lock(mutex_);
    held_ = held;
    wake_.notify_all();
  }
  void settle() {
    if (unfinished_.load() == 0) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_.load() == 0; });
  }

 private:
  static constexpr int kThreads = 2;
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return !held_ && !jobs_.empty(); });
      --idle_;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      if (--unfinished_ == 0) done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<int> unfinished_{0};
  int running_ = 0;
  int idle_ = 0;
  std::atomic<bool> held_{false};
};

}  // namespace

namespace detail {

void measureBeside(std::function<void()> job) { MeasuringThreads::instance().add(std::move(job)); }

}  // namespace detail

void LengthMeasurement::wait() const {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return ready(); });
}

void LengthMeasurement::finish(std::vector<Decoder::Part> parts) {
  std::lock_guard lock(mutex_);
  parts_ = std::move(parts);
  ready_.store(true, std::memory_order_release);
  done_.notify_all();
}

void LengthMeasurement::hold(bool held) { MeasuringThreads::instance().hold(held); }

void LengthMeasurement::settle() { MeasuringThreads::instance().settle(); }

}  // namespace platform::audio
