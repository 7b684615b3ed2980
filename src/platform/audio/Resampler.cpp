#include "platform/audio/Resampler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>

namespace platform::audio {

namespace {

// Designed for 84 dB; rounding the taps to 16 bits leaves at least 80.
constexpr double kDesignDb = 84.0;
constexpr int kMaxPhases = 1024;
// Taps are a multiple of this, so that the inner loop is whole vectors.
constexpr int kTapBlock = 16;
// Band edges as shares of the lower half rate. A falling rate (to 44.1 kHz) keeps
// 17.7 kHz flat (18 kHz is down 0.015 dB; FM carries 15 kHz) and stops from 23 kHz:
// what lies between 22.05 and 23 kHz folds to 21.1-22.05 kHz, above hearing and the
// broadcast band, and this saves a quarter of the taps. A rising rate keeps 90 % of
// what the source holds and stops at its half rate, where the images begin.
constexpr double kPassFalling = 17700.0 / 22050.0;
constexpr double kStopFalling = 23000.0 / 22050.0;
constexpr double kPassRising = 0.9;
constexpr double kStopRising = 1.0;
// Samples go in as 15-bit integers: a phase's taps add up to about 2 in magnitude,
// so that no 32-bit sum can overflow whatever the samples are.
constexpr double kSampleScale = 16384.0;

struct Design {
  int up = 0;    // phases: the output rate over the rates' greatest common divisor
  int down = 0;  // the source rate over it
  int taps = 0;  // per phase
  double cutoff = 0;  // cycles per source sample
  double beta = 0;
};

// The finest scale (a power of two) of 16-bit taps whose largest is `peak` (plus a
// little for the rounding's remainder).
int shiftFor(double peak, int taps) {
  int shift = 15;
  while (shift > 8 && peak * (1 << shift) + taps > 32767) --shift;
  return shift;
}

bool quantisable(int taps, int shift) { return 20 * std::log10(std::sqrt(taps / 12.0) / (1 << shift)) <= -kDesignDb; }

std::optional<Design> design(int inRate, int outRate) {
  if (inRate <= 0 || outRate <= 0 || inRate == outRate) return std::nullopt;
  const int g = std::gcd(inRate, outRate);
  Design d;
  d.up = outRate / g;
  d.down = inRate / g;
  if (d.up > kMaxPhases) return std::nullopt;
  const double nyquist = std::min(inRate, outRate) / 2.0;
  const bool falling = inRate > outRate;
  const double pass = nyquist * (falling ? kPassFalling : kPassRising);
  const double stop = nyquist * (falling ? kStopFalling : kStopRising);
  // Kaiser's estimate: taps x transition width (in source samples) for the stopband.
  const double widthTimesTaps = (kDesignDb - 7.95) / 14.36;
  const double wanted = std::ceil(widthTimesTaps * inRate / (stop - pass) - 1e-9);
  d.taps = static_cast<int>((wanted + kTapBlock - 1) / kTapBlock) * kTapBlock;
  const double transition = widthTimesTaps * inRate / d.taps;  // what these taps give
  d.cutoff = (stop - transition / 2) / inRate;
  d.beta = 0.1102 * (kDesignDb - 8.7);
  // Each output frame is one phase's taps at work, and the rounding of its taps puts
  // a floor under the stopband of about sqrt(taps / 12) units of their last bit; with
  // the design's own 84 dB, a floor at -84 dB leaves at least 80. (The taps' peak is
  // about 2 x cutoff; the table checks again with the real one.)
  if (!quantisable(d.taps, shiftFor(2 * d.cutoff, d.taps))) return std::nullopt;
  return d;
}

// The modified Bessel function of the first kind, order 0 (the Kaiser window).
double besselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 200; ++k) {
    const double f = x / (2.0 * k);
    term *= f * f;
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

inline std::int16_t toSample(float v) {
  constexpr float kTop = static_cast<float>(kSampleScale);
  float s = v * kTop;
  s = s < kTop ? s : kTop;  // a NaN ends here too
  s = s > -kTop ? s : -kTop;
  // Rounded to the nearest by the adder: with 1.5 x 2^23 added, the integer is the
  // low bits of the sum (plain vector code, where a conversion would branch).
  return static_cast<std::int16_t>(std::bit_cast<std::int32_t>(s + 12582912.0f) - 0x4B400000);
}

}  // namespace

struct Resampler::Table {
  int up = 0;
  int down = 0;
  int taps = 0;
  float scale = 0;  // output sample per unit of the integer sum
  std::vector<std::int16_t> coefs;  // `taps` per phase, phase after phase
};

namespace {

// Null when 16-bit taps cannot hold the filter's stopband.
std::shared_ptr<const Resampler::Table> build(const Design& d) {
  auto t = std::make_shared<Resampler::Table>();
  t->up = d.up;
  t->down = d.down;
  t->taps = d.taps;
  const int k = d.taps;
  const double half = k / 2.0;
  const double i0Beta = besselI0(d.beta);
  const double w = 2 * d.cutoff;
  // Output frame j lies at source time q + p / up (p its phase); tap i of phase p
  // weighs source sample q - k/2 + 1 + i, at distance (k/2 - 1 - i) + p / up.
  std::vector<double> taps(static_cast<size_t>(d.up) * k);
  double peak = 0;
  double widest = 0;  // the largest sum of magnitudes of a phase
  for (int p = 0; p < d.up; ++p) {
    double* h = taps.data() + static_cast<size_t>(p) * k;
    double sum = 0;
    for (int i = 0; i < k; ++i) {
      const double tau = (half - 1 - i) + static_cast<double>(p) / d.up;
      const double x = tau / half;
      const double window = std::fabs(x) <= 1 ? besselI0(d.beta * std::sqrt(1 - x * x)) / i0Beta : 0;
      const double arg = M_PI * w * tau;
      h[i] = w * (tau == 0 ? 1.0 : std::sin(arg) / arg) * window;
      sum += h[i];
    }
    // Each phase passes a constant unchanged.
    double magnitude = 0;
    for (int i = 0; i < k; ++i) {
      h[i] /= sum;
      peak = std::max(peak, std::fabs(h[i]));
      magnitude += std::fabs(h[i]);
    }
    widest = std::max(widest, magnitude);
  }
  // The finest tap scale that fits 16 bits and keeps every 32-bit sum from overflowing.
  // No 32-bit sum may overflow, whatever the samples.
  int shift = shiftFor(peak, k);
  while (shift > 8 && (widest * (1 << shift) + k) * kSampleScale >= 2.1e9) --shift;
  if (!quantisable(k, shift)) return nullptr;
  const double unit = 1 << shift;
  t->scale = static_cast<float>(1.0 / (unit * kSampleScale));
  t->coefs.resize(taps.size());
  for (int p = 0; p < d.up; ++p) {
    const double* h = taps.data() + static_cast<size_t>(p) * k;
    std::int16_t* c = t->coefs.data() + static_cast<size_t>(p) * k;
    long sum = 0;
    for (int i = 0; i < k; ++i) {
      c[i] = static_cast<std::int16_t>(std::lround(h[i] * unit));
      sum += c[i];
    }
    // A constant passes exactly: the sum's remainder is spread, one unit a tap, over
    // the taps that were rounded the most the other way (no tap moves a whole unit
    // from its value, which would raise the stopband's floor).
    for (long rest = static_cast<long>(unit) - sum; rest != 0; rest += rest > 0 ? -1 : 1) {
      int best = 0;
      double most = -1;
      for (int i = 0; i < k; ++i) {
        const double off = (h[i] * unit - c[i]) * (rest > 0 ? 1 : -1);
        if (off > most) {
          most = off;
          best = i;
        }
      }
      c[best] = static_cast<std::int16_t>(c[best] + (rest > 0 ? 1 : -1));
    }
  }
  return t;
}

// One table per ratio, shared by the voices converting at it while any does.
std::shared_ptr<const Resampler::Table> tableFor(int inRate, int outRate) {
  static std::mutex mutex;
  static std::map<std::pair<int, int>, std::weak_ptr<const Resampler::Table>> tables;
  std::lock_guard lock(mutex);
  std::weak_ptr<const Resampler::Table>& slot = tables[{inRate, outRate}];
  if (auto t = slot.lock()) return t;
  std::erase_if(tables, [](const auto& e) { return e.second.expired(); });
  const std::optional<Design> d = design(inRate, outRate);
  if (!d) return nullptr;
  auto t = build(*d);
  if (t) tables[{inRate, outRate}] = t;
  return t;
}

}  // namespace

std::unique_ptr<Resampler> Resampler::create(int inRate, int outRate) {
  std::shared_ptr<const Table> table = tableFor(inRate, outRate);
  if (!table) return nullptr;
  return std::unique_ptr<Resampler>(new Resampler(std::move(table)));
}

Resampler::Resampler(std::shared_ptr<const Table> table) : table_(std::move(table)) {
  // Silence before the first frame, so that frame 0 is centred on the source's start.
  left_.assign(static_cast<size_t>(table_->taps / 2 - 1), 0);
  right_ = left_;
}

Resampler::~Resampler() = default;

int Resampler::taps() const { return table_->taps; }
int Resampler::phases() const { return table_->up; }

void Resampler::push(const float* in, long frames) {
  // What no output needs any more goes first.
  const long drop = std::min<long>(base_, static_cast<long>(left_.size()));
  left_.erase(left_.begin(), left_.begin() + drop);
  right_.erase(right_.begin(), right_.begin() + drop);
  base_ -= drop;
  const size_t at = left_.size();
  left_.resize(at + static_cast<size_t>(frames));
  right_.resize(at + static_cast<size_t>(frames));
  std::int16_t* l = left_.data() + at;
  std::int16_t* r = right_.data() + at;
  for (long i = 0; i < frames; ++i) {
    l[i] = toSample(in[2 * i]);
    r[i] = toSample(in[2 * i + 1]);
  }
}

void Resampler::flush() {
  left_.resize(left_.size() + static_cast<size_t>(table_->taps), 0);
  right_.resize(right_.size() + static_cast<size_t>(table_->taps), 0);
}

long Resampler::pull(float* out, long maxFrames) {
  const Table& t = *table_;
  const long taps = t.taps;
  const long have = static_cast<long>(left_.size());
  const int stepPhase = t.down % t.up;
  const long stepBase = t.down / t.up;
  const float scale = t.scale;
  const std::int16_t* left = left_.data();
  const std::int16_t* right = right_.data();
  long made = 0;
  while (made < maxFrames && base_ + taps <= have) {
    const std::int16_t* h = t.coefs.data() + static_cast<size_t>(phase_) * taps;
    const std::int16_t* l = left + base_;
    const std::int16_t* r = right + base_;
    // Sums of 16-bit products in 32 bits: whole blocks of taps, which the compiler
    // turns into vector multiply-and-adds.
    std::int32_t a = 0;
    std::int32_t b = 0;
    for (long blk = 0; blk < taps / kTapBlock; ++blk) {
      for (int i = 0; i < kTapBlock; ++i) {
        a += h[i] * l[i];
        b += h[i] * r[i];
      }
      h += kTapBlock;
      l += kTapBlock;
      r += kTapBlock;
    }
    // The filter can overshoot full scale a little.
    out[2 * made] = std::clamp(static_cast<float>(a) * scale, -1.0f, 1.0f);
    out[2 * made + 1] = std::clamp(static_cast<float>(b) * scale, -1.0f, 1.0f);
    ++made;
    phase_ += stepPhase;
    base_ += stepBase;
    if (phase_ >= t.up) {
      phase_ -= t.up;
      ++base_;
    }
  }
  return made;
}

}  // namespace platform::audio
