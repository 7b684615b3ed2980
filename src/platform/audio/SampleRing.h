#pragma once
// A ring of float samples for one producer thread and one consumer thread, allocated
// once: neither side locks, waits or allocates, so a sound-card callback can be either
// end. The producer writes what fits and learns how much that was; the consumer reads
// what is there.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform::audio {

class SampleRing {
 public:
  explicit SampleRing(size_t capacity = 0) { reset(capacity); }

  // Empties the ring and gives it room for `capacity` samples. Neither side may be
  // using it meanwhile.
  void reset(size_t capacity) {
    buffer_.assign(capacity, 0.0f);
    written_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
  }
  size_t capacity() const { return buffer_.size(); }

  // Producer side: copies up to `n` samples in; returns how many fitted.
  size_t write(const float* data, size_t n) {
    const size_t w = written_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    n = std::min(n, buffer_.size() - (w - r));
    copyIn(data, n, w);
    written_.store(w + n, std::memory_order_release);
    return n;
  }

  // Consumer side: copies up to `n` samples out; returns how many there were.
  size_t read(float* out, size_t n) {
    const size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = written_.load(std::memory_order_acquire);
    n = std::min(n, w - r);
    copyOut(out, n, r);
    read_.store(r + n, std::memory_order_release);
    return n;
  }
  // Samples waiting to be read (exact on the consumer's side).
  size_t readable() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

 private:
  void copyIn(const float* data, size_t n, size_t at) {
    const size_t start = at % std::max<size_t>(buffer_.size(), 1);
    const size_t first = std::min(n, buffer_.size() - start);
    std::copy_n(data, first, buffer_.data() + start);
    std::copy_n(data + first, n - first, buffer_.data());
  }
  void copyOut(float* out, size_t n, size_t at) {
    const size_t start = at % std::max<size_t>(buffer_.size(), 1);
    const size_t first = std::min(n, buffer_.size() - start);
    std::copy_n(buffer_.data() + start, first, out);
    std::copy_n(buffer_.data(), n - first, out + first);
  }

  std::vector<float> buffer_;
  std::atomic<size_t> written_{0};  // samples written since reset, ever growing
  std::atomic<size_t> read_{0};
};

}  // namespace platform::audio
