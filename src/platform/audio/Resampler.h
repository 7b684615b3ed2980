#pragma once
// Rate conversion of stereo frames by a polyphase windowed-sinc filter, for the ratios
// whose reduced form has few phases (48 kHz to 44.1 kHz is 147:160, 32 kHz 441:320,
// 96 kHz 147:320, 8 kHz 441:80).
//
// The filter (a Kaiser-windowed sinc; when the rate falls to 44.1 kHz, flat to 18 kHz
// and at least 80 dB down from 23 kHz; when it rises, flat to 90 % of the source's
// half rate and at least 80 dB down from there) is
// computed once per ratio and shared by every voice that converts at it. Samples are
// filtered as 15-bit integers with 16-bit coefficients, so that the compiler's
// multiply-and-add of 16-bit pairs (SSE2) does eight taps per instruction: a 48 kHz
// channel costs a fraction of what a general converter does. The rounding to 15 bits
// adds noise at -92 dB, far under what a broadcast chain carries.
//
// Output frame j is the source at time j * inRate / outRate, the filter centred on
// it: the conversion adds no delay, and the same frames come out whether the source
// is given in one piece or in chunks of any size. Before the first frame and after
// flush() the source is silence.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::audio {

class Resampler {
 public:
  // A converter for the ratio; null when this one does not take it (too many phases,
  // or more taps than 16-bit coefficients hold to the stopband): libsoxr does those.
  static std::unique_ptr<Resampler> create(int inRate, int outRate);

  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Takes interleaved stereo frames, finite and within [-1, 1].
  void push(const float* in, long frames);
  // The source ends here: what follows is silence, so every frame can be made.
  void flush();
  // Writes up to `maxFrames` converted frames (interleaved stereo, within [-1, 1]);
  // returns how many. 0 when more source is needed first.
  long pull(float* out, long maxFrames);

  // The filter's taps per phase and phases (tests, benchmarks).
  int taps() const;
  int phases() const;

  struct Table;

 private:
  explicit Resampler(std::shared_ptr<const Table> table);
  std::shared_ptr<const Table> table_;
  // The source as 16-bit samples, one channel each, from `base_` on: sample `base_`
  // is the first tap of the next output frame.
  std::vector<std::int16_t> left_;
  std::vector<std::int16_t> right_;
  long base_ = 0;
  int phase_ = 0;
};

}  // namespace platform::audio
