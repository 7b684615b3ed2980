// "Open" + "Play" on the window thread while two other voices play through the
// output device: median and maximum over many starts, for a WAV and for a VBR MP3
// that was measured once before (its length comes from the length cache).
//
//   build-rel/bench/OpenPlayBench [starts] [seconds]   (default 1000 of each, a 240 s song)
//
// Uses SDL's dummy output unless SDL_AUDIODRIVER says otherwise. The MP3 is made
// with the `lame` command-line encoder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchAudio.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using platform::audio::AudioEngine;
using platform::audio::MediaPlayer;

namespace {

// A tone that wanders, so that a VBR encoder has something to vary over.
bool writeTone(const std::string& path, int rate, double seconds, double hz) {
  return bench::writeStereoWav(path, rate, seconds, [hz](double t, float& left, float& right) {
    left = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * t * (1 + 0.5 * std::sin(t / 7))));
    right = -left;
  });
}

struct Figures {
  double medianMs;
  double maxMs;
};

Figures startMany(const QString& file, int starts) {
  std::vector<double> ms;
  ms.reserve(starts);
  MediaPlayer p;
  p.setDeviceType("WaveAudio");
  p.setFileName(file);
  for (int i = 0; i < starts; ++i) {
    QElapsedTimer t;
    t.start();
    p.setCommand("Open");
    p.setCommand("Play");
    ms.push_back(t.nsecsElapsed() / 1e6);
    if (p.Error() != 0) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(p.ErrorMessage()));
      std::exit(1);
    }
    QCoreApplication::processEvents();
    p.setCommand("Close");
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QCoreApplication app(argc, argv);
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  // The song's length; the two beds under it play 2.5 times as long.
  const int songSeconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 240;

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZDWAVE");
  const auto host = [](const char* win) { return platform::fs::resolve(QString::fromLatin1(win)).string(); };

  std::fprintf(stderr, "making the files...\n");
  if (!writeTone(host("C:\\ZDWAVE\\SONG.WAV"), 44100, songSeconds, 440) ||
      !writeTone(host("C:\\ZDWAVE\\BED1.WAV"), 44100, songSeconds * 5 / 2, 330) ||
      !writeTone(host("C:\\ZDWAVE\\BED2.WAV"), 48000, songSeconds * 5 / 2, 550)) {
    std::fprintf(stderr, "cannot write the WAV files\n");
    return 1;
  }
  QProcess lame;
  lame.start(QStringLiteral("lame"), {"--silent", "-V", "2", QString::fromStdString(host("C:\\ZDWAVE\\SONG.WAV")),
                                      QString::fromStdString(host("C:\\ZDWAVE\\SONG.MP3"))});
  if (!lame.waitForFinished(-1) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0) {
    std::fprintf(stderr, "the lame encoder is needed to make the MP3 file\n");
    return 1;
  }

  AudioEngine& engine = AudioEngine::instance();
  engine.useOutput();
  MediaPlayer beds[2];
  const char* bedFiles[2] = {"C:\\ZDWAVE\\BED1.WAV", "C:\\ZDWAVE\\BED2.WAV"};
  for (int i = 0; i < 2; ++i) {
    beds[i].setFileName(QString::fromLatin1(bedFiles[i]));
    beds[i].setCommand("Open");
    beds[i].setCommand("Play");
  }
  if (!engine.outputOpen()) {
    std::fprintf(stderr, "no output device: %s\n", qPrintable(engine.lastFault()));
    return 1;
  }

  // The MP3 is measured once (a full scan), as an entry screen or a first start does.
  QElapsedTimer first;
  first.start();
  if (!platform::audio::openDecoder(host("C:\\ZDWAVE\\SONG.MP3")).decoder) {
    std::fprintf(stderr, "cannot open the MP3\n");
    return 1;
  }
  const double firstMs = first.nsecsElapsed() / 1e6;
  const long scans = platform::audio::mpg123Scans();

  const long threadsBefore = platform::audio::readerThreadsStartedByOpen();
  const qint64 underrunsBefore = engine.underruns();
  const Figures wav = startMany("C:\\ZDWAVE\\SONG.WAV", starts);
  const Figures mp3 = startMany("C:\\ZDWAVE\\SONG.MP3", starts);
  const qint64 underruns = engine.underruns() - underrunsBefore;

  std::printf("first open of the VBR MP3 (full scan): %.2f ms\n", firstMs);
  std::printf("\"Open\"+\"Play\" of a %d s WAV, %d starts:     median %.3f ms   max %.3f ms\n", songSeconds, starts,
              wav.medianMs, wav.maxMs);
  std::printf("\"Open\"+\"Play\" of a %d s VBR MP3, %d starts: median %.3f ms   max %.3f ms   (scans since: %ld)\n",
              songSeconds, starts, mp3.medianMs, mp3.maxMs, platform::audio::mpg123Scans() - scans);
  std::printf("reader threads started by \"Open\" itself: %ld\n",
              platform::audio::readerThreadsStartedByOpen() - threadsBefore);
  std::printf("underruns meanwhile (two voices playing, the starts themselves included): %lld\n",
              static_cast<long long>(underruns));
  for (auto& b : beds) b.setCommand("Close");
  engine.shutdown();
  return 0;
}
