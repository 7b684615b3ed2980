#pragma once
// Rate conversion of stereo frames by a polyphase windowed-sinc filter, for the ratios
// whose reduced form has few phases (48 kHz to 44.1 kHz is 147:160, 32 kHz 441:320,
// 96 kHz 147:320, 8 kHz 441:80).
//
// The filter (a Kaiser-windowed sinc; when the rate falls to 44.1 kHz, within 0.1 dB
// to 17 kHz and at least 80 dB down from 24 kHz; when it rises, flat to 90 % of the
// source's half rate and at least 80 dB down from there) is
// computed once per ratio and shared by every voice that converts at it. Samples are
// filtered as 15-bit integers with 16-bit coefficients, so that the processor's
// multiply-and-add of 16-bit pairs does eight taps per instruction (SSE2), or sixteen
// where it has AVX2 (chosen once, when the program runs): a 48 kHz channel costs a
// fraction of what a general converter does. The rounding to 15 bits adds noise at
// -92 dB, far under what a broadcast chain carries.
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
  // The inner loops (the source's conversion to integers and the taps): the portable
  // ones, and wider vector ones for the processors that have them. All give the same
  // frames, bit for bit (the sums are integers).
  enum class Kernel { Portable, Avx2 };
  // Whether this processor runs the kernel; create() picks the widest that it runs.
  static bool runs(Kernel kernel);

  // A converter for the ratio; null when this one does not take it (too many phases,
  // or more taps than 16-bit coefficients hold to the stopband): libsoxr does those.
  static std::unique_ptr<Resampler> create(int inRate, int outRate);
  // The same with the given tap loop (tests); null also when the processor lacks it.
  static std::unique_ptr<Resampler> create(int inRate, int outRate, Kernel kernel);

  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Takes interleaved stereo frames, finite and within [-1, 1].
  void push(const float* in, long frames);
  // Takes the interleaved 16-bit frames of a 16-bit file, of one or two channels (one
  // plays on both sides): the same frames as their floats (sample / 32768) would give.
  void push(const std::int16_t* in, long frames, int channels);
  // The source ends here: what follows is silence, so every frame can be made.
  void flush();
  // Writes up to `maxFrames` converted frames (interleaved stereo, within [-1, 1]);
  // returns how many. 0 when more source is needed first.
  long pull(float* out, long maxFrames);
  // The frames pull() can make from the source given so far.
  long ready() const;

  // The filter's taps per phase and phases (tests, benchmarks).
  int taps() const;
  int phases() const;

  struct Table;
  struct Kernels;

 private:
  Resampler(std::shared_ptr<const Table> table, const Kernels* kernels);
  std::shared_ptr<const Table> table_;
  const Kernels* kernels_;
  // The source as 16-bit samples, one channel each; element 0 is source index
  // `origin_`, where index 0 is the first tap of output frame 0 (the silence before
  // the source's first sample included).
  std::vector<std::int16_t> left_;
  std::vector<std::int16_t> right_;
  // Makes room for `frames` more source frames; returns where they go in each channel.
  size_t grow(long frames);
  std::int64_t origin_ = 0;
  std::int64_t made_ = 0;  // output frames so far
};

}  // namespace platform::audio
