#include "platform/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::audio {
namespace {

// Whether any of `count` samples is past the threshold (or not a number).
bool anyPast(const float* s, int count, float threshold) {
  std::uint32_t limit = 0;
  std::memcpy(&limit, &threshold, sizeof limit);
  int i = 0;
#if defined(__SSE2__)
  // The magnitudes compared as integers: for floats without their sign, the order of the
  // bits is the order of the values, and a NaN's bits are above every number's.
  const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
  const __m128i most = _mm_set1_epi32(static_cast<int>(limit));
  __m128i past = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), magnitude);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)), magnitude);
    past = _mm_or_si128(past, _mm_or_si128(_mm_cmpgt_epi32(a, most), _mm_cmpgt_epi32(b, most)));
  }
  if (_mm_movemask_epi8(past) != 0) return true;
#endif
  for (; i < count; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, s + i, sizeof bits);
    if ((bits & 0x7fffffffu) > limit) return true;
  }
  return false;
}

}  // namespace

PeakLimiter::PeakLimiter(int rate) : keep_(static_cast<float>(std::exp(-1000.0 / (kReleaseMs * rate)))) {
  for (int k = 0; k < kPiece; ++k) keepPowers_[k] = static_cast<float>(std::pow(static_cast<double>(keep_), k + 1));
  reset();
}

void PeakLimiter::reset() {
  std::fill(std::begin(line_), std::end(line_), 0.0f);
  std::fill(std::begin(box_), std::end(box_), 0);
  frame_ = 0;
  headFirst_ = 0;
  headCount_ = 0;
  distance_ = 0.0f;
  boxShort_ = 0;
  gain_ = 1.0f;
}

void PeakLimiter::process(float* samples, int frames) {
  for (int at = 0; at < frames; at += kPiece) piece(samples + static_cast<size_t>(at) * 2, std::min(kPiece, frames - at));
}

void PeakLimiter::piece(float* samples, int frames) {
  const size_t count = static_cast<size_t>(frames) * 2;
  float* in = line_ + kLookAhead * 2;
  std::memcpy(in, samples, count * sizeof(float));
  const bool past = anyPast(samples, static_cast<int>(count), kThreshold);
  if (!past && idle()) {
    // Off: the piece only passes through the delay.
    std::memcpy(samples, line_, count * sizeof(float));
    gain_ = 1.0f;
  } else {
    if (!past && headCount_ == 0) {
      // Nothing to limit in the delay or in the piece: the envelope only returns to 1.
      release(0, frames);
    } else {
      for (int f = 0; f < frames; ++f) peaks_[f] = std::max(std::fabs(in[2 * f]), std::fabs(in[2 * f + 1]));
      gains(frames);
    }
    for (int f = 0; f < frames; ++f) {
      samples[2 * f] = line_[2 * f] * gains_[f];
      samples[2 * f + 1] = line_[2 * f + 1] * gains_[f];
    }
    gain_ = gains_[frames - 1];
  }
  std::memmove(line_, line_ + count, static_cast<size_t>(kLookAhead) * 2 * sizeof(float));
  frame_ += frames;
}

void PeakLimiter::gains(int frames) {
  constexpr int kHeadMask = kHeads - 1;
  // After the last frame past the threshold, once the window holds no need, the rest of
  // the piece is a plain release.
  int last = frames - 1;
  while (last >= 0 && !(peaks_[last] > kThreshold)) --last;
  float distance = distance_;
  // The least distance the window allows (that of its smallest need).
  float least = headCount_ > 0 ? 1.0f - headGain_[headFirst_] : 0.0f;
  int f = 0;
  for (; f < frames; ++f) {
    if (f > last && headCount_ == 0) break;
    const std::int64_t frame = frame_ + f;
    const float peak = peaks_[f];
    if (peak > kThreshold) {
      // The gain this frame needs; larger needs behind it can no longer be the minimum.
      const float need = kThreshold / peak;
      while (headCount_ > 0 && headGain_[(headFirst_ + headCount_ - 1) & kHeadMask] >= need) --headCount_;
      const int slot = (headFirst_ + headCount_) & kHeadMask;
      headFrame_[slot] = frame;
      headGain_[slot] = need;
      ++headCount_;
      least = 1.0f - headGain_[headFirst_];
    }
    // The window is this frame and the kLookAhead before it (the one about to come out).
    if (headCount_ > 0 && headFrame_[headFirst_] < frame - kLookAhead) {
      do {
        headFirst_ = (headFirst_ + 1) & kHeadMask;
        --headCount_;
      } while (headCount_ > 0 && headFrame_[headFirst_] < frame - kLookAhead);
      least = headCount_ > 0 ? 1.0f - headGain_[headFirst_] : 0.0f;
    }
    distance = std::max(released(distance), least);
    gains_[f] = boxed(frame, shortOf(distance));
  }
  distance_ = distance;
  if (f < frames) release(f, frames);
}

void PeakLimiter::release(int from, int frames) {
  // The envelope from its distance now, in closed form (no chain of multiplications), then
  // the box: what each frame changes in its sum (the distance it puts in less the one it
  // replaces: from the box for the first kLookAhead frames, from this piece after them),
  // the running sum, and the gains. Each a pass that the processor does several frames at
  // a time, in 32 bits: the sum fits them, and a change wraps around to the right sum.
  const int n = frames - from;
  std::int32_t shorts[kPiece];
  std::uint32_t sums[kPiece];
  const float start = distance_;
  for (int i = 0; i < n; ++i) {
    const float d = start * keepPowers_[i];
    const std::int32_t units = static_cast<std::int32_t>(d * static_cast<float>(kUnit)) + 1;
    shorts[i] = units & -static_cast<std::int32_t>(d >= kSnap);  // 0 once the release ends
  }
  const float last = start * keepPowers_[n - 1];
  distance_ = last < kSnap ? 0.0f : last;
  // The box is a ring by frame number: its slots for a run of frames are at most two runs.
  const auto slotOf = [&](int i) { return static_cast<int>((frame_ + from + i) & kMask); };
  const int fromBox = std::min(n, kLookAhead);
  const int head = slotOf(0);
  const int beforeWrap = std::min(fromBox, kLookAhead - head);
  const auto change = [](std::int32_t in, std::int32_t out) {
    return static_cast<std::uint32_t>(in) - static_cast<std::uint32_t>(out);
  };
  for (int i = 0; i < beforeWrap; ++i) sums[i] = change(shorts[i], box_[head + i]);
  for (int i = beforeWrap; i < fromBox; ++i) sums[i] = change(shorts[i], box_[i - beforeWrap]);
  for (int i = fromBox; i < n; ++i) sums[i] = change(shorts[i], shorts[i - kLookAhead]);
  const int kept = n - fromBox;  // the frames that stay in the box: the last fromBox
  const int keptSlot = slotOf(kept);
  const int keptBeforeWrap = std::min(fromBox, kLookAhead - keptSlot);
  std::copy_n(shorts + kept, keptBeforeWrap, box_ + keptSlot);
  std::copy_n(shorts + kept + keptBeforeWrap, fromBox - keptBeforeWrap, box_);
  auto sum = static_cast<std::uint32_t>(boxShort_);
  int i = 0;
#if defined(__SSE2__)
  // Running sums four at a time: each lane adds the lanes before it, then the sum so far.
  __m128i carry = _mm_set1_epi32(static_cast<int>(sum));
  for (; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), x);
    carry = _mm_shuffle_epi32(x, 0xFF);
  }
  if (i > 0) sum = sums[i - 1];
#endif
  for (; i < n; ++i) sums[i] = sum += sums[i];
  boxShort_ = sum;
  for (int k = 0; k < n; ++k) gains_[from + k] = gainOf(sums[k]);
}

}  // namespace platform::audio
