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
// Real-time safe: fixed buffers, no lock, no allocation. It runs on every block the
// device takes, so it works in passes over a piece of the block that the processor does
// several samples at a time: the peaks, then the gain of each frame (the only pass done
// a frame at a time, and only while the limiter works), then the delay and the gain. A
// quiet block costs about what a clamp of the sum did: one pass to find its peak and
// copies through the delay.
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
  static constexpr int kPiece = 256;  // frames taken in one set of passes
  static constexpr std::int64_t kUnit = std::int64_t{1} << 24;  // a gain of 1 in the box
  static constexpr int kMask = kLookAhead - 1;

  bool idle() const { return headCount_ == 0 && distance_ == 0.0f && boxShort_ == 0; }
  void piece(float* samples, int frames);
  // Works out gains_[0..frames) for the frames coming out of the delay, whose newest
  // frames have the peaks peaks_[0..frames).
  void gains(int frames);
  // The same for frames from..frames while nothing is to be limited: the envelope only
  // returns to 1, in closed form (a gain within a few millionths of a release taken a
  // frame at a time; the end of it, and so the plain sum after it, exactly the same).
  void release(int from, int frames);

  // Below this distance from 1 the envelope is 1: the sum passes unchanged again.
  static constexpr float kSnap = 1e-4f;
  float released(float distance) const {
    distance *= keep_;
    return distance < kSnap ? 0.0f : distance;
  }
  // The distance below 1 in units of the box (rounded up: the gain errs low).
  static std::int32_t shortOf(float distance) {
    return distance > 0.0f ? static_cast<std::int32_t>(distance * static_cast<float>(kUnit)) + 1 : 0;
  }
  // Puts the frame's distance in the box; the gain is the mean of the envelope over the
  // frames in the delay: every one of them is at most what the frame coming out needs,
  // and the mean moves in straight lines.
  float boxed(std::int64_t frame, std::int32_t shortBy) {
    std::int32_t& slot = box_[frame & kMask];
    boxShort_ += shortBy - slot;
    slot = shortBy;
    return gainOf(static_cast<std::uint32_t>(boxShort_));
  }
  // The gain of a box whose distances add up to `shortBy`: (kBoxFull - shortBy) / kBoxFull.
  // The sum is at most kLookAhead x (kUnit + 1), so that shortBy - kBoxFull is a signed
  // 32-bit integer, which the processor converts four at a time; its float is the exact
  // quotient rounded (the conversion rounds as a double's would, and a power of two
  // scales exactly), and adding 0 makes a gain of 0 positive.
  static float gainOf(std::uint32_t shortBy) {
    static_assert(kUnit * kLookAhead == std::int64_t{1} << 31);
    const auto below = static_cast<std::int32_t>(shortBy ^ 0x80000000u);  // shortBy - 2^31
    return static_cast<float>(below) * -(1.0f / 2147483648.0f) + 0.0f;
  }

  float keep_;  // the part of the way back to 1 left after one frame of release
  float keepPowers_[kPiece] = {};  // keep_ to the power 1, 2, ... kPiece
  // The last kLookAhead frames taken in, oldest first, followed by room for a piece: a
  // piece goes in behind them and comes out of the front.
  float line_[(kLookAhead + kPiece) * 2] = {};
  float peaks_[kPiece] = {};
  float gains_[kPiece] = {};
  std::int64_t frame_ = 0;  // frames taken in so far
  // The gains the frames still in the delay need, smallest first, as a ring of
  // (frame, gain): each later one is larger, so the first is the window's minimum.
  static constexpr int kHeads = 2 * kLookAhead;  // room for the kLookAhead + 1 a window holds
  std::int64_t headFrame_[kHeads] = {};
  float headGain_[kHeads] = {};
  int headFirst_ = 0;
  int headCount_ = 0;
  // The envelope, kept as its distance below 1 (exact near 1, where the release ends).
  float distance_ = 0.0f;
  // The envelope's distance below 1 for the last kLookAhead frames in units of 1/kUnit
  // (rounded up: the gain errs low), by frame number, and their sum: kept in integers so
  // that an empty box is exactly a gain of 1.
  std::int32_t box_[kLookAhead] = {};
  std::int64_t boxShort_ = 0;
  float gain_ = 1.0f;
};

}  // namespace platform::audio
