#include "platform/audio/Resampler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::audio {

namespace {

// Designed for 84 dB; rounding the taps to 16 bits leaves at least 80.
constexpr double kDesignDb = 84.0;
constexpr int kMaxPhases = 1024;
// Taps are a multiple of this, so that the inner loop is whole vectors.
constexpr int kTapBlock = 8;
// Band edges (Kaiser's: the design's deviation at the pass edge, its attenuation from
// the stop edge) as shares of the lower half rate. A falling rate (to 44.1 kHz) stops
// from 24 kHz: everything that lands at or below 20.1 kHz is at least 80 dB down (the
// images of a 48 kHz source start at 24 kHz), and only what lies between 22.05 and
// 24 kHz folds, to 20.1-22.05 kHz, above hearing and the broadcast band. Its pass edge
// at 16 kHz gives 32 taps for 48 kHz, and a response within 0.1 dB up to 17.1 kHz
// (FM carries 15 kHz). A rising rate keeps 90 % of what the source holds and stops at
// its half rate, where the images begin.
constexpr double kPassFalling = 16000.0 / 22050.0;
constexpr double kStopFalling = 24000.0 / 22050.0;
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

// A 16-bit sample as 15 bits, rounded as toSample rounds its float (sample / 32768):
// to the nearest, halves to even.
inline std::int16_t halve(std::int16_t v) {
  const int t = v >> 1;
  return static_cast<std::int16_t>(t + (v & t & 1));
}

// Frames a vector kernel makes together; rows past a cycle's last repeat its first ones.
constexpr int kGroup = 4;

}  // namespace

struct Resampler::Table {
  int up = 0;
  int down = 0;
  int taps = 0;
  float scale = 0;  // output sample per unit of the integer sum
  // Frame r of a cycle of `up` output frames (a cycle takes `down` source samples):
  // its taps (row r, `taps` each) and the source index of its first tap from the
  // cycle's start. There are `up + kGroup - 1` rows: a group of frames that starts in
  // a cycle reads on into the next one's first rows without wrapping.
  std::vector<std::int16_t> coefs;
  std::vector<std::int32_t> first;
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
  std::vector<std::int16_t> phases(taps.size());
  for (int p = 0; p < d.up; ++p) {
    const double* h = taps.data() + static_cast<size_t>(p) * k;
    std::int16_t* c = phases.data() + static_cast<size_t>(p) * k;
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
  // Frame r of a cycle lies at source time r x down / up.
  const int rows = d.up + kGroup - 1;
  t->coefs.resize(static_cast<size_t>(rows) * k);
  t->first.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const std::int64_t at = std::int64_t{r} * d.down;
    t->first[static_cast<size_t>(r)] = static_cast<std::int32_t>(at / d.up);
    const std::int16_t* c = phases.data() + static_cast<size_t>(at % d.up) * k;
    std::copy(c, c + k, t->coefs.data() + static_cast<size_t>(r) * k);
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

// ---- The inner loops ----------------------------------------------------------------
// The sums are exact integers, so the order in which a kernel adds them changes nothing.

// Plain code, which the compiler vectorises for the processor the build targets.
void portableKernel(const Resampler::Table& t, const std::int16_t* left, const std::int16_t* right, long cycle, int at,
                    float* out, long frames) {
  const int taps = t.taps;
  const float scale = t.scale;
  for (long j = 0; j < frames; ++j) {
    const std::int16_t* h = t.coefs.data() + static_cast<size_t>(at) * taps;
    const std::int16_t* l = left + cycle + t.first[static_cast<size_t>(at)];
    const std::int16_t* r = right + cycle + t.first[static_cast<size_t>(at)];
    // Sums of 16-bit products in 32 bits, in whole blocks of taps.
    std::int32_t a = 0;
    std::int32_t b = 0;
    for (int blk = 0; blk < taps / kTapBlock; ++blk) {
      for (int i = 0; i < kTapBlock; ++i) {
        a += h[i] * l[i];
        b += h[i] * r[i];
      }
      h += kTapBlock;
      l += kTapBlock;
      r += kTapBlock;
    }
    // The filter can overshoot full scale a little.
    out[2 * j] = std::clamp(static_cast<float>(a) * scale, -1.0f, 1.0f);
    out[2 * j + 1] = std::clamp(static_cast<float>(b) * scale, -1.0f, 1.0f);
    if (++at == t.up) {
      at = 0;
      cycle += t.down;
    }
  }
}

void portableConvert(const float* in, long frames, std::int16_t* left, std::int16_t* right) {
  for (long i = 0; i < frames; ++i) {
    left[i] = toSample(in[2 * i]);
    right[i] = toSample(in[2 * i + 1]);
  }
}

void portableConvert16(const std::int16_t* in, long frames, std::int16_t* left, std::int16_t* right) {
  for (long i = 0; i < frames; ++i) {
    left[i] = halve(in[2 * i]);
    right[i] = halve(in[2 * i + 1]);
  }
}

}  // namespace

struct Resampler::Kernels {
  // Interleaved stereo floats, or 16-bit samples, to the two channels' 15-bit samples.
  void (*convert)(const float* in, long frames, std::int16_t* left, std::int16_t* right);
  void (*convert16)(const std::int16_t* in, long frames, std::int16_t* left, std::int16_t* right);
  // Makes `frames` frames from frame `at` of the cycle that starts at source index
  // `cycle`; the caller has checked that the source holds all their taps.
  void (*filter)(const Table& t, const std::int16_t* left, const std::int16_t* right, long cycle, int at, float* out,
                 long frames);
};

namespace {

constexpr Resampler::Kernels portableKernels{portableConvert, portableConvert16, portableKernel};

#if defined(__x86_64__) || defined(__i386__)
#define RESAMPLER_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The integer sums of one frame, eight partial sums a channel. `Taps` is the table's
// when known here (the loop is then unrolled), else 0 and `taps` counts.
template <int Taps>
RESAMPLER_AVX2 void frameSumsAvx2(const std::int16_t* h, const std::int16_t* l, const std::int16_t* r, int taps,
                                  __m256i& a, __m256i& b) {
  const int n = Taps > 0 ? Taps : taps;
  __m256i sa = _mm256_setzero_si256();
  __m256i sb = _mm256_setzero_si256();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
    sa = _mm256_add_epi32(sa, _mm256_madd_epi16(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + i))));
    sb = _mm256_add_epi32(sb, _mm256_madd_epi16(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i))));
  }
  if (i < n) {  // a last block of eight
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    const __m128i pa = _mm_madd_epi16(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + i)));
    const __m128i pb = _mm_madd_epi16(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)));
    sa = _mm256_add_epi32(sa, _mm256_zextsi128_si256(pa));
    sb = _mm256_add_epi32(sb, _mm256_zextsi128_si256(pb));
  }
  a = sa;
  b = sb;
}

RESAMPLER_AVX2 __m256 toOutputAvx2(__m256i sums, __m256 scale) {
  const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(sums), scale);
  return _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(1.0f));
}

template <int Taps>
RESAMPLER_AVX2 void avx2Frames(const Resampler::Table& t, const std::int16_t* left, const std::int16_t* right,
                               long cycle, int at, float* out, long frames) {
  const int taps = t.taps;
  const std::int16_t* coefs = t.coefs.data();
  const std::int32_t* first = t.first.data();
  const __m256 scale = _mm256_set1_ps(t.scale);
#define RESAMPLER_SUMS(row, a, b)                                                                       \
  frameSumsAvx2<Taps>(coefs + static_cast<size_t>(row) * taps, left + cycle + first[row], right + cycle + first[row], \
                      taps, a, b)
  long j = 0;
  static_assert(kGroup == 4);
  for (; j + 4 <= frames; j += 4) {
    __m256i a0, b0, a1, b1, a2, b2, a3, b3;
    RESAMPLER_SUMS(at, a0, b0);
    RESAMPLER_SUMS(at + 1, a1, b1);
    RESAMPLER_SUMS(at + 2, a2, b2);
    RESAMPLER_SUMS(at + 3, a3, b3);
    // Both channels of four frames summed together: [L0 R0 L1 R1 | L2 R2 L3 R3].
    const __m256i u01 = _mm256_hadd_epi32(_mm256_hadd_epi32(a0, b0), _mm256_hadd_epi32(a1, b1));
    const __m256i u23 = _mm256_hadd_epi32(_mm256_hadd_epi32(a2, b2), _mm256_hadd_epi32(a3, b3));
    const __m256i both = _mm256_add_epi32(_mm256_permute2x128_si256(u01, u23, 0x20),
                                          _mm256_permute2x128_si256(u01, u23, 0x31));
    _mm256_storeu_ps(out + 2 * j, toOutputAvx2(both, scale));
    for (at += 4; at >= t.up; at -= t.up) cycle += t.down;
  }
  for (; j < frames; ++j) {
    __m256i a, b;
    RESAMPLER_SUMS(at, a, b);
    const __m256i u = _mm256_hadd_epi32(_mm256_hadd_epi32(a, b), _mm256_setzero_si256());  // [L R 0 0 | L R 0 0]
    const __m256 v = toOutputAvx2(_mm256_add_epi32(u, _mm256_permute2x128_si256(u, u, 0x01)), scale);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + 2 * j), _mm256_castps256_ps128(v));
    if (++at == t.up) {
      at = 0;
      cycle += t.down;
    }
  }
#undef RESAMPLER_SUMS
}

__attribute__((target("avx2"))) void avx2Kernel(const Resampler::Table& t, const std::int16_t* left,
                                                 const std::int16_t* right, long cycle, int at, float* out,
                                                 long frames) {
  switch (t.taps) {  // the common tables' lengths, unrolled
    case 32:
      return avx2Frames<32>(t, left, right, cycle, at, out, frames);
    case 40:
      return avx2Frames<40>(t, left, right, cycle, at, out, frames);
    case 48:
      return avx2Frames<48>(t, left, right, cycle, at, out, frames);
    default:
      return avx2Frames<0>(t, left, right, cycle, at, out, frames);
  }
}

__attribute__((target("avx2"))) void avx2Convert(const float* in, long frames, std::int16_t* left,
                                                  std::int16_t* right) {
  const __m256 top = _mm256_set1_ps(static_cast<float>(kSampleScale));
  const __m256 bottom = _mm256_set1_ps(static_cast<float>(-kSampleScale));
  const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);  // [L L L L R R R R]
  // As toSample: a NaN goes to the top (the comparisons' order), the rounding is to
  // the nearest even, as the adder's.
  auto samples = [&](const float* at) __attribute__((target("avx2"))) {
    __m256 v = _mm256_permutevar8x32_ps(_mm256_loadu_ps(at), apart);
    v = _mm256_max_ps(_mm256_min_ps(_mm256_mul_ps(v, top), top), bottom);
    return _mm256_cvtps_epi32(v);
  };
  long i = 0;
  for (; i + 8 <= frames; i += 8) {
    // Eight frames: [L0-3 L4-7 | R0-3 R4-7] once packed.
    const __m256i both = _mm256_packs_epi32(samples(in + 2 * i), samples(in + 2 * i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + i), _mm256_castsi256_si128(both));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + i), _mm256_extracti128_si256(both, 1));
  }
  portableConvert(in + 2 * i, frames - i, left + i, right + i);
}

__attribute__((target("avx2"))) void avx2Convert16(const std::int16_t* in, long frames, std::int16_t* left,
                                                    std::int16_t* right) {
  // Each lane's left samples to its low half, right to its high half.
  const __m256i apart = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15,  //
                                         0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  const __m256i one = _mm256_set1_epi16(1);
  long i = 0;
  for (; i + 8 <= frames; i += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    // [L0-3 R0-3 | L4-7 R4-7], then [L0-7 | R0-7].
    v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, apart), 0xD8);
    const __m256i t = _mm256_srai_epi16(v, 1);
    v = _mm256_add_epi16(t, _mm256_and_si256(_mm256_and_si256(v, t), one));  // as halve()
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + i), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + i), _mm256_extracti128_si256(v, 1));
  }
  portableConvert16(in + 2 * i, frames - i, left + i, right + i);
}

constexpr Resampler::Kernels avx2Kernels{avx2Convert, avx2Convert16, avx2Kernel};
#undef RESAMPLER_AVX2
#endif

const Resampler::Kernels* kernelsFor(Resampler::Kernel kernel) {
  switch (kernel) {
    case Resampler::Kernel::Portable:
      return &portableKernels;
    case Resampler::Kernel::Avx2:
#if defined(__x86_64__) || defined(__i386__)
      if (__builtin_cpu_supports("avx2")) return &avx2Kernels;
#endif
      return nullptr;
  }
  return nullptr;
}

// The widest kernels the processor runs, found once.
const Resampler::Kernels* bestKernels() {
  static const Resampler::Kernels* const best = [] {
    for (const Resampler::Kernel k : {Resampler::Kernel::Avx2})
      if (const Resampler::Kernels* f = kernelsFor(k)) return f;
    return kernelsFor(Resampler::Kernel::Portable);
  }();
  return best;
}

}  // namespace

bool Resampler::runs(Kernel kernel) { return kernelsFor(kernel) != nullptr; }

std::unique_ptr<Resampler> Resampler::create(int inRate, int outRate) {
  std::shared_ptr<const Table> table = tableFor(inRate, outRate);
  if (!table) return nullptr;
  return std::unique_ptr<Resampler>(new Resampler(std::move(table), bestKernels()));
}

std::unique_ptr<Resampler> Resampler::create(int inRate, int outRate, Kernel kernel) {
  const Kernels* kernels = kernelsFor(kernel);
  std::shared_ptr<const Table> table = kernels ? tableFor(inRate, outRate) : nullptr;
  if (!table) return nullptr;
  return std::unique_ptr<Resampler>(new Resampler(std::move(table), kernels));
}

Resampler::Resampler(std::shared_ptr<const Table> table, const Kernels* kernels)
    : table_(std::move(table)), kernels_(kernels) {
  // Silence before the first frame, so that frame 0 is centred on the source's start.
  left_.assign(static_cast<size_t>(table_->taps / 2 - 1), 0);
  right_ = left_;
}

Resampler::~Resampler() = default;

int Resampler::taps() const { return table_->taps; }
int Resampler::phases() const { return table_->up; }

size_t Resampler::grow(long frames) {
  // What no output needs any more goes once it is at least as much as what stays, so
  // that each sample is moved about once.
  const std::int64_t next = made_ * table_->down / table_->up - origin_;  // the next frame's first tap
  if (next > 0 && 2 * next >= static_cast<std::int64_t>(left_.size())) {
    left_.erase(left_.begin(), left_.begin() + next);
    right_.erase(right_.begin(), right_.begin() + next);
    origin_ += next;
  }
  const size_t at = left_.size();
  left_.resize(at + static_cast<size_t>(frames));
  right_.resize(at + static_cast<size_t>(frames));
  return at;
}

void Resampler::push(const float* in, long frames) {
  const size_t at = grow(frames);
  kernels_->convert(in, frames, left_.data() + at, right_.data() + at);
}

void Resampler::push(const std::int16_t* in, long frames, int channels) {
  const size_t at = grow(frames);
  if (channels == 2) {
    kernels_->convert16(in, frames, left_.data() + at, right_.data() + at);
    return;
  }
  std::int16_t* l = left_.data() + at;
  std::int16_t* r = right_.data() + at;
  for (long i = 0; i < frames; ++i) l[i] = r[i] = halve(in[i]);
}

void Resampler::flush() {
  left_.resize(left_.size() + static_cast<size_t>(table_->taps), 0);
  right_.resize(right_.size() + static_cast<size_t>(table_->taps), 0);
}

long Resampler::ready() const {
  const Table& t = *table_;
  // Frame m's first tap is source index floor(m x down / up); the last frame the source
  // holds all taps of is the last whose first tap is at or before `end - taps`.
  const std::int64_t lastFirst = origin_ + static_cast<std::int64_t>(left_.size()) - t.taps;
  if (lastFirst < 0) return 0;
  return static_cast<long>(std::max<std::int64_t>(((lastFirst + 1) * t.up - 1) / t.down + 1 - made_, 0));
}

long Resampler::pull(float* out, long maxFrames) {
  const Table& t = *table_;
  const long n = std::min(ready(), maxFrames);
  if (n <= 0) return 0;
  const long cycle = static_cast<long>(made_ / t.up * t.down - origin_);
  kernels_->filter(t, left_.data(), right_.data(), cycle, static_cast<int>(made_ % t.up), out, n);
  made_ += n;
  return n;
}

}  // namespace platform::audio
