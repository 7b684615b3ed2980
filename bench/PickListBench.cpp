// The pick-list player's step from one item to the next, on a station-sized catalogue.
//
//   build-bench/bench/PickListBench [folder] [items] [records]
//
// Builds a data root in `folder` (default /var/tmp; use a real disk, not tmpfs): 100,000
// catalogue records of every kind, each id's audio a hard link to one of a few real 1-second
// WAV and MP3 files, the time announcements, and a 2,000-entry template of them with markers,
// time entries and ids whose audio is missing. The day log and the spot date check are on.
// The window is driven as the tests drive it: each item is rendered to its end, then the
// monitor's end-of-item path runs (close channel 1, next event, PlayNext). Timed: from that
// tick to the return of the next item's start. Prints the median, the 95th percentile, the
// maximum and where the time goes.
//
// MP3 files are made with the `lame` command-line encoder.
#include <sndfile.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"

using platform::audio::AudioEngine;

namespace {

QString host(const QString& win) { return QString::fromStdString(platform::fs::resolve(win).string()); }

bool writeTone(const QString& path, int rate, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!sf) return false;
  const long frames = static_cast<long>(seconds * rate);
  std::vector<float> block(static_cast<size_t>(frames) * 2);
  for (long i = 0; i < frames; ++i) {
    const float v = static_cast<float>(0.2 * std::sin(2 * M_PI * 440.0 * i / rate));
    block[2 * i] = v;
    block[2 * i + 1] = v;
  }
  sf_writef_float(sf, block.data(), frames);
  sf_close(sf);
  return true;
}

bool lame(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("lame"), args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes a file by its host path: the bench makes 100,000 of them, and resolving each new
// name in a growing folder would read the folder every time.
void putHost(const QString& hostPath, const QByteArray& bytes) {
  QFile f(hostPath);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(hostPath));
    std::exit(1);
  }
  f.write(bytes);
}

void put(const QString& win, const QByteArray& bytes) {
  QFile f(host(win));
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(win));
    std::exit(1);
  }
  f.write(bytes);
}

QByteArray quoted(const QList<QByteArray>& values) {
  QByteArray out;
  for (const QByteArray& v : values) out += "\"" + v + "\"\r\n";
  return out;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp");
  const int items = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int records = argc > 3 ? std::max(100, std::atoi(argv[3])) : 100000;
  QTemporaryDir dir(base + "/picklist-bench-XXXXXX");
  if (!dir.isValid()) {
    std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
    return 1;
  }
  qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
  QApplication app(argc, argv);
  platform::fs::resetForTests();
  AudioEngine::instance().useManualRendering();
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDTEMPLT", "C:\\ZDTIME", "C:\\ZDWAVE"})
    platform::fs::MkDir(QString::fromLatin1(d));
  QDir().mkpath(QString::fromStdString(platform::fs::driveFolder('D').string()));
  platform::fs::MkDir("D:\\ZDWAVE");

  // A few real one-second files.
  std::printf("building the catalogue in %s ...\n", qPrintable(dir.path()));
  const QString src = host("C:\\ZDWAVE");
  QStringList sources;
  for (int i = 0; i < 3; ++i) {
    const QString wav = src + QString("/SRC%1.wav").arg(i);
    if (!writeTone(wav, i == 2 ? 48000 : 44100, 1.0)) return 1;
    sources << wav;
  }
  for (int i = 0; i < 2; ++i) {
    const QString mp3 = src + QString("/SRC%1.mp3").arg(i);
    if (!lame({"--silent", "-b", "128", sources[i], mp3})) {
      std::fprintf(stderr, "the lame encoder is needed to make the MP3 files\n");
      return 1;
    }
    sources << mp3;
  }

  // 100,000 records of every kind (or `records`, in the same shares); every tenth id has no audio.
  struct Kind {
    const char* prefix;
    int count;
  };
  const Kind kinds[] = {{"M", 60000}, {"S", 20000}, {"L", 10000}, {"LL", 5000}, {"LM", 5000}};
  QList<QByteArray> ids;
  const QString wave = host("D:\\ZDWAVE");
  const QString data = host("C:\\ZDDATA");
  int made = 0;
  for (const Kind& k : kinds) {
    const int count = std::max(1, static_cast<int>(static_cast<long long>(k.count) * records / 100000));
    for (int i = 1; i <= count; ++i, ++made) {
      const QByteArray id = QByteArray(k.prefix) + QByteArray::number(i);
      ids << id;
      const bool spot = id.startsWith('S');
      QList<QByteArray> fields = {"1.0", id, "D", "Account " + id, "Title " + id};
      if (spot) fields << "01-01-20" << "12-31-99" << "A" << "B" << "30";
      else fields << "A" << "01-01-20" << "1999";
      putHost(data + "/" + QString::fromLatin1(id) + ".DAT", quoted(fields));
      if (i % 10 == 0) continue;
      const QString& from = sources[made % sources.size()];
      const QString ext = from.endsWith("mp3") ? ".mp3" : ".wav";
      if (::link(from.toLocal8Bit().constData(), (wave + "/" + id + ext).toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "cannot link the audio of %s\n", id.constData());
        return 1;
      }
    }
  }
  // Every time announcement, on the clock as it runs.
  const QString times = host("C:\\ZDTIME");
  for (int h = 1; h <= 12; ++h)
    for (int m = 0; m < 60; ++m) {
      const QString name = times + QString("/T%1%2.WAV").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0'));
      if (::link(sources[0].toLocal8Bit().constData(), name.toLocal8Bit().constData()) != 0) return 1;
    }

  // The template: 2,000 entries of every kind, with markers and time entries.
  QByteArray lineup;
  for (int e = 1; e <= 2000; ++e) {
    QByteArray id;
    if (e % 50 == 0) id = ">TIME<";
    else if (e % 37 == 0) id = ">MARK";
    else id = ids[(e * 7919) % ids.size()];
    lineup += "\"" + id + "\",\"\"\r\n";
  }
  put("C:\\ZDTEMPLT\\BENCH.TPP", lineup + "\"\",\"\"\r\n");
  put("C:\\ZEDRA\\PIKMODE.DTA", "0\r\n");
  put("C:\\ZEDRA\\STOREPIK.DTA", "\"BENCH.TPP\"\r\n");
  put("C:\\ZEDRA\\SPOTDRST.DTA", "\"1\"\r\n");
  put("C:\\ZEDRA\\PIKVERLG.DTA", "0\r\n");
  put("C:\\ZEDRA\\PICKREPEAT.DTA", "1\r\n");
  sync();

  auto& p = forms::get<PickListForm1>();
  QElapsedTimer load;
  load.start();
  ui::runHandler([&] { p.show(); });
  std::printf("lineup of %d events loaded in %.0f ms\n", p.EventCount, load.nsecsElapsed() / 1e6);
  ui::runHandler([&] { p.Start.click(); });

  std::vector<double> ms;
  std::array<double, 4> split{};
  for (int i = 0; i < items; ++i) {
    // The item plays to its end.
    auto& mm = p.MMControl1;
    for (int guard = 0; guard < 400 && mm.Mode() == 526; ++guard) AudioEngine::instance().render(4410);
    p.StepNanos.fill(0);
    QElapsedTimer t;
    t.start();
    ui::runHandler([&] {
      p.MMControl1.setCommand("Close");
      p.OverlapRequested = 0;
      p.EventIndex = p.EventIndex + 1;
      p.PlayNext();
    });
    ms.push_back(t.nsecsElapsed() / 1e6);
    for (int s = 0; s < 4; ++s) split[s] += p.StepNanos[s] / 1e6;
    if (!p.isLoaded()) break;
  }
  const double n = static_cast<double>(ms.size());
  std::printf("%zu items: median %.2f ms, 95th percentile %.2f ms, maximum %.2f ms\n", ms.size(), percentile(ms, 0.5),
              percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
  std::printf("per item: restart record %.2f ms, reads %.2f ms, audio open %.2f ms, day log %.2f ms\n",
              split[0] / n, split[1] / n, split[2] / n, split[3] / n);
  // The lengths measured are written down while the data root is still there: the program's
  // end would write them after the folder is gone, and make it again.
  platform::audio::LengthMeasurement::settle();
  platform::audio::LengthCache::instance().flush();
  return 0;
}
