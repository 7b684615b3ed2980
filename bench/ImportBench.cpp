// The fast song importer against a plain copy, while a song plays and a window timer ticks.
//
//   ImportBench [--files N] [--rounds N] [--real-waits N] [--keep DIR] [--show DIR] [--steps]
//
// Makes N files (half WAV written by libsndfile, half MP3 encoded by LAME, about 2 MB each)
// on drive D, then times
//   (a) a plain copy of each into C:\ZDWAVE, synced as the importer's copies are (data,
//       rename, folder), plus a length scan of each copy (remembered as any measurement is);
//   (a') the same with each file's record written and synced after it (the importer's floor:
//       every file it makes, made durable when it is made);
//   (b) the fast importer (offscreen, no asking, numeric ids, waits at 0) importing them all,
//       while a MediaPlayer plays through the real engine and a 190 ms window timer ticks.
// Both start from the same state: the sources read once into the page cache, nothing
// waiting to be written (the sources just made, the copies just deleted), an empty
// ZDWAVE and ZDDATA. The rounds (3 by default) alternate (a) and (b) in one process, so
// that both meet the same load on a shared machine; the ratio is of the best of each.
// Goals: (b) <= 1.3 x (a); the longest gap between timer ticks <= 250 ms and between mixer
// callbacks <= twice the device period. Then the same with the real waits over fewer files.
// SDL_AUDIODRIVER picks the device (dummy when there is no sound card).
// --show: for a look under xvfb-run, the windows are shown on the real platform and pictures
// of the screen are saved in DIR: the one-file importer attaching an MP3 to a music record
// handed over as the music entry screen hands it, at each of its boxes and after it, and the
// fast importer part-way through each run. --steps: after each run of the fast importer, the
// mean time from each of its steps to the next (where a file's time goes).
#include <fcntl.h>
#include <lame/lame.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "BenchAudio.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "MDIMainMenu/cattools/ImportWinAuto.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Ui.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"

namespace {

namespace fs = platform::fs;
namespace audio = platform::audio;
using Clock = std::chrono::steady_clock;

QString g_show;  // folder for the pictures; empty: none
bool g_steps = false;  // --steps: the mean time between the importer's steps
int g_pictures = 0;
void picture(const char* what) {
  if (g_show.isEmpty()) return;
  QCoreApplication::processEvents();
  const QString file = QStringLiteral("%1/%2-%3.png").arg(g_show).arg(++g_pictures, 2, 10, QLatin1Char('0')).arg(what);
  QGuiApplication::primaryScreen()->grabWindow(0).save(file);
  std::printf("  picture %s\n", qPrintable(file));
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The SDL device with the time between its callbacks measured.
class TimedOutput : public audio::AudioOutput {
 public:
  explicit TimedOutput(std::unique_ptr<audio::AudioOutput> inner) : inner_(std::move(inner)) {}
  bool open(int rate, int channels, Pull pull, QString* why) override {
    rate_ = rate;
    return inner_->open(
        rate, channels,
        [this, pull](float* out, int frames) {
          const auto now = Clock::now().time_since_epoch().count();
          const auto last = last_.exchange(now);
          if (last != 0 && measuring_) {
            const double gap = (now - last) / 1e6;
            if (gap > maxGapMs_.load()) maxGapMs_ = gap;
          }
          periodMs_ = 1000.0 * frames / rate_;
          pull(out, frames);
        },
        why);
  }
  void close() override { inner_->close(); }
  bool lost() override { return inner_->lost(); }

  void startMeasuring() {
    maxGapMs_ = 0;
    last_ = 0;
    measuring_ = true;
  }
  double maxGapMs() const { return maxGapMs_; }
  double periodMs() const { return periodMs_; }

 private:
  std::unique_ptr<audio::AudioOutput> inner_;
  int rate_ = 44100;
  std::atomic<long long> last_{0};
  std::atomic<bool> measuring_{false};
  std::atomic<double> maxGapMs_{0};
  std::atomic<double> periodMs_{0};
};

// Another window whose 190 ms timer stands for a player's monitor.
class MonitorForm : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};
  QElapsedTimer since;
  double maxGapMs = 0;
  long ticks = 0;
  long pictureAt = 0;
  void reset() {
    maxGapMs = 0;
    ticks = 0;
    since.start();
  }

 protected:
  void build() override {
    setCaption("Monitor");
    Timer1.create(190, true);
    Timer1.onTimer = [this] {
      const double gap = since.nsecsElapsed() / 1e6;
      since.start();
      maxGapMs = std::max(maxGapMs, gap);
      ++ticks;
      if (ticks == pictureAt) picture("fast-importer-running");
    };
  }
};

// Answers every box with its first button.
class YesDialogs : public platform::Dialogs {
 protected:
  int showMsgBox(const QString& text, int, const QString& title) override {
    last = text;
    if (!g_show.isEmpty()) {
      std::printf("  box \"%s\": %s\n", qPrintable(title), qPrintable(QString(text).replace('\n', ' ')));
      picture("box");
    }
    return platform::vbOK;
  }
  QString showInputBox(const QString&, const QString&, const QString& d) override { return d; }

 public:
  QString last;
};

std::vector<float> tone(int rate, double seconds, double hz) {
  const long frames = static_cast<long>(seconds * rate);
  std::vector<float> v(static_cast<size_t>(frames) * 2);
  for (long i = 0; i < frames; ++i) v[2 * i] = v[2 * i + 1] = 0.3f * std::sin(2 * M_PI * hz * i / rate);
  return v;
}

// A tone of `seconds` as 16-bit stereo WAV.
bool writeWav(const std::string& path, double seconds, double hz) {
  return bench::writeStereoWav(path, 44100, seconds, [hz](double t, float& l, float& r) {
    l = r = 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * t));
  });
}

std::vector<unsigned char> encodeMp3(const std::vector<float>& stereo) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, 44100);
  lame_set_num_channels(gf, 2);
  lame_set_brate(gf, 128);
  lame_set_quality(gf, 7);
  lame_set_bWriteVbrTag(gf, 0);
  lame_init_params(gf);
  const int frames = static_cast<int>(stereo.size() / 2);
  std::vector<float> l(frames), r(frames);
  for (int i = 0; i < frames; ++i) {
    l[i] = stereo[2 * i];
    r[i] = stereo[2 * i + 1];
  }
  std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200) + 16384);
  int n = lame_encode_buffer_ieee_float(gf, l.data(), r.data(), frames, out.data(), static_cast<int>(out.size()));
  n += lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
  lame_close(gf);
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

void drain(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A window's file list is read beside the window thread: its events are served until the
// names have arrived, as they would be while the operator looks at the window.
void untilListed(ui::FileListBox& list) {
  while (list.Listing()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

struct RunFigures {
  double ms = 0;
  double timerGapMs = 0;
  double mixGapMs = 0;
  double periodMs = 0;
  unsigned long long mixes = 0;
  long records = 0;
};

// Imports every file of D:\MUSIC with the real window, a song playing and the timer ticking.
RunFigures importAll(TimedOutput* output, YesDialogs& boxes, const QString& song, bool real) {
  auto& monitor = forms::get<MonitorForm>();
  monitor.showFree();
  audio::MediaPlayer player;
  player.setDeviceType("WaveAudio");
  player.setFileName(song);
  player.setCommand("Open");
  player.setCommand("Play");
  drain(300);

  auto& w = forms::get<ImportWinAuto>();
  w.showFree();
  w.Dir1.setPath("D:\\MUSIC");
  untilListed(w.File2);
  if (w.File2.ListCount() == 0) {
    std::fprintf(stderr, "ImportBench: the source list is empty\n");
    std::exit(1);
  }
  w.File2.setListIndex(0);
  for (int i = 0; i < w.File2.ListCount(); ++i) w.File2.setSelected(i, true);
  // Every activation of the window checks "Ask Before Importing" again (the monitor window's
  // showing may activate it once more): the runs are timed without asking, as an operator
  // who unchecks it before pressing Import has them.
  w.Check1.setValue(0);
  const int selected = w.File2.SelCount();

  RunFigures f;
  monitor.reset();
  // Half-way through the run, in timer ticks (a file takes about 3 s with the real waits).
  monitor.pictureAt = g_show.isEmpty() ? 0 : (real ? w.File2.SelCount() * 8 : 3);
  output->startMeasuring();
  const auto mixesBefore = audio::AudioEngine::instance().mixCount();
  std::map<std::string, double> stepMs;
  std::map<std::string, int> stepN;
  std::string lastStep = "start";
  auto lastAt = Clock::now();
  std::mutex stepMutex;
  if (g_steps) cattools::setImportStepHook([&](const char* step) {
    std::lock_guard lock(stepMutex);
    const auto now = Clock::now();
    const std::string key = lastStep + " -> " + step;
    stepMs[key] += std::chrono::duration<double, std::milli>(now - lastAt).count();
    ++stepN[key];
    lastStep = step;
    lastAt = now;
  });
  const auto start = Clock::now();
  ui::runHandler([&] { w.Command1_Click(); });
  f.ms = msSince(start);
  cattools::setImportStepHook({});
  for (const auto& [k, v] : stepMs) std::printf("  step %-28s %6.2f ms x %d\n", k.c_str(), v / stepN[k], stepN[k]);
  f.mixes = audio::AudioEngine::instance().mixCount() - mixesBefore;
  f.timerGapMs = std::max(monitor.maxGapMs, monitor.since.nsecsElapsed() / 1e6);
  f.mixGapMs = output->maxGapMs();
  f.periodMs = output->periodMs();
  f.records = fs::listFiles("C:\\ZDDATA", "M*.DAT").size();
  if (boxes.last != "Done Importing!" || f.records != selected) {
    std::fprintf(stderr, "ImportBench: %ld of %d files imported; last box: %s\n", f.records, selected,
                 qPrintable(boxes.last));
    std::exit(1);
  }
  player.setCommand("Close");
  w.unload();
  return f;
}

// The one-file importer as the music entry screen opens it: a record just saved, its
// hand-over, then an MP3 chosen and imported.
void showOneFileImport(const QString& mp3) {
  records::CatalogueRecord song;
  song.fields = QStringList{"[New]", "M900", "C", "SHOW ARTIST", "SHOW TITLE", "", "12-14-26", "2026"};
  records::writeCatalogueRecord(song, records::RecordForm::EntryScreen);
  records::writeImportRequest(records::ImportRequest::forRecord("M900", "C"));
  auto& w = forms::get<ImportWin>();
  w.showFree();
  picture("import-recording-opened");
  untilListed(w.File1);
  ui::runHandler([&] { w.Dir1.setPath("D:\\MUSIC"); });
  untilListed(w.File2);
  w.File2.setFileName(mp3);
  ui::runHandler([&] { w.File2_Click(); });
  picture("import-recording-source-chosen");
  ui::runHandler([&] { w.Command1_Click(); });
  picture("import-recording-done");
  std::printf("  M900.DAT: %s\n", fs::readAll("C:\\ZDDATA\\M900.DAT").replace("\r\n", " ").constData());
  std::printf("  C:\\ZDWAVE: %s\n", qPrintable(fs::listFiles("C:\\ZDWAVE", "*").join(", ")));
  forms::get<RecordASong>().unload();
  fs::Kill("C:\\ZDDATA\\M900.DAT");
}

void clearImported() {
  for (const QString& n : fs::listFiles("C:\\ZDDATA", "*")) fs::Kill("C:\\ZDDATA\\" + n);
  for (const QString& n : fs::listFiles("C:\\ZDWAVE", "*")) fs::Kill("C:\\ZDWAVE\\" + n);
}

// The state each timed run starts from: every source read once (in the page cache, as a
// file just chosen in a list is) and nothing of earlier work left to write, so that
// neither run pays for the writing-back of the sources or the freeing of deleted copies.
void settle(const QStringList& sources) {
  std::vector<char> buffer(1 << 20);
  for (const QString& s : sources) {
    const int fd = ::open(fs::resolve("D:\\MUSIC\\" + s).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
  const int root = ::open(fs::dataRoot().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root >= 0) {
    (void)::syncfs(root);
    ::close(root);
  }
}

// (a): the plain copy, synced as the importer syncs its copies, and a length scan of each.
// With `records`, (a'): each file's record is written and synced after it as well, every
// file the importer makes on disk when it is made: the importer's real floor.
double plainCopy(const QStringList& sources, bool withRecords = false) {
  const auto start = Clock::now();
  for (int i = 0; i < sources.size(); ++i) {
    const QString to = QStringLiteral("C:\\ZDWAVE\\P%1%2").arg(i).arg(sources[i].right(4));
    fs::FileCopy("D:\\MUSIC\\" + sources[i], to);
    auto opened = audio::openDecoder(fs::resolve(to));
    if (!opened.decoder) std::printf("  scan failed: %s\n", qPrintable(opened.message));
    if (withRecords) {
      records::CatalogueRecord record;
      record.fields = QStringList{"2.0", QStringLiteral("P%1").arg(i), "C", sources[i].left(20), "", "", "12-14-26", "2026"};
      records::writeCatalogueRecord(record, records::RecordForm::EntryScreen);
    }
  }
  return msSince(start);
}

void makeSources(const QString& musicHost, int count) {
  const auto mp3 = encodeMp3(tone(44100, 130.0, 330.0));  // 130 s at 128 kbit/s: 2.1 MB
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("%1/song%2").arg(musicHost).arg(i, 4, 10, QLatin1Char('0'));
    if (i % 2 == 0) {
      writeWav((name + ".wav").toStdString(), 12.0, 440.0);  // 12 s stereo 16-bit: 2.1 MB
    } else {
      std::ofstream out((name + ".mp3").toStdString(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    }
  }
}

void report(const char* what, const RunFigures& f, double plainMs) {
  std::printf("%s: %ld records in %.0f ms", what, f.records, f.ms);
  if (plainMs > 0) std::printf(" (%.2f x the plain copy)", f.ms / plainMs);
  std::printf("\n  longest timer gap %.0f ms (goal <= 250), longest mixer gap %.1f ms, device period %.1f ms "
              "(goal <= %.1f), %llu blocks mixed\n",
              f.timerGapMs, f.mixGapMs, f.periodMs, 2 * f.periodMs, f.mixes);
}

}  // namespace

int main(int argc, char** argv) {
  int files = 100;
  int rounds = 3;
  int realWaitFiles = 3;
  QString keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) files = std::atoi(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--real-waits" && i + 1 < argc) realWaitFiles = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else if (a == "--show" && i + 1 < argc) g_show = argv[++i];
    else if (a == "--steps") g_steps = true;
  }
  if (g_show.isEmpty()) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home(keep.isEmpty() ? QDir::tempPath() + "/importbench-XXXXXX" : keep + "/importbench-XXXXXX");
  setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
  platform::ui::Application app(argc, argv);
  fs::resetForTests();
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE"}) fs::MkDir(d);
  QDir().mkpath(QString::fromStdString(fs::driveFolder('D').string()) + "/MUSIC");
  fs::MkDir("D:\\ZDWAVE");
  YesDialogs boxes;
  platform::setDialogs(&boxes);
  auto timed = std::make_unique<TimedOutput>(audio::makeSdlOutput());
  TimedOutput* output = timed.get();
  audio::AudioEngine::instance().useOutput(std::move(timed));
  records::writeFastImportSettings({"c:", "D:\\MUSIC", "d:", "0", ""});

  // The song on air: a WAV on drive D that outlasts each run (ten minutes for the full size).
  writeWav(fs::resolve("D:\\ZDWAVE\\ONAIR.WAV").string(), std::min(600.0, 60.0 + 5.0 * files + 4.0 * realWaitFiles),
           220.0);
  const QString musicHost = QString::fromStdString(fs::resolve("D:\\MUSIC").string());

  auto start = Clock::now();
  makeSources(musicHost, files);
  const QStringList sources = fs::listFiles("D:\\MUSIC", "*.WAV;*.MP3");
  qint64 bytes = 0;
  for (const QString& s : sources) bytes += fs::FileLen("D:\\MUSIC\\" + s);
  std::printf("made %lld files, %.0f MB, in %.0f ms\n", static_cast<long long>(sources.size()), bytes / 1e6, msSince(start));

  if (!g_show.isEmpty()) showOneFileImport(sources.value(1));

  // (a) and (b) in turn; (b) with the waits at 0.
  cattools::setImportWaits(0, 0);
  double plainMs = 0;
  double floorMs = 0;
  RunFigures fast;
  for (int round = 1; round <= rounds; ++round) {
    settle(sources);
    const double a = plainCopy(sources);
    std::printf("(a) plain copy + scan: %.0f ms\n", a);
    clearImported();
    settle(sources);
    const double a2 = plainCopy(sources, true);
    std::printf("(a') plain copy + scan + synced record: %.0f ms\n", a2);
    clearImported();
    settle(sources);
    const RunFigures b = importAll(output, boxes, "D:\\ZDWAVE\\ONAIR.WAV", false);
    report("(b) fast importer", b, a);
    std::printf("  (%.2f x the copy with its record)\n", b.ms / a2);
    clearImported();
    if (round == 1 || a < plainMs) plainMs = a;
    if (round == 1 || a2 < floorMs) floorMs = a2;
    if (round == 1 || b.ms < fast.ms) fast.ms = b.ms;
    fast.records = b.records;
    fast.timerGapMs = std::max(fast.timerGapMs, b.timerGapMs);
    fast.mixGapMs = std::max(fast.mixGapMs, b.mixGapMs);
    fast.periodMs = b.periodMs;
    fast.mixes += b.mixes;
  }
  if (rounds > 1) {
    std::printf("best of %d: (a) %.0f ms, (a') %.0f ms, (b) %.0f ms: %.2f x (a) (goal <= 1.3), %.2f x (a'); "
                "longest timer gap %.0f ms, longest mixer gap %.1f ms over all rounds\n",
                rounds, plainMs, floorMs, fast.ms, fast.ms / plainMs, fast.ms / floorMs, fast.timerGapMs,
                fast.mixGapMs);
  }

  // The same with the real waits over a few files.
  if (realWaitFiles > 0) {
    QDir music(musicHost);
    const QStringList all = music.entryList(QDir::Files, QDir::Name);
    for (int i = realWaitFiles; i < all.size(); ++i) music.remove(all[i]);
    cattools::setImportWaits(1000, 2000);
    const RunFigures real = importAll(output, boxes, "D:\\ZDWAVE\\ONAIR.WAV", true);
    report("(c) real waits", real, 0);
  }
  audio::AudioEngine::instance().shutdown();
  ui::destroyAllWindows();
  return 0;
}
