// Rate conversion through the engine: what a converted tone keeps and what it must
// lose, and the same frames whatever size the decoder's reads come in.
#include <cmath>

#include "AudioTestFixture.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/Resampler.h"
#include "platform/fs/Fs.h"

using namespace audiotest;
using platform::audio::AudioEngine;
using platform::audio::Decoder;
using platform::audio::Resampler;
using platform::audio::Voice;

namespace {

// A stereo tone made on the fly, in one or more parts of their own rate (a file whose
// format changes). Reads come in the given sizes, in turn, never across a part.
class ToneDecoder : public Decoder {
 public:
  struct Piece {
    int rate;
    qint64 frames;
  };
  ToneDecoder(std::vector<Piece> pieces, double hz, std::vector<long> sizes)
      : pieces_(std::move(pieces)), hz_(hz), sizes_(std::move(sizes)) {
    for (const Piece& p : pieces_) {
      parts_.push_back({p.rate, 2, p.frames});
      frames_ += p.frames;
    }
    rate_ = pieces_[0].rate;
    channels_ = 2;
  }
  long read(float* out, long frames) override {
    while (piece_ < pieces_.size() && at_ == pieces_[piece_].frames) {
      ++piece_;
      at_ = 0;
    }
    if (piece_ == pieces_.size()) return 0;
    const Piece& p = pieces_[piece_];
    rate_ = p.rate;
    const long n = std::min<qint64>({frames, p.frames - at_, sizes_[reads_++ % sizes_.size()]});
    for (long i = 0; i < n; ++i) {
      // A different phase on the right, so that the channels are told apart.
      const double t = static_cast<double>(at_ + i) / p.rate;
      out[2 * i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz_ * t));
      out[2 * i + 1] = static_cast<float>(0.5 * std::cos(2 * M_PI * hz_ * t));
    }
    at_ += n;
    return n;
  }
  bool rewind() override {
    piece_ = 0;
    at_ = 0;
    rate_ = pieces_[0].rate;
    return true;
  }
  const char* kind() const override { return "tone"; }

 private:
  std::vector<Piece> pieces_;
  double hz_;
  std::vector<long> sizes_;
  size_t piece_ = 0;
  qint64 at_ = 0;
  long reads_ = 0;
};

// Level in dB (full scale: amplitude 1) of the component at `hz` in one channel of
// `frames` interleaved frames from `from`, through a Blackman-Harris window (its side
// lobes are below -92 dB).
double levelDb(const std::vector<float>& s, size_t from, size_t frames, int channel, double hz) {
  double re = 0;
  double im = 0;
  double gain = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double x = 2 * M_PI * i / (frames - 1);
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    const double v = s[2 * (from + i) + channel] * w;
    const double a = 2 * M_PI * hz * i / AudioEngine::kRate;
    re += v * std::cos(a);
    im -= v * std::sin(a);
    gain += w;
  }
  return 20 * std::log10(2 * std::hypot(re, im) / gain + 1e-30);
}

// Level in dB of everything in one channel.
double rmsDb(const std::vector<float>& s, size_t from, size_t frames, int channel) {
  double sum = 0;
  for (size_t i = 0; i < frames; ++i) sum += double(s[2 * (from + i) + channel]) * s[2 * (from + i) + channel];
  return 10 * std::log10(2 * sum / frames + 1e-30);  // a full-scale sine is 0 dB
}

}  // namespace

class ResampleTest : public AudioTest {
 protected:
  // Plays the decoder alone to its end; returns everything it played.
  // The voice's own frames as they come out of a fresh mix (the limiter's delay empty, its gain 1).
  std::vector<float> playAlone(std::unique_ptr<Decoder> decoder) {
    engine().useManualRendering();
    auto v = engine().open(std::move(decoder));
    EXPECT_TRUE(v);
    if (!v) return {};
    v->play();
    std::vector<float> all;
    while (v->state() == Voice::State::Playing) {
      const auto block = engine().render(4096);
      all.insert(all.end(), block.begin(), block.end());
    }
    const auto tail = engine().render(kDelay);
    all.insert(all.end(), tail.begin(), tail.end());
    all.erase(all.begin(), all.begin() + 2 * kDelay);
    all.resize(static_cast<size_t>(v->framesPlayed()) * 2);
    v->release();
    return all;
  }
};

// A tone at each common rate, converted to 44.1 kHz: the audible band keeps its level
// within 0.1 dB (15 kHz is what FM carries; 17 kHz is the converter's band), and what
// was never in the source (the images of the conversion, which a 48 kHz source has
// from 24 kHz and which land below 20.1 kHz) or cannot be played at 44.1 kHz (above
// 24 kHz from a faster source) stays at least 80 dB down. Levels are measured where
// the converted tone, its alias or its image lands.
TEST_F(ResampleTest, ConvertedTonesKeepTheirBandAndLoseTheRest) {
  struct Case {
    int rate;
    double toneHz;
    double probeHz;  // where it lands at 44.1 kHz
    double minDb;
    double maxDb;
  };
  const double kTone = 20 * std::log10(0.5);
  const Case cases[] = {
      {48000, 1000, 1000, kTone - 0.1, kTone + 0.1},
      {48000, 15000, 15000, kTone - 0.1, kTone + 0.1},
      {48000, 17000, 17000, kTone - 0.1, kTone + 0.1},
      {48000, 15000, 44100 - (48000 - 15000), -400, kTone - 80},
      {48000, 23500, 44100 - (48000 - 23500), -400, kTone - 80},
      {47250, 17000, 17000, kTone - 0.1, kTone + 0.1},
      {47250, 23000, 44100 - (47250 - 23000), -400, kTone - 80},
      {96000, 1000, 1000, kTone - 0.1, kTone + 0.1},
      {96000, 15000, 15000, kTone - 0.1, kTone + 0.1},
      {96000, 30000, 44100 - 30000, -400, kTone - 80},
      {96000, 44000, 44100 - 44000, -400, kTone - 80},
      {32000, 1000, 1000, kTone - 0.1, kTone + 0.1},
      {32000, 14000, 14000, kTone - 0.1, kTone + 0.1},
      {32000, 10000, 32000 - 10000, -400, kTone - 80},
      {8000, 1000, 1000, kTone - 0.1, kTone + 0.1},
      {8000, 3000, 8000 - 3000, -400, kTone - 80},
      {8000, 3000, 8000 + 3000, -400, kTone - 80},
      {22050, 5000, 5000, kTone - 0.1, kTone + 0.1},
      {22050, 5000, 22050 - 5000, -400, kTone - 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz source, " << c.toneHz << " Hz tone, level at " << c.probeHz);
    const auto out = playAlone(std::make_unique<ToneDecoder>(std::vector<ToneDecoder::Piece>{{c.rate, c.rate}},
                                                             c.toneHz, std::vector<long>{4096}));
    ASSERT_EQ(out.size(), size_t{2 * 44100});
    for (int ch = 0; ch < 2; ++ch) {
      const double db = levelDb(out, 8192, 32768, ch, c.probeHz);
      EXPECT_GE(db, c.minDb) << "channel " << ch;
      EXPECT_LE(db, c.maxDb) << "channel " << ch;
    }
  }
}

// A tone above 23 kHz from a much faster source leaves nothing audible anywhere: the
// whole converted signal is at least 80 dB under the tone. (From a 48 kHz source it may
// fold to 20.1-22.05 kHz; what lands lower is in the table above.)
TEST_F(ResampleTest, ToneAboveTheBandLeavesOnlySilence) {
  for (const int rate : {96000}) {
    SCOPED_TRACE(rate);
    const auto out = playAlone(std::make_unique<ToneDecoder>(std::vector<ToneDecoder::Piece>{{rate, rate}}, 23500,
                                                             std::vector<long>{4096}));
    ASSERT_FALSE(out.empty());
    EXPECT_LE(rmsDb(out, 8192, 32768, 0), 20 * std::log10(0.5) - 80);
  }
}

// The converted frames do not depend on how the decoder's reads are cut, also across
// a change of format; the file plays exactly the sum of its parts' converted counts.
TEST_F(ResampleTest, SameFramesInOnePieceOrInChunks) {
  const std::vector<ToneDecoder::Piece> pieces = {{48000, 100003}, {32000, 30011}, {96000, 50000}, {44100, 7}};
  const qint64 expected = (100003LL * 44100 + 24000) / 48000 + (30011LL * 44100 + 16000) / 32000 +
                          (50000LL * 44100 + 48000) / 96000 + 7;
  const auto whole = playAlone(std::make_unique<ToneDecoder>(pieces, 997, std::vector<long>{1 << 20}));
  const auto chunked =
      playAlone(std::make_unique<ToneDecoder>(pieces, 997, std::vector<long>{1, 4096, 333, 10000, 77, 2}));
  EXPECT_EQ(whole.size(), static_cast<size_t>(expected) * 2);
  ASSERT_EQ(chunked.size(), whole.size());
  size_t differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != chunked[i];
  EXPECT_EQ(differ, 0u);
}

namespace {

// The converter alone, from start to flush: the source (interleaved stereo floats, or
// 16-bit frames of `channels` channels) pushed in chunks of the given sizes in turn,
// the output pulled `pull` frames at a time after each push.
template <class Sample>
std::vector<float> convertAll(std::unique_ptr<Resampler> converter, const std::vector<Sample>& in, int channels,
                              const std::vector<long>& sizes, long pull) {
  EXPECT_TRUE(converter);
  if (!converter) return {};
  Resampler& r = *converter;
  const long n = static_cast<long>(in.size()) / channels;
  std::vector<float> out;
  std::vector<float> buf(static_cast<size_t>(2 * pull));
  auto take = [&] {
    for (long made; (made = r.pull(buf.data(), pull)) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + 2 * made);
  };
  long at = 0;
  for (size_t k = 0; at < n; ++k) {
    const long m = std::min(sizes[k % sizes.size()], n - at);
    if constexpr (std::is_same_v<Sample, float>)
      r.push(in.data() + 2 * at, m);
    else
      r.push(in.data() + channels * at, m, channels);
    at += m;
    take();
  }
  r.flush();
  take();
  return out;
}

std::vector<float> convertAll(std::unique_ptr<Resampler> converter, const std::vector<float>& in,
                              const std::vector<long>& sizes, long pull) {
  return convertAll(std::move(converter), in, 2, sizes, pull);
}

// Floats as a 16-bit file holds them.
std::vector<std::int16_t> sixteenBits(const std::vector<float>& in) {
  std::vector<std::int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * 32768.0), -32768L, 32767L));
  return out;
}

// Two tones on the left, a full-scale square wave on the right: its edges overshoot
// full scale, so that the output is clamped at both ends.
std::vector<float> loudSource(long n) {
  std::vector<float> in(static_cast<size_t>(n) * 2);
  for (long i = 0; i < n; ++i) {
    in[2 * i] = static_cast<float>(0.7 * std::sin(i * 0.05) + 0.2 * std::sin(i * 1.3));
    in[2 * i + 1] = i % 40 < 20 ? 1.0f : -1.0f;
  }
  return in;
}

}  // namespace

// The converter alone: chunks of any size give the same frames as one push, and
// flushing gives every frame the source holds.
TEST_F(ResampleTest, ConverterGivesTheSameFramesForAnyChunks) {
  const int rate = 48000;
  const long n = 20000;
  const std::vector<float> in = loudSource(n);
  const auto whole = convertAll(Resampler::create(rate, 44100), in, {n}, 777);
  EXPECT_EQ(convertAll(Resampler::create(rate, 44100), in, {1, 3, 1000, 17}, 777), whole);
  EXPECT_EQ(convertAll(Resampler::create(rate, 44100), in, {4096}, 3), whole);
  // Every frame up to the end of the source and beyond its last tap.
  EXPECT_GE(static_cast<long>(whole.size() / 2), static_cast<long>(std::llround(n * 44100.0 / rate)));
}

// Each vector kernel this processor runs gives the portable kernel's frames bit for bit,
// whatever the chunks and pulls (groups of frames across a cycle's end, the frames left
// over after the groups, the samples left over in the conversion).
TEST_F(ResampleTest, EveryKernelGivesThePortableFrames) {
  using Kernel = Resampler::Kernel;
  struct Case {
    int rate;
    std::vector<long> sizes;
    long pull;
  };
  const Case cases[] = {
      {48000, {30011}, 4096}, {48000, {1, 7, 1024, 13}, 3}, {48000, {333}, 5}, {47250, {1000, 9}, 777},
  };
  const std::vector<float> in = loudSource(30011);
  const std::vector<std::int16_t> in16 = sixteenBits(in);
  int compared = 0;
  for (const Kernel kernel : {Kernel::Avx2}) {
    if (!Resampler::runs(kernel)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << ", " << c.rate << " Hz, pull "
                                      << c.pull);
      const auto portable = convertAll(Resampler::create(c.rate, 44100, Kernel::Portable), in, c.sizes, c.pull);
      ASSERT_FALSE(portable.empty());
      EXPECT_EQ(convertAll(Resampler::create(c.rate, 44100, kernel), in, c.sizes, c.pull), portable);
      EXPECT_EQ(convertAll(Resampler::create(c.rate, 44100, kernel), in16, 2, c.sizes, c.pull),
                convertAll(Resampler::create(c.rate, 44100, Kernel::Portable), in16, 2, c.sizes, c.pull));
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "this processor runs the portable kernel only";
}

// The 16-bit samples of a 16-bit file give exactly the frames their floats (sample /
// 32768) give, full scale and odd samples (rounded halves) included; a mono file's
// samples play on both sides.
TEST_F(ResampleTest, SixteenBitSamplesGiveTheFramesOfTheirFloats) {
  using Kernel = Resampler::Kernel;
  std::vector<std::int16_t> in16 = sixteenBits(loudSource(20000));
  const std::int16_t edges[] = {-32768, -32767, -32766, -3, -1, 0, 1, 3, 5, 32765, 32766, 32767};
  for (size_t i = 0; i < std::size(edges); ++i) in16[2 * i] = in16[2 * i + 1001] = edges[i];
  std::vector<float> asFloats(in16.size());
  for (size_t i = 0; i < in16.size(); ++i) asFloats[i] = in16[i] / 32768.0f;
  std::vector<std::int16_t> mono(in16.size() / 2);
  std::vector<float> monoAsStereo(in16.size());
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = in16[2 * i + 1];
    monoAsStereo[2 * i] = monoAsStereo[2 * i + 1] = asFloats[2 * i + 1];
  }
  for (const Kernel kernel : {Kernel::Portable, Kernel::Avx2}) {
    if (!Resampler::runs(kernel)) continue;
    SCOPED_TRACE(static_cast<int>(kernel));
    const std::vector<long> sizes = {1000, 3, 77};
    const auto stereo = convertAll(Resampler::create(48000, 44100, kernel), in16, 2, sizes, 500);
    ASSERT_FALSE(stereo.empty());
    EXPECT_EQ(stereo, convertAll(Resampler::create(48000, 44100, kernel), asFloats, sizes, 500));
    EXPECT_EQ(convertAll(Resampler::create(48000, 44100, kernel), mono, 1, sizes, 500),
              convertAll(Resampler::create(48000, 44100, kernel), monoAsStereo, sizes, 500));
  }
}

// A 16-bit WAV plays through the engine exactly as its floats would, stereo or mono:
// converted by our converter, or at the engine's rate, where its samples stay 16-bit in
// the ring (longer than the ring, so that it wraps).
TEST_F(ResampleTest, SixteenBitFilePlaysAsItsFloats) {
  // The same file, offered as floats only.
  class FloatsOnly : public Decoder {
   public:
    explicit FloatsOnly(std::unique_ptr<Decoder> inner) : inner_(std::move(inner)) {
      rate_ = inner_->rate();
      channels_ = inner_->channels();
      frames_ = inner_->frames();
    }
    long read(float* out, long frames) override { return inner_->read(out, frames); }
    bool rewind() override { return inner_->rewind(); }
    const char* kind() const override { return "floats"; }

   private:
    std::unique_ptr<Decoder> inner_;
  };
  platform::fs::MkDir("C:\\ZDWAVE");
  const Signal loud = [](long i, int ch) {
    return ch == 0 ? static_cast<float>(0.9 * std::sin(i * 0.07)) : (i % 40 < 20 ? 1.0f : -1.0f);
  };
  for (const auto& [rate, channels] : {std::pair{48000, 2}, {48000, 1}, {44100, 2}, {44100, 1}}) {
    SCOPED_TRACE(QStringLiteral("%1 Hz, %2 channels").arg(rate).arg(channels).toStdString());
    const QString file = wav("C:\\ZDWAVE\\LOUD.WAV", rate, channels, 2.5, loud);
    auto opened = platform::audio::openDecoder(platform::fs::resolve(file));
    ASSERT_TRUE(opened.decoder);
    ASSERT_TRUE(opened.decoder->hasPcm16());
    const auto direct = playAlone(std::move(opened.decoder));
    const auto floats = playAlone(std::make_unique<FloatsOnly>(platform::audio::openDecoder(platform::fs::resolve(file)).decoder));
    EXPECT_EQ(direct.size(), size_t{2 * 110250});
    EXPECT_EQ(direct, floats);
  }
}

// 48 kHz, the common rate, has a converter of its own; ratios with many phases, or
// filters longer than 16-bit taps hold to their stopband, go to libsoxr.
TEST_F(ResampleTest, RareRatiosAreLeftToTheGeneralConverter) {
  struct Case {
    int rate;
    bool own;
  };
  const Case cases[] = {{48000, true},  {47250, true}, {96000, false}, {32000, false}, {22050, false}, {8000, false},
                        {44100, false}, {44056, false}, {192000, false}, {0, false}, {-48000, false}};
  for (const Case& c : cases) EXPECT_EQ(Resampler::create(c.rate, 44100) != nullptr, c.own) << c.rate;
}
