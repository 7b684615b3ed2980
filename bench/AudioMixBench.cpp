// Offline mix through the real engine: two overlapping MP3 channels and two WAV
// channels (one at 48 kHz, so the resampler works too) for ten minutes of audio.
// Prints the real-time factor and the CPU time per second of audio (the reader
// threads' decoding and rate conversion included), then the cost of one WAV channel
// at 44.1 kHz against one at 48 kHz (each the best of three runs, each run timed over
// at least one second of CPU: a channel alone costs too little for one pass to measure).
//
//   build-bench/bench/AudioMixBench [minutes] [channels]
//
// `channels` picks the channels that play, e.g. "12" for the two MP3s alone
// (default "1234"; "5" is an MP3 at 48 kHz).
//
// MP3 files are made with the `lame` command-line encoder.
#include <time.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchAudio.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using platform::audio::AudioEngine;
using platform::audio::MediaPlayer;

namespace {

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A few minutes of something music-like: chords that change, with a little noise.
bool writeMusic(const std::string& path, int rate, double seconds, double seed) {
  unsigned noise = 12345;
  return bench::writeStereoWav(path, rate, seconds, [&](double t, float& left, float& right) {
    const double root = 110.0 * std::pow(2.0, std::fmod(std::floor(t / 2 + seed), 12) / 12);
    noise = noise * 1103515245u + 12345u;
    const double hiss = ((noise >> 16) & 0x7fff) / 32768.0 - 0.5;
    left = static_cast<float>(0.2 * std::sin(2 * M_PI * root * t) + 0.15 * std::sin(2 * M_PI * root * 1.5 * t) + 0.05 * hiss);
    right = static_cast<float>(0.2 * std::sin(2 * M_PI * root * 1.25 * t) + 0.15 * std::sin(2 * M_PI * root * 2 * t) +
                               0.05 * hiss);
  });
}

bool lame(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("lame"), args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const QString playing = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("1234");

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZDWAVE");
  const auto host = [](const char* win) { return platform::fs::resolve(QString::fromLatin1(win)).string(); };

  std::fprintf(stderr, "making the files...\n");
  const double itemSeconds = 180;
  if (!writeMusic(host("C:\\ZDWAVE\\SRC1.WAV"), 44100, itemSeconds, 0) ||
      !writeMusic(host("C:\\ZDWAVE\\SRC2.WAV"), 44100, itemSeconds, 5) ||
      !writeMusic(host("C:\\ZDWAVE\\W1.WAV"), 44100, itemSeconds, 2) ||
      !writeMusic(host("C:\\ZDWAVE\\W2.WAV"), 48000, itemSeconds, 7)) {
    std::fprintf(stderr, "cannot write the WAV files\n");
    return 1;
  }
  if (!lame({"--silent", "-V", "2", QString::fromStdString(host("C:\\ZDWAVE\\SRC1.WAV")),
             QString::fromStdString(host("C:\\ZDWAVE\\M1.MP3"))}) ||
      !lame({"--silent", "-b", "192", QString::fromStdString(host("C:\\ZDWAVE\\SRC2.WAV")),
             QString::fromStdString(host("C:\\ZDWAVE\\M2.MP3"))}) ||
      !lame({"--silent", "-b", "192", QString::fromStdString(host("C:\\ZDWAVE\\W2.WAV")),
             QString::fromStdString(host("C:\\ZDWAVE\\M3.MP3"))})) {
    std::fprintf(stderr, "the lame encoder is needed to make the MP3 files\n");
    return 1;
  }

  AudioEngine& engine = AudioEngine::instance();
  engine.useManualRendering();
  const char* files[5] = {"C:\\ZDWAVE\\M1.MP3", "C:\\ZDWAVE\\M2.MP3", "C:\\ZDWAVE\\W1.WAV", "C:\\ZDWAVE\\W2.WAV",
                          "C:\\ZDWAVE\\M3.MP3"};

  // Mixes `seconds` of audio on the given channels; returns the CPU seconds of the
  // whole process (the reader threads' decoding and converting included).
  double checksum = 0;
  auto run = [&](const QString& which, double seconds) -> double {
    MediaPlayer channels[5];
    for (int i = 0; i < 5; ++i) {
      if (!which.contains(QChar('1' + i))) continue;
      channels[i].setDeviceType("WaveAudio");
      channels[i].setFileName(QString::fromLatin1(files[i]));
      channels[i].setCommand("Open");
      if (channels[i].Error() != 0) {
        std::fprintf(stderr, "%s: %s\n", files[i], qPrintable(channels[i].ErrorMessage()));
        std::exit(1);
      }
      channels[i].setCommand("Play");
    }
    // In the full mix the second MP3 channel overlaps the first from a minute in, as a
    // player's overlap would; every channel restarts whenever it ends. A channel timed
    // alone plays from the start.
    const bool overlap = which.size() > 1 && which.contains(QChar('2'));
    if (overlap) channels[1].setCommand("Pause");
    const long total = static_cast<long>(seconds * AudioEngine::kRate);
    const int block = 1024;
    std::vector<float> out(block * 2);
    const double cpu0 = cpuSeconds();
    for (long done = 0; done < total; done += block) {
      engine.render(out.data(), block);
      checksum += out[0];
      if (overlap && done == 60L * AudioEngine::kRate / block * block) channels[1].setCommand("Play");
      for (auto& c : channels) {  // a channel that is not open stays at 524
        if (c.Mode() == MediaPlayer::ModeStopped) c.setCommand("Play");  // at the end: again from the start
      }
    }
    return cpuSeconds() - cpu0;
  };

  const double audioSeconds = minutes * 60;
  const double cpu = run(playing, audioSeconds);
  std::printf("mixed %.0f s of audio on channels %s (1, 2: MP3; 3: WAV; 4: WAV at 48 kHz) in %.2f s of CPU\n",
              audioSeconds, qPrintable(playing), cpu);
  std::printf("real-time factor: %.0fx   CPU per second of audio: %.2f ms   (checksum %.3f)\n", audioSeconds / cpu,
              cpu * 1000 / audioSeconds, checksum);

  // One WAV channel alone at 44.1 kHz and at 48 kHz: what the rate conversion costs.
  // Each figure is the best of three runs, taken in turn, so that a busy moment of the
  // machine does not decide the ratio; each run plays the channel again and again until
  // it has taken at least a second of CPU. Figures are CPU seconds per second of audio.
  const double alone = std::min(audioSeconds, 180.0);
  auto timed = [&](const char* which) {
    double cpu = 0;
    double audio = 0;
    while (cpu < 1.0) {
      cpu += run(QString::fromLatin1(which), alone);
      audio += alone;
    }
    return cpu / audio;
  };
  auto best = [&](const char* a, const char* b, double& cpuA, double& cpuB) {
    cpuA = cpuB = 1e300;
    for (int i = 0; i < 3; ++i) {
      cpuA = std::min(cpuA, timed(a));
      cpuB = std::min(cpuB, timed(b));
    }
  };
  double cpu441 = 0;
  double cpu48 = 0;
  best("3", "4", cpu441, cpu48);
  std::printf("one WAV channel: 44.1 kHz %.3f ms, 48 kHz %.3f ms of CPU per second of audio (48 kHz costs %.2fx)\n",
              cpu441 * 1000, cpu48 * 1000, cpu48 / cpu441);
  // The same for a 192 kbit/s MP3 channel.
  double mp3441 = 0;
  double mp348 = 0;
  best("2", "5", mp3441, mp348);
  std::printf("one MP3 channel: 44.1 kHz %.3f ms, 48 kHz %.3f ms of CPU per second of audio (48 kHz costs %.2fx)\n",
              mp3441 * 1000, mp348 * 1000, mp348 / mp3441);
  return 0;
}
