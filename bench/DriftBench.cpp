// Rate conversion drift: a click track (one click every 10 s) at each common source
// rate is played through the real engine and a player; prints, per rate, the frames
// played against the exact converted count, the milliseconds lost over the file and
// the worst click displacement.
//
//   build-rel/bench/DriftBench [seconds]     (default 600)
#include <sndfile.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using platform::audio::AudioEngine;
using platform::audio::MediaPlayer;

namespace {

constexpr int kClickEverySeconds = 10;

bool writeClicks(const std::string& path, int rate, long frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::vector<short> block(65536, 0);
  const long every = static_cast<long>(kClickEverySeconds) * rate;
  for (long at = 0; at < frames;) {
    const long n = std::min<long>(static_cast<long>(block.size()), frames - at);
    std::fill(block.begin(), block.end(), 0);
    for (long c = (at + every - 1) / every * every; c < at + n; c += every) block[c - at] = 30000;
    sf_writef_short(sf, block.data(), n);
    at += n;
  }
  sf_close(sf);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZDWAVE");
  AudioEngine& engine = AudioEngine::instance();
  engine.useManualRendering();

  std::printf("%8s %12s %12s %10s %14s\n", "rate", "expected", "played", "lost ms", "worst click ms");
  for (const int rate : {48000, 96000, 32000, 22050, 8000, 44100}) {
    const long frames = static_cast<long>(seconds * rate);
    const std::string host = platform::fs::resolve("C:\\ZDWAVE\\CLICKS.WAV").string();
    if (!writeClicks(host, rate, frames)) {
      std::fprintf(stderr, "cannot write %s\n", host.c_str());
      return 1;
    }
    MediaPlayer p;
    p.setFileName("C:\\ZDWAVE\\CLICKS.WAV");
    p.setCommand("Open");
    if (p.Error() != 0) {
      std::fprintf(stderr, "%s\n", qPrintable(p.ErrorMessage()));
      return 1;
    }
    p.setCommand("Play");
    const long expected = std::lround(static_cast<double>(frames) * AudioEngine::kRate / rate);
    // Small blocks: the end of the file is found to within 0.7 ms.
    const int block = 32;
    std::vector<float> out(block * 2);
    long played = 0;
    double worstMs = 0;
    long peakAt = -1;
    float peak = 0;
    const long window = static_cast<long>(kClickEverySeconds) * AudioEngine::kRate;
    while (p.Mode() == MediaPlayer::ModePlaying && played < expected * 2) {
      engine.render(out.data(), block);
      for (int i = 0; i < block; ++i) {
        const long at = played + i;
        const float v = std::fabs(out[2 * i]);
        if (v > peak) {
          peak = v;
          peakAt = at;
        }
        // Each click owns the window of half the spacing either side of its place.
        if ((at + window / 2) % window == window - 1) {
          if (peak > 0.3f) {
            const long click = (at + window / 2) / window * window;
            worstMs = std::max(worstMs, std::fabs(static_cast<double>(peakAt - click)) * 1000.0 / AudioEngine::kRate);
          }
          peak = 0;
        }
      }
      played += block;
    }
    const long exactPlayed = played;
    const double lostMs = (expected - exactPlayed) * 1000.0 / AudioEngine::kRate;
    std::printf("%8d %12ld %12ld %10.1f %14.2f\n", rate, expected, exactPlayed, lostMs, worstMs);
    std::fflush(stdout);
    p.setCommand("Close");
  }
  return 0;
}
