// Offline mix through the real engine: two overlapping MP3 channels and two WAV
// channels (one at 48 kHz, so the resampler works too) for ten minutes of audio.
// Prints the real-time factor and the processor time per second of audio of the whole
// process (the reader threads' decoding and rate conversion included) beside the floor:
// the same audio decoded by the `mpg123` command to 32-bit float and the WAV files read
// whole, as plainly as the system allows. The mix and the floor are taken in turn, three
// times each, and the least of each is compared (goal: the mix <= 1.1x the floor). Then
// the cost of one WAV channel at 44.1 kHz against one at 48 kHz (each the best of three
// runs, each run timed over at least one second of CPU: a channel alone costs too little
// for one pass to measure), and the same for an MP3 channel beside `mpg123` on its file
// (the channel and the command in turn).
//
//   build-bench/bench/AudioMixBench [minutes] [channels]
//   build-bench/bench/AudioMixBench [minutes] [channels] --mix-only   (one mix: for a profiler)
//   build-bench/bench/AudioMixBench [minutes] [channels] --floor-only (one floor: the same)
//   build-bench/bench/AudioMixBench [minutes] [channels] --hash       (one mix, a hash of its samples)
//
// One mix prints each thread's processor time and the context switches; its hash (which
// costs the mixing thread more than the mix: not for timing) shows whether a change left
// the mix as it was, bit for bit.
//
// `channels` picks the channels that play, e.g. "12" for the two MP3s alone
// (default "1234"; "5" is an MP3 at 48 kHz).
//
// MP3 files are made with the `lame` command-line encoder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchAudio.h"
#include "ProcessCost.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using platform::audio::AudioEngine;
using platform::audio::MediaPlayer;

namespace {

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

// Processor seconds (user and system) that `mpg123` takes to decode the file `times`
// times over to 32-bit float, its output thrown away; -1 when it cannot run.
double mpg123Seconds(const std::string& file, int times) {
  std::vector<std::string> args = {"mpg123", "-q", "-e", "f32", "-O", "/dev/null"};
  for (int i = 0; i < times; ++i) args.push_back(file);
  const bench::ChildCost cost = bench::runAlone(args);
  return cost.ok ? cost.cpu : -1;
}

// Reads the file whole `times` times over, as plainly as the system allows.
void readWhole(const std::string& file, int times) {
  static char buf[1 << 16];
  for (int i = 0; i < times; ++i) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
  }
}

// Processor seconds of each thread of the process so far, by thread id (its name beside).
std::vector<std::pair<std::string, double>> threadCpu() {
  std::vector<std::pair<std::string, double>> threads;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return threads;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    char line[1024] = {};
    const size_t got = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[got] = 0;
    // After the name in parentheses: state, then fields 4.. of which utime and stime are 14, 15.
    const char* close = std::strrchr(line, ')');
    const char* open = std::strchr(line, '(');
    if (!close || !open) continue;
    unsigned long utime = 0;
    unsigned long stime = 0;
    if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) continue;
    threads.emplace_back(std::string(e->d_name) + " " + std::string(open + 1, close), (utime + stime) / tick);
  }
  closedir(dir);
  return threads;
}

// Context switches of the whole process so far: voluntary (it waited) and not.
std::pair<long, long> contextSwitches() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return {ru.ru_nvcsw, ru.ru_nivcsw};
}

}  // namespace

int main(int argc, char** argv) {
  bench::InstructionCounter counter;  // before any thread starts
  QCoreApplication app(argc, argv);
  std::vector<const char*> plain;
  bool mixOnly = false;
  bool floorOnly = false;
  bool hashing = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mix-only") == 0) mixOnly = true;
    else if (std::strcmp(argv[i], "--floor-only") == 0) floorOnly = true;
    else if (std::strcmp(argv[i], "--hash") == 0) mixOnly = hashing = true;
    else plain.push_back(argv[i]);
  }
  const double minutes = plain.size() > 0 ? std::atof(plain[0]) : 10.0;
  const QString playing = plain.size() > 1 ? QString::fromLatin1(plain[1]) : QStringLiteral("1234");

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZDWAVE");
  const auto host = [](const char* win) { return platform::fs::resolve(QString::fromLatin1(win)).string(); };

  std::fprintf(stderr, "making the files...\n");
  // Three-minute items; a short run (under three minutes of audio) makes them as long as it.
  const double itemSeconds = std::min(180.0, std::max(10.0, minutes * 60));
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
  const bool isMp3[5] = {true, true, false, false, true};

  // In the full mix the second MP3 channel overlaps the first from a minute in, as a
  // player's overlap would; every channel restarts whenever it ends. A channel timed
  // alone plays from the start.
  const double overlapSeconds = 60;
  const auto overlapped = [](const QString& which) { return which.size() > 1 && which.contains(QChar('2')); };
  // Seconds of audio channel i plays in a mix of `seconds` on the given channels.
  const auto playedSeconds = [&](const QString& which, int i, double seconds) {
    if (!which.contains(QChar('1' + i))) return 0.0;
    return i == 1 && overlapped(which) ? std::max(0.0, seconds - overlapSeconds) : seconds;
  };

  // Mixes `seconds` of audio on the given channels; returns the CPU seconds of the
  // whole process (the reader threads' decoding and converting included).
  double checksum = 0;
  std::uint64_t outputHash = 1469598103934665603ull;
  // With --mix-only: each thread's processor time, taken before the channels close.
  std::vector<std::pair<std::string, double>> threadsBefore;
  std::vector<std::pair<std::string, double>> threadsAfter;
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
    const bool overlap = overlapped(which);
    if (overlap) channels[1].setCommand("Pause");
    const long total = static_cast<long>(seconds * AudioEngine::kRate);
    const long overlapAt = static_cast<long>(overlapSeconds * AudioEngine::kRate);
    const int block = 1024;
    std::vector<float> out(block * 2);
    if (mixOnly) threadsBefore = threadCpu();
    const double cpu0 = bench::processCpu();
    for (long done = 0; done < total; done += block) {
      engine.render(out.data(), block);
      checksum += out[0];
      if (hashing) {  // every sample's bits: a change of the mix shows however small
        for (const float v : out) {
          std::uint32_t bits = 0;
          std::memcpy(&bits, &v, sizeof bits);
          outputHash = (outputHash ^ bits) * 1099511628211ull;
        }
      }
      if (overlap && done == overlapAt / block * block) channels[1].setCommand("Play");
      for (auto& c : channels) {  // a channel that is not open stays at 524
        if (c.Mode() == MediaPlayer::ModeStopped) c.setCommand("Play");  // at the end: again from the start
      }
    }
    const double cpu = bench::processCpu() - cpu0;
    if (mixOnly) threadsAfter = threadCpu();
    return cpu;
  };

  // The floor of the same mix: the seconds each channel plays, each MP3 decoded by
  // `mpg123` (whole plays of the file, scaled to the seconds played) and each WAV file
  // read whole (the same). Processor seconds of this process and its children.
  auto floorOf = [&](const QString& which, double seconds) -> double {
    double cpu = 0;
    for (int i = 0; i < 5; ++i) {
      const double played = playedSeconds(which, i, seconds);
      if (played <= 0) continue;
      const int plays = static_cast<int>(std::ceil(played / itemSeconds));
      const double scale = played / (plays * itemSeconds);
      if (isMp3[i]) {
        const double decoded = mpg123Seconds(host(files[i]), plays);
        if (decoded < 0) {
          std::fprintf(stderr, "the mpg123 command is needed for the floor\n");
          std::exit(1);
        }
        cpu += decoded * scale;
      } else {
        const double c0 = bench::processCpu();
        readWhole(host(files[i]), plays);
        cpu += (bench::processCpu() - c0) * scale;
      }
    }
    return cpu;
  };

  const double audioSeconds = minutes * 60;
  if (mixOnly || floorOnly) {
    const std::pair<long, long> switches0 = contextSwitches();
    const double cpu = mixOnly ? run(playing, audioSeconds) : floorOf(playing, audioSeconds);
    const std::pair<long, long> switches1 = contextSwitches();
    std::printf("%s of %.0f s of audio on channels %s: %.3f s of CPU (checksum %.3f)\n", mixOnly ? "mix" : "floor",
                audioSeconds, qPrintable(playing), cpu, checksum);
    if (hashing) std::printf("the mix's samples hash to %016llx\n", static_cast<unsigned long long>(outputHash));
    std::printf("context switches: %ld voluntary, %ld involuntary\n", switches1.first - switches0.first,
                switches1.second - switches0.second);
    // Each thread's share (in ticks of the system's clock, so roughly): the mixer is the
    // main thread in manual rendering, each channel has a reader thread.
    for (const auto& [name, after] : threadsAfter) {
      double before = 0;
      for (const auto& [n, b] : threadsBefore)
        if (n == name) before = b;
      if (after - before > 0) std::printf("  thread %s: %.2f s\n", name.c_str(), after - before);
    }
    return 0;
  }

  // The mix and its floor in turn, three times each: the least of each, so that a busy
  // moment of the machine decides neither. The first mix also measures the MP3 files.
  double mixCpu = 1e300;
  double floorCpu = 1e300;
  long long mixInstructions = -1;
  long long floorInstructions = -1;
  const auto fewest = [](long long& best, long long n) {
    if (n >= 0 && (best < 0 || n < best)) best = n;
  };
  for (int i = 0; i < 3; ++i) {
    counter.start();
    mixCpu = std::min(mixCpu, run(playing, audioSeconds));
    fewest(mixInstructions, counter.stop());
    counter.start();
    floorCpu = std::min(floorCpu, floorOf(playing, audioSeconds));
    fewest(floorInstructions, counter.stop());
  }
  std::printf("mixed %.0f s of audio on channels %s (1, 2: MP3; 3: WAV; 4: WAV at 48 kHz) in %.3f s of CPU\n",
              audioSeconds, qPrintable(playing), mixCpu);
  std::printf("real-time factor: %.0fx   CPU per second of audio: %.3f ms   (checksum %.3f)\n", audioSeconds / mixCpu,
              mixCpu * 1000 / audioSeconds, checksum);
  std::printf("floor (mpg123 -e f32 on the MP3s, the WAV files read): %.3f s of CPU; the mix costs %.2fx (goal <= 1.1)\n",
              floorCpu, mixCpu / floorCpu);
  if (mixInstructions > 0 && floorInstructions > 0)
    std::printf("instructions (%s): mix %.1f M, floor %.1f M, ratio %.2f\n", counter.scope(), mixInstructions / 1e6,
                floorInstructions / 1e6, double(mixInstructions) / double(floorInstructions));

  // One channel alone at 44.1 kHz and at 48 kHz: what the rate conversion costs.
  // Each figure is the best of three runs, taken in turn, so that a busy moment of the
  // machine does not decide the ratio; each run plays the channel again and again until
  // it has taken at least a second of CPU (less in a run of under a minute of audio, which
  // only shows that it runs). Figures are CPU seconds per second of audio.
  const double alone = std::min(audioSeconds, itemSeconds);
  const double leastCpu = std::min(1.0, audioSeconds / 60);
  auto timed = [&](const char* which, bool floor) {
    double cpu = 0;
    double audio = 0;
    while (cpu < leastCpu) {
      const QString w = QString::fromLatin1(which);
      cpu += floor ? floorOf(w, alone) : run(w, alone);
      audio += alone;
    }
    return cpu / audio;
  };
  auto best = [&](const char* a, const char* b, bool floor, double& cpuA, double& cpuB) {
    cpuA = cpuB = 1e300;
    for (int i = 0; i < 3; ++i) {
      cpuA = std::min(cpuA, timed(a, floor));
      cpuB = std::min(cpuB, timed(b, floor));
    }
  };
  double cpu441 = 0;
  double cpu48 = 0;
  best("3", "4", false, cpu441, cpu48);
  std::printf("one WAV channel: 44.1 kHz %.3f ms, 48 kHz %.3f ms of CPU per second of audio (48 kHz costs %.2fx)\n",
              cpu441 * 1000, cpu48 * 1000, cpu48 / cpu441);
  // The same for a 192 kbit/s MP3 channel, and `mpg123` on the same file: the channel and
  // the command taken in turn, so that a busy stretch of the machine weighs on both.
  double mp3441 = 1e300;
  double mp348 = 1e300;
  double plain441 = 1e300;
  double plain48 = 1e300;
  for (int i = 0; i < 3; ++i) {
    mp3441 = std::min(mp3441, timed("2", false));
    plain441 = std::min(plain441, timed("2", true));
    mp348 = std::min(mp348, timed("5", false));
    plain48 = std::min(plain48, timed("5", true));
  }
  std::printf("one MP3 channel: 44.1 kHz %.3f ms, 48 kHz %.3f ms of CPU per second of audio (48 kHz costs %.2fx)\n",
              mp3441 * 1000, mp348 * 1000, mp348 / mp3441);
  std::printf("  mpg123 -e f32 on the same files: 44.1 kHz %.3f ms (the channel costs %.2fx), 48 kHz %.3f ms (%.2fx)\n",
              plain441 * 1000, mp3441 / plain441, plain48 * 1000, mp348 / plain48);
  return 0;
}
