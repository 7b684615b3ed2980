#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "AudioTestFixture.h"
#include "platform/audio/PeakLimiter.h"

using namespace audiotest;
using platform::audio::MediaPlayer;
using platform::audio::PeakLimiter;

namespace {

constexpr int kL = PeakLimiter::kLookAhead;
constexpr float kT = PeakLimiter::kThreshold;

// Runs `in` (interleaved stereo) through a fresh limiter in blocks of the given sizes, in
// turn; returns what came out.
std::vector<float> limited(const std::vector<float>& in, const std::vector<int>& blocks) {
  PeakLimiter limiter;
  std::vector<float> out = in;
  const int frames = static_cast<int>(in.size() / 2);
  for (int at = 0, b = 0; at < frames; ++b) {
    const int n = std::min(blocks[static_cast<size_t>(b) % blocks.size()], frames - at);
    limiter.process(out.data() + static_cast<size_t>(at) * 2, n);
    at += n;
  }
  return out;
}

}  // namespace

// A sum below -0.5 dBFS comes out bit for bit as it went in, kLookAhead frames later,
// whatever the blocks; so does a quiet stretch once the gain is back after a loud one.
TEST(PeakLimiterTest, BelowTheThresholdItIsOff) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> quiet(-kT, kT);
  const int frames = 3 * 44100;
  std::vector<float> in(static_cast<size_t>(frames) * 2);
  for (float& s : in) s = quiet(random);
  for (int f = 44100; f < 44100 + 4410; ++f) in[static_cast<size_t>(f) * 2] = 1.8f;  // 100 ms far too loud
  for (const std::vector<int>& blocks : {std::vector<int>{1024}, {1}, {77, 4096, 3}}) {
    const std::vector<float> out = limited(in, blocks);
    for (int f = 0; f < kL * 2; ++f) ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f) << "the delay starts silent";
    auto exactFrom = [&](int from, int to) {
      return std::memcmp(out.data() + static_cast<size_t>(from + kL) * 2, in.data() + static_cast<size_t>(from) * 2,
                         static_cast<size_t>(to - from) * 2 * sizeof(float)) == 0;
    };
    EXPECT_TRUE(exactFrom(0, 44100 - kL)) << "off before the loud stretch";
    EXPECT_FALSE(exactFrom(44100 + 4410, 44100 + 4410 + 2205)) << "still releasing 50 ms after it";
    EXPECT_TRUE(exactFrom(44100 + 4410 + 44100, frames - kL)) << "off again a second after it";
  }
}

// Random stretches of loud overlaps (sums up to 2.5) in random blocks: nothing ever goes
// past the threshold, the gain moves at most 1/kLookAhead a frame (no click), it comes down
// no sooner than it must, and it goes back up with the release: not before 50 ms, and
// all the way within a second.
TEST(PeakLimiterTest, NeverAboveFullScaleAndTheGainMovesSmoothly) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int frames = 8 * 44100;
    // A steady tone whose level jumps between quiet and loud stretches.
    std::vector<float> in(static_cast<size_t>(frames) * 2);
    std::vector<float> level(static_cast<size_t>(frames));
    int loudUntil = 0;
    int lastLoud = -1;
    float amp = 0.5f;
    for (int f = 0; f < frames; ++f) {
      if (f % 11025 == 0) {
        const bool loud = std::uniform_int_distribution<int>(0, 2)(random) == 0 && f < frames - 2 * 44100;
        amp = loud ? std::uniform_real_distribution<float>(1.0f, 2.5f)(random) : 0.5f;
        if (loud) loudUntil = f + 11025;
      }
      if (f < loudUntil) lastLoud = f;
      level[static_cast<size_t>(f)] = amp;
      const float s = amp * static_cast<float>(std::sin(2 * M_PI * 440 * f / 44100.0));
      in[static_cast<size_t>(f) * 2] = s;
      in[static_cast<size_t>(f) * 2 + 1] = -s;
    }
    std::vector<int> blocks;
    for (int i = 0; i < 64; ++i) blocks.push_back(std::uniform_int_distribution<int>(1, 3000)(random));
    const std::vector<float> out = limited(in, blocks);

    std::vector<float> gain(static_cast<size_t>(frames), -1.0f);  // -1: not readable there
    float previous = 1.0f;
    int previousAt = 0;
    for (int f = kL; f < frames; ++f) {
      const float x = in[static_cast<size_t>(f - kL) * 2];
      const float y = out[static_cast<size_t>(f) * 2];
      ASSERT_LE(std::fabs(y), kT * (1 + 1e-6f)) << f;
      ASSERT_LE(std::fabs(out[static_cast<size_t>(f) * 2 + 1]), kT * (1 + 1e-6f)) << f;
      if (std::fabs(x) < 0.05f) continue;  // the gain is read where the signal shows it
      gain[static_cast<size_t>(f)] = y / x;
      ASSERT_LE(std::fabs(y / x - previous), float(f - previousAt) / kL + 1e-4f) << f;
      previous = y / x;
      previousAt = f;
    }
    if (lastLoud < 0) continue;
    // 50 ms after the last loud frame came out the gain is still on its way back; a second
    // after, it is back at exactly 1.
    const int out50 = lastLoud + kL + 2205;
    const int readable = static_cast<int>(std::find_if(gain.begin() + out50, gain.end(), [](float g) { return g >= 0; }) -
                                          gain.begin());
    ASSERT_LT(readable, out50 + 200);
    EXPECT_LT(gain[static_cast<size_t>(readable)], 1.0f - 1e-3f);
    for (int f = lastLoud + 44100; f < frames; ++f)
      ASSERT_EQ(out[static_cast<size_t>(f) * 2], in[static_cast<size_t>(f - kL) * 2]) << f;
  }
}

// The release's own curve: after a loud stretch held the gain at a distance d below 1, the
// gain goes back to 1 as 1 - d·exp(-t / kReleaseMs), t counted from where the loud frames
// have left the look-ahead (less half the look-ahead's box, over which the gain is a mean),
// whatever the blocks. Looked at from a few ms to 400 ms: a release that went back faster or
// slower, or by another path, shows here.
TEST(PeakLimiterTest, TheGainReturnsAlongTheRelease) {
  constexpr int kRate = 44100;
  constexpr int kLoud = kRate / 2;  // frames of the loud stretch, from frame 0
  const int frames = 2 * kRate;
  std::vector<float> in(static_cast<size_t>(frames) * 2);
  for (int f = 0; f < frames; ++f)
    in[static_cast<size_t>(f) * 2] = in[static_cast<size_t>(f) * 2 + 1] = f < kLoud ? 2.0f : 0.5f;
  for (const std::vector<int>& blocks : {std::vector<int>{1024}, {1}, {77, 4096, 3}}) {
    const std::vector<float> out = limited(in, blocks);
    const auto gainAt = [&](int f) { return out[static_cast<size_t>(f) * 2] / in[static_cast<size_t>(f - kL) * 2]; };
    const double held = 1.0 - gainAt(kLoud / 2);  // the distance while the loud stretch plays
    EXPECT_NEAR(held, 1.0 - kT / 2.0, 1e-5);
    // The last loud frame's need holds until it leaves the window, kLookAhead frames after
    // it; the gain of the frame that comes out as frame f is the mean of the envelope over
    // the kLookAhead frames taken in up to f.
    const double released = kLoud - 1 + kL + (kL - 1) / 2.0;
    for (const double ms : {5.0, 25.0, 50.0, 100.0, 200.0, 400.0}) {
      SCOPED_TRACE(ms);
      const int f = static_cast<int>(std::lround(released + ms * kRate / 1000));
      const double t = (f - released) * 1000.0 / kRate;
      const double expected = held * std::exp(-t / PeakLimiter::kReleaseMs);
      EXPECT_NEAR(1.0 - gainAt(f), expected, expected * 0.01 + 1e-6) << "distance below a gain of 1";
    }
  }
}

// Two full-scale items overlapped through the engine: the mix keeps the sum's shape below
// full scale (no flat tops), and once the first item has ended the second plays untouched.
TEST_F(AudioTest, OverlappedLoudItemsAreLimitedNotClipped) {
  MediaPlayer first;
  MediaPlayer second;
  first.setFileName(wav("C:\\ZDWAVE\\LOUD1.WAV", 44100, 2, 1.0, tone(441, 1.0, 44100)));
  second.setFileName(wav("C:\\ZDWAVE\\LOUD2.WAV", 44100, 2, 3.0, tone(441, 0.9, 44100)));
  first.setCommand("Open");
  second.setCommand("Open");
  first.setCommand("Play");
  second.setCommand("Play");
  const auto mix = renderMs(2900);
  float peak = 0;
  int flat = 0;
  for (size_t i = 0; i < mix.size(); ++i) {
    peak = std::max(peak, std::fabs(mix[i]));
    if (i >= 4 && std::fabs(mix[i]) > 0.5f && mix[i] == mix[i - 2] && mix[i] == mix[i - 4]) ++flat;
  }
  EXPECT_LE(peak, kT * (1 + 1e-6f));
  EXPECT_GT(peak, 0.9f * kT) << "limited to the threshold, not below it";
  EXPECT_EQ(flat, 0) << "three equal loud samples in a row: a flat top";
  // The second item alone, a second after the first ended: as it is in its file.
  const std::vector<float> alone = samples(3 * 44100, 2, tone(441, 0.9, 44100));
  for (int f = 2 * 44100 + kL; f < 2 * 44100 + 4410; ++f)
    ASSERT_NEAR(mix[static_cast<size_t>(f) * 2], alone[static_cast<size_t>(f - kL) * 2], 2.0f / 32768) << f;
}
