#include "platform/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::audio {

PeakLimiter::PeakLimiter(int rate) : release_(1.0 - std::exp(-1000.0 / (kReleaseMs * rate))) { reset(); }

void PeakLimiter::reset() {
  std::fill(std::begin(delay_), std::end(delay_), 0.0f);
  std::fill(std::begin(box_), std::end(box_), static_cast<std::int32_t>(kUnit));
  at_ = 0;
  frame_ = 0;
  headFirst_ = 0;
  headCount_ = 0;
  envelope_ = 1.0;
  boxSum_ = kBoxFull;
  gain_ = 1.0f;
}

void PeakLimiter::process(float* samples, int frames) {
  if (frames <= 0) return;
  const int n = frames * 2;
  float peak = 0.0f;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
  if (peak > kThreshold || !idle()) {
    limit(samples, frames);
    return;
  }
  // Off: the block only passes through the delay.
  for (int f = 0; f < frames; ++f) {
    float* d = delay_ + at_ * 2;
    float* s = samples + f * 2;
    std::swap(d[0], s[0]);
    std::swap(d[1], s[1]);
    at_ = (at_ + 1) & kMask;
  }
  frame_ += frames;
}

void PeakLimiter::limit(float* samples, int frames) {
  // Below this distance from 1 the envelope is 1: the sum passes unchanged again.
  constexpr double kSnap = 1e-4;
  constexpr int kHeadMask = kHeads - 1;
  constexpr double kToGain = 1.0 / static_cast<double>(kBoxFull);
  for (int f = 0; f < frames; ++f, ++frame_) {
    float* s = samples + f * 2;
    const float left = s[0];
    const float right = s[1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    if (peak > kThreshold) {
      // The gain this frame needs; larger needs behind it can no longer be the minimum.
      const float need = kThreshold / peak;
      while (headCount_ > 0 && headGain_[(headFirst_ + headCount_ - 1) & kHeadMask] >= need) --headCount_;
      const int slot = (headFirst_ + headCount_) & kHeadMask;
      headFrame_[slot] = frame_;
      headGain_[slot] = need;
      ++headCount_;
    }
    // The window is this frame and the kLookAhead before it (the one about to come out).
    while (headCount_ > 0 && headFrame_[headFirst_] < frame_ - kLookAhead) {
      headFirst_ = (headFirst_ + 1) & kHeadMask;
      --headCount_;
    }
    const double least = headCount_ > 0 ? headGain_[headFirst_] : 1.0;
    envelope_ += (1.0 - envelope_) * release_;
    if (1.0 - envelope_ < kSnap) envelope_ = 1.0;
    envelope_ = std::min(envelope_, least);
    // The gain is the mean of the envelope over the frames in the delay: every one of them
    // is at most what the frame coming out needs, and the mean moves in straight lines.
    const auto unit = static_cast<std::int32_t>(envelope_ * static_cast<double>(kUnit));
    boxSum_ += unit - box_[at_];
    box_[at_] = unit;
    gain_ = static_cast<float>(static_cast<double>(boxSum_) * kToGain);
    float* d = delay_ + at_ * 2;
    s[0] = d[0] * gain_;
    s[1] = d[1] * gain_;
    d[0] = left;
    d[1] = right;
    at_ = (at_ + 1) & kMask;
  }
}

}  // namespace platform::audio
