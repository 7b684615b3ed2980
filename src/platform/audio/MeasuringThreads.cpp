// Where MP3s opened with Measure::Beside are measured, and the measurements made there.
#include "platform/audio/DecoderInternal.h"

#include <functional>
#include <mutex>
#include <utility>

#include "platform/fs/Background.h"

namespace platform::audio {

namespace {

// The measurements of MP3s opened with Measure::Beside: newest first (the item just
// started is the one on air), at most two at a time, on the kept background threads.
platform::fs::BackgroundQueue& measurements() {
  static auto* queue = new platform::fs::BackgroundQueue(2);  // never destroyed: a scan may be running at exit
  return *queue;
}

}  // namespace

namespace detail {

void measureBeside(std::function<void()> job) { measurements().add(std::move(job)); }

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

void LengthMeasurement::hold(bool held) { measurements().hold(held); }

void LengthMeasurement::settle() { measurements().settle(); }

}  // namespace platform::audio
