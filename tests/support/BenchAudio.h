#pragma once
// Sound files the benchmarks and the sequence checkers make for themselves.
#include <sndfile.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Writes `seconds` of 16-bit stereo WAV at `rate`; `sample(t, left, right)` gives the
// frame at `t` seconds, called in order.
inline bool writeStereoWav(const std::string& path, int rate, double seconds,
                           const std::function<void(double t, float& left, float& right)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const long frames = static_cast<long>(seconds * rate);
  std::vector<float> block(8192 * 2);
  for (long at = 0; at < frames;) {
    const long n = std::min<long>(8192, frames - at);
    for (long i = 0; i < n; ++i) sample(static_cast<double>(at + i) / rate, block[2 * i], block[2 * i + 1]);
    sf_writef_float(sf, block.data(), n);
    at += n;
  }
  sf_close(sf);
  return true;
}

}  // namespace bench
