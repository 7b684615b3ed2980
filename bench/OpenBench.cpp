// Time of "Open" on the window thread for files that cost: a one-hour VBR MP3 without
// a Xing header (first open: an estimate, the full scan beside it, timed until the exact
// length is in; later opens: the length cache), and junk behind an ID3 tag (refused from
// the frame check), 1 MB and 50 MB of it.
//
//   build-bench/bench/OpenBench [opens] [minutes]   (200 opens; the MP3 joined from a part of
//   10 minutes, and 50 MB of junk, by default; a shorter part makes both smaller)
//
// The MP3 is made with the `lame` command-line encoder (ten minutes, joined six times).
#include <sndfile.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using platform::audio::MediaPlayer;

namespace {

bool writeTones(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const long frames = static_cast<long>(seconds * 44100);
  std::vector<float> block(8192 * 2);
  for (long at = 0; at < frames;) {
    const long n = std::min<long>(8192, frames - at);
    for (long i = 0; i < n; ++i) {
      const double t = static_cast<double>(at + i) / 44100;
      const double f = 220.0 * std::pow(2.0, std::fmod(std::floor(t), 12) / 12);
      block[2 * i] = static_cast<float>(0.3 * std::sin(2 * M_PI * f * t));
      block[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * f * 1.5 * t));
    }
    sf_writef_float(sf, block.data(), n);
    at += n;
  }
  sf_close(sf);
  return true;
}

QByteArray id3Tag() {
  QByteArray tag("ID3\x03\x00\x00", 6);
  const int body = 1000;
  tag += static_cast<char>((body >> 21) & 0x7f);
  tag += static_cast<char>((body >> 14) & 0x7f);
  tag += static_cast<char>((body >> 7) & 0x7f);
  tag += static_cast<char>(body & 0x7f);
  return tag + QByteArray(body, '\0');
}

// Milliseconds of one "Open" (the channel is closed after it).
double timeOpen(const QString& winPath, int* error) {
  MediaPlayer p;
  p.setFileName(winPath);
  QElapsedTimer t;
  t.start();
  p.setCommand("Open");
  const double ms = t.nsecsElapsed() / 1e6;
  *error = p.Error();
  p.setCommand("Close");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int opens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  // The length of the part the long MP3 is joined from (six times), and the larger junk file
  // with it: 10 minutes (a one-hour MP3) and 50 MB by default.
  const double partMinutes = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 10.0;
  const int bigJunkMb = std::max(2, static_cast<int>(5 * partMinutes));
  const QString hour = QStringLiteral("%1-minute").arg(6 * partMinutes);
  const QString part10 = QStringLiteral("%1-minute").arg(partMinutes);

  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZDWAVE");
  const auto host = [](const char* win) { return platform::fs::resolve(QString::fromLatin1(win)).string(); };
  platform::audio::AudioEngine::instance().useManualRendering();

  std::fprintf(stderr, "making a %s VBR MP3...\n", qPrintable(hour));
  const std::string wav = host("C:\\ZDWAVE\\TEN.WAV");
  const std::string part = host("C:\\ZDWAVE\\TEN.MP3");
  if (!writeTones(wav, 60 * partMinutes)) return 1;
  QProcess lame;
  lame.start("lame", {"--silent", "-V", "4", "-t", QString::fromStdString(wav), QString::fromStdString(part)});
  if (!lame.waitForFinished(-1) || lame.exitCode() != 0) {
    std::fprintf(stderr, "the lame encoder is needed to make the MP3\n");
    return 1;
  }
  QFile in(QString::fromStdString(part));
  in.open(QIODevice::ReadOnly);
  const QByteArray ten = in.readAll();
  QFile out(QString::fromStdString(host("C:\\ZDWAVE\\HOUR.MP3")));
  out.open(QIODevice::WriteOnly);
  for (int i = 0; i < 6; ++i) out.write(ten);
  out.close();
  std::mt19937 rng(1);
  for (const auto& [name, megabytes] :
       {std::pair{"C:\\ZDWAVE\\JUNK1.MP3", 1}, std::pair{"C:\\ZDWAVE\\JUNKBIG.MP3", bigJunkMb}}) {
    QFile junk(QString::fromStdString(host(name)));
    junk.open(QIODevice::WriteOnly);
    junk.write(id3Tag());
    QByteArray block(1 << 20, '\0');
    for (int m = 0; m < megabytes; ++m) {
      for (char& c : block) c = static_cast<char>(rng());
      junk.write(block);
    }
  }

  int error = 0;
  const long scans0 = platform::audio::mpg123Scans();
  {
    MediaPlayer p;
    p.setFileName("C:\\ZDWAVE\\HOUR.MP3");
    QElapsedTimer t;
    t.start();
    p.setCommand("Open");
    const double opened = t.nsecsElapsed() / 1e6;
    const qint64 estimate = p.Length();
    const qint64 exact = p.ExactLength();
    std::printf("%s VBR MP3, first open: %.2f ms (error %d), length %lld ms at once, exact %lld ms after %.1f ms "
                "(the scan beside it)\n",
                qPrintable(hour), opened, p.Error(), static_cast<long long>(estimate), static_cast<long long>(exact),
                t.nsecsElapsed() / 1e6);
  }
  std::vector<double> later;
  for (int i = 0; i < opens; ++i) later.push_back(timeOpen("C:\\ZDWAVE\\HOUR.MP3", &error));
  std::sort(later.begin(), later.end());
  std::printf("%s VBR MP3, later opens (length cache), %d opens: median %.2f ms, max %.2f ms; scans %ld\n",
              qPrintable(hour), opens, later[later.size() / 2], later.back(), platform::audio::mpg123Scans() - scans0);
  // First opens of many files, each a version the cache has not seen (hard links of the
  // ten-minute VBR file): what a player's "Open" of a new MP3 costs the window thread.
  std::vector<double> firsts;
  for (int i = 0; i < opens; ++i) {
    const QString name = QStringLiteral("C:\\ZDWAVE\\NEW%1.MP3").arg(i);
    ::link(part.c_str(), platform::fs::resolve(name).c_str());
    firsts.push_back(timeOpen(name, &error));
  }
  std::sort(firsts.begin(), firsts.end());
  std::printf("%s VBR MP3 without a Xing frame, first opens of %d new files: median %.2f ms, p95 %.2f ms, "
              "max %.2f ms\n",
              qPrintable(part10), opens, firsts[firsts.size() / 2], firsts[firsts.size() * 95 / 100], firsts.back());
  platform::audio::LengthMeasurement::settle();
  platform::audio::LengthCache::instance().reload();
  const double fresh = timeOpen("C:\\ZDWAVE\\HOUR.MP3", &error);
  std::printf("%s VBR MP3, first open of a new run (cache read from its file): %.2f ms\n", qPrintable(hour), fresh);
  for (const char* name : {"C:\\ZDWAVE\\JUNK1.MP3", "C:\\ZDWAVE\\JUNKBIG.MP3"}) {
    const double ms = timeOpen(QString::fromLatin1(name), &error);
    std::printf("%s (ID3 tag + random bytes): refused in %.2f ms (error %d)\n", name, ms, error);
  }
  return 0;
}
