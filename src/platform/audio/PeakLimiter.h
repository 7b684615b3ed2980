#pragma once
// The peak limiter on the engine's sum: two loud items overlapped must not be clipped.
//
// A look-ahead limiter: the sum leaves kLookAhead frames later than it came in, and the
// gain has by then come down, in a straight line over kLookAhead frames, to what keeps the
// loudest sample of those frames at kThreshold. It goes back towards 1 with a release of
// kReleaseMs (no audible pumping) and snaps to exactly 1 at the end of it, so that a sum
// that stays below the threshold comes out bit for bit as it went in (only later).
//
// The delay is the whole mix's, the same for every voice: positions count the frames
// taken into the sum (the sample clock), and what is heard of them comes out kLookAhead
// frames (2.9 ms) later, as the device's own buffer already delays it.
//
// Real-time safe: fixed buffers, no lock, no allocation; O(1) a frame, and a quiet block
// costs one pass to find its peak and one to move it through the delay.
#include <cstdint>

namespace platform::audio {

class PeakLimiter {
 public:
  static constexpr int kLookAhead = 128;             // frames; a power of two
  static constexpr float kThreshold = 0.94406087f;   // -0.5 dBFS
  static constexpr double kReleaseMs = 100;          // time constant of the return to 1

  explicit PeakLimiter(int rate = 44100);
  // Limits `frames` interleaved stereo frames in place; each comes out kLookAhead frames later.
  void process(float* samples, int frames);
  // The gain applied to the last frame that came out (1 while the limiter is off).
  float gain() const { return gain_; }
  // Silence in the delay, gain 1 (a new output, or a test's fresh start).
  void reset();

 private:
  bool idle() const { return headCount_ == 0 && envelope_ == 1.0 && boxSum_ == kBoxFull; }
  void limit(float* samples, int frames);

  static constexpr std::int64_t kUnit = std::int64_t{1} << 24;  // a gain of 1 in the box
  static constexpr std::int64_t kBoxFull = kUnit * kLookAhead;
  static constexpr int kMask = kLookAhead - 1;

  double release_;  // the part of the way back to 1 made in one frame
  float delay_[kLookAhead * 2] = {};
  int at_ = 0;            // the slot of the delay (and of the box) that comes out next
  std::int64_t frame_ = 0;  // frames taken in so far
  // The gains the frames still in the delay need, smallest first, as a ring of
  // (frame, gain): each later one is larger, so the first is the window's minimum.
  static constexpr int kHeads = 2 * kLookAhead;  // room for the kLookAhead + 1 a window holds
  std::int64_t headFrame_[kHeads] = {};
  float headGain_[kHeads] = {};
  int headFirst_ = 0;
  int headCount_ = 0;
  double envelope_ = 1.0;
  // The envelope's last kLookAhead values in units of 1/kUnit (rounded down), and their
  // sum: kept in integers so that a full box is exactly a gain of 1.
  std::int32_t box_[kLookAhead];
  std::int64_t boxSum_ = kBoxFull;
  float gain_ = 1.0f;
};

}  // namespace platform::audio
