// Whether the windows that read the whole catalogue hold the window thread, the players'
// clock, while the random player is on air. A 100,000-record catalogue (70,000 songs of 8 s,
// 25,000 spots, 4,000 liners with type 2 liners, 1,000 legal IDs), the random player playing
// in real time (offscreen, SDL's dummy driver, overlap 2 s), then each window opened in turn
// and left to load: the recordings report's music and spots (the music also printed to PDF),
// the erase utility, the artist/title editor and the template editor on a 2,000-entry
// template, the one-file importer opening, and the fast importer opening and bringing 100
// files into the on-air drive's audio folder (C:\ZDWAVE, the waits at 0 so that its file work
// never pauses). For each it prints the longest window-thread stall (the gap between the ticks
// of a 10 ms probe timer), how long the window took to be ready, and the gaps between the items
// that ended meanwhile, each start against the latest end of the items before it (negative:
// they overlap). The overlap rules' own gaps: where the next item overlaps, it starts once
// the overlap plus one second is left, as the overlap timer or the monitor sees it on one of
// its one-second ticks (by the position, or by the whole seconds of the clock): between
// -3000 and -2000 ms with the bench's 2 s overlap, and later by as much as a tick is late;
// where it does not, the monitor finds the end within one tick (up to +210 ms). A held
// window thread adds its hold.
//
//   build-bench/bench/WindowStallBench [--songs N] [--overlap S] [--import-only MS] [--short]
//   (70,000 songs and an overlap of 2 s by default; --short: a hundredth of the catalogue, 700
//   songs unless --songs says otherwise, and 10 files imported; no waiting for items to end
//   after each step; a goal missed is printed but does not fail the run)
// --import-only: the player alone for MS ms, then only the importers (the one-file importer
// opened and closed, then the fast importer with its real waits); with QT_QPA_PLATFORM and SDL_AUDIODRIVER set (xvfb-run, SDL's disk driver) it runs
// in a real window and its audio can be measured from the driver's file.
//
// Goal: every stall <= 100 ms (<= 50 ms while an importer opens or the fast importer runs); no
// gap between items beyond the overlap rules' own.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchAudio.h"
#include "CrashCheck.h"
#include "RandomStarts.h"
#include "StallProbe.h"
#include "MDIMainMenu/cattools/ArtistTitle.h"
#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "MDIMainMenu/cattools/ImportWinAuto.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "MDIMainMenu/utilities/EraseUtility.h"
#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Dialogs.h"
#include "records/ImportFiles.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace fs = platform::fs;
using platform::audio::MediaPlayer;

namespace {

int g_overlapMs = 2000;
constexpr int kMonitorMs = 210;
constexpr int kSlackMs = 40;  // the dummy device's buffers and the timers' own lateness

// Answers every box with its first button (OK, Yes) and says which ones came.
class AnsweringDialogs : public platform::Dialogs {
 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override {
    if (title != "Ready to Print") std::fprintf(stderr, "box: %s / %s\n", qPrintable(title), qPrintable(text));
    return answersOf(style).first();
  }
  QString showInputBox(const QString&, const QString&, const QString&) override { return {}; }
};

QElapsedTimer wall;

// Host folders found once: a name looked up in a folder of 100,000 files per write would
// make the set-up quadratic.
std::string dataDir, waveDir;

void writeRecord(const std::string& id, const std::string& text) {
  std::ofstream out(dataDir + "/" + id + ".DAT", std::ios::binary | std::ios::trunc);
  out << text;
}

void linkAudio(const std::string& id, const bench::crash::Master& m) {
  ::link(m.path.toLocal8Bit().constData(), (waveDir + "/" + id + ".WAV").c_str());
}

void writeFile(const QString& win, const std::string& text) {
  std::ofstream out(bench::crash::host(win).toStdString(), std::ios::binary | std::ios::trunc);
  out << text;
}

std::string quoted(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += "\"" + v + "\"\r\n";
  return s;
}

// Runs the event loop until `done` holds (checked every 5 ms) or `limitMs` have passed.
bool runUntil(const std::function<bool()>& done, int limitMs) {
  QEventLoop loop;
  QTimer check;
  bool reached = done();
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) {
      reached = true;
      loop.quit();
    }
  });
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  check.start(5);
  if (!reached) loop.exec();
  return reached;
}

void runFor(int ms) {
  runUntil([] { return false; }, ms);
}

struct Start {
  qint64 atMs;
  qint64 lengthMs;
  QString id;
};

int pdfCount(const QString& folder) {
  return static_cast<int>(QDir(folder).entryList({"*.pdf"}, QDir::Files).size());
}

}  // namespace

int main(int argc, char** argv) {
  int songs = 70000;
  int importOnlyAfterMs = -1;
  bool brief = false;
  for (int i = 1; i < argc; ++i) brief = brief || QByteArray(argv[i]) == "--short";
  if (brief) songs = 700;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--songs") songs = std::max(10, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--overlap") g_overlapMs = std::max(0, QByteArray(argv[i + 1]).toInt()) * 1000;
    if (QByteArray(argv[i]) == "--import-only") importOnlyAfterMs = std::max(0, QByteArray(argv[i + 1]).toInt());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QTemporaryDir home;
  const QString pdfFolder = home.path() + "/pdf";
  qputenv("ZEDRA_PRINT_TO_PDF", pdfFolder.toLocal8Bit());
  QApplication app(argc, argv);
  bench::crash::layOutDataRoot(home.path());
  AnsweringDialogs boxes;
  platform::setDialogs(&boxes);

  // --short: a hundredth of the catalogue and a tenth of the import.
  const int spots = brief ? 250 : 25000;
  const int liners = brief ? 40 : 4000;
  const int legalIds = brief ? 10 : 1000;
  const int importFiles = brief ? 10 : 100;
  std::printf("writing %d songs, %d spots, %d liners and legal IDs, and their audio...\n", songs, spots,
              liners + legalIds);
  const auto tone = [](const QString& path, double seconds) {
    return bench::writeStereoWav(path.toStdString(), 22050, seconds, [](double t, float& l, float& r) {
      l = r = static_cast<float>(0.1 * std::sin(2 * M_PI * 330.0 * t));
    });
  };
  bench::crash::Master song{8, false, {}}, shortItem{4, false, {}};
  if (!bench::crash::writeMaster(song, 1, tone) || !bench::crash::writeMaster(shortItem, 2, tone)) return 2;
  dataDir = bench::crash::host("C:\\ZDDATA").toStdString();
  waveDir = bench::crash::host("C:\\ZDWAVE").toStdString();
  for (int i = 1; i <= songs; ++i) {
    const std::string id = "M" + std::to_string(i);
    writeRecord(id, quoted({"8.0", id, "C", "Artist " + std::to_string(i % 997), "Title " + id, "A", "06-15-01", "1999"}));
    linkAudio(id, song);
  }
  std::string rotation;
  for (int i = 1; i <= spots; ++i) {
    const std::string id = "S" + std::to_string(i);
    writeRecord(id, quoted({"4.0", id, "C", "Account " + std::to_string(i % 300), "Sale", "06-15-01", "12-31-39",
                            std::string(1, char('A' + i % 20)), "J", "4"}));
    if (i <= 1999) {
      linkAudio(id, shortItem);
      rotation += "\"" + id + "\",\"Sale\"\r\n";
    }
  }
  writeFile("C:\\ZDTEMPLT\\ROTATWIN.DTA", rotation + "\"\",\"\"\r\n");
  for (int i = 1; i <= liners + legalIds; ++i) {
    const std::string id =
        i > liners ? "LL" + std::to_string(i - liners) : (i % 8 == 0 ? "LM" : "L") + std::to_string(i);
    writeRecord(id, quoted({"4.0", id, "C", "Liner " + id, "J", "1", "06-15-01", ""}));
    linkAudio(id, shortItem);
  }
  writeFile("C:\\ZEDRA\\RANDDATA.DTA", "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n0\r\n0\r\n\r\n");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(g_overlapMs / 1000));
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "0");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  QList<records::TemplateRecord> entries;
  for (int i = 0; i < records::MaxTemplateEntries; ++i)
    entries.append({QString("M%1").arg(1 + (i * 47) % songs), ""});
  records::writeTemplate("BENCH.TPP", entries);
  records::writePikName("BENCH.TPP");
  records::writePickMode(records::PickTemplateMode);

  wall.start();
  auto& player = forms::get<RandomForm1>();
  std::vector<Start> starts;
  bench::watchRandomStarts(player, [&](int, const MediaPlayer& channel) {
    starts.push_back({wall.elapsed(), channel.Length(), player.ChosenItem.RecordId});
  });
  platform::ui::runHandler([&] { player.show(); });
  if (!player.isLoaded()) {
    std::printf("the random player refused the catalogue\n");
    return 1;
  }
  platform::ui::runHandler([&] { player.Start.click(); });
  runFor(3000);  // on air
  if (starts.empty()) {
    std::printf("the random player started nothing\n");
    return 1;
  }

  bench::StallProbe probe;
  bool allMet = true;
  const auto measure = [&](const char* what, const std::function<void()>& open, const std::function<bool()>& ready,
                           const std::function<void()>& close, double stallGoalMs = 100) {
    runFor(brief ? 100 : 500);
    const size_t firstStart = starts.size();
    probe.reset();
    const qint64 t0 = wall.elapsed();
    platform::ui::runHandler(open);
    const bool done = runUntil(ready, 120000);
    const qint64 readyMs = wall.elapsed() - t0;
    // What the load left behind (paints, a last batch), and at least one item's end (not in a
    // short run, which only shows that each step runs).
    if (!brief) runUntil([&] { return starts.size() > firstStart + 1; }, 12000);
    runFor(brief ? 100 : 300);
    const double stall = probe.longestMs();
    // The items that ended meanwhile: each start measured against the latest end of the
    // items started before it (negative: they still overlap; positive: silence).
    int ended = 0;
    qint64 worst = -1000000;
    for (size_t i = std::max<size_t>(firstStart, 1); i < starts.size(); ++i) {
      qint64 coveredTo = 0;
      for (size_t j = 0; j < i; ++j) coveredTo = std::max(coveredTo, starts[j].atMs + starts[j].lengthMs);
      worst = std::max(worst, starts[i].atMs - coveredTo);
      ++ended;
    }
    const bool gapOk = ended == 0 || worst <= kMonitorMs + kSlackMs;
    const bool met = done && stall <= stallGoalMs && gapOk;
    allMet = allMet && met;
    if (ended)
      std::printf("%-44s longest stall %4.0f ms  ready in %6lld ms  %2d items ended, largest gap %+5lld ms%s\n", what,
                  stall, static_cast<long long>(readyMs), ended, static_cast<long long>(worst),
                  met ? "" : "  GOAL MISSED");
    else
      std::printf("%-44s longest stall %4.0f ms  ready in %6lld ms  no item ended%s\n", what, stall,
                  static_cast<long long>(readyMs), met ? "" : "  GOAL MISSED");
    if (!done) std::printf("  (not ready after 120 s)\n");
    std::fflush(stdout);
    platform::ui::runHandler(close);
    runFor(300);
  };
  const auto idle = [] { return platform::ui::jobsRunning() == 0; };

  std::printf("overlap %d s: the rules' own gaps are %d to %d ms and a late tick (overlapping) or up to %+d ms (one "
              "monitor tick)\n",
              g_overlapMs / 1000, -g_overlapMs - 1000, -g_overlapMs, kMonitorMs);
  measure("(no window: the player alone)", [] {}, [] { return true; }, [] {});

  if (importOnlyAfterMs >= 0) {
    measure("(the player alone, longer)", [&] { runFor(importOnlyAfterMs); }, [] { return true; }, [] {});
  } else {
    auto& report = forms::get<PrintRecordingsMDI>();
    measure(
        "recordings report: Music",
        [&] {
          report.show();
          report.Command8.click();
        },
        [&] { return idle() && report.Text5.Text() == "Music Loaded"; }, [] {});
    const int pdfsBefore = pdfCount(pdfFolder);
    measure(
        "recordings report: Print All to PDF (music)", [&] { report.Command3.click(); },
        [&] { return idle() && pdfCount(pdfFolder) > pdfsBefore; }, [] {});
    measure("recordings report: R&estart", [&] { report.Command21.click(); }, [] { return true; }, [] {});
    measure(
        "recordings report: Spots", [&] { report.Command7.click(); },
        [&] { return idle() && report.Text5.Text() == "Spots Loaded"; }, [&] { report.Command2.click(); });

    auto& erase = forms::get<EraseUtility>();
    measure(
        "erase utility", [&] { erase.show(); }, [&] { return erase.ListsLoaded == 1 && idle(); },
        [&] { erase.Command9.click(); });

    auto& artist = forms::get<ArtistTitle>();
    measure(
        "artist/title editor", [&] { artist.load(); }, [&] { return artist.isLoaded() && idle(); },
        [&] { artist.unload(); });

    auto& editor = forms::get<BuildTemplate1>();
    measure(
        "template editor (2,000 entries)", [&] { editor.showFree(); }, [&] { return editor.isLoaded() && idle(); },
        [&] { editor.Command9_Click(); });
  }

  // The fast importer: 100 files of 2 s from C:\MUSIC into C:\ZDWAVE, no asking, alphabetic
  // ids ("Mimp1" on: the numeric series M1 to M9999 is taken by the catalogue's songs).
  fs::MkDir("C:\\MUSIC");
  for (int i = 0; i < importFiles; ++i)
    tone(bench::crash::host("C:\\MUSIC") + QString("/import%1.wav").arg(i, 3, 10, QChar('0')), 2.0);
  records::writeFastImportSettings({"c:", "C:\\MUSIC", "c:", "0", "1"});
  // Alone with the player the importer keeps its real waits (three seconds a file), as on a
  // station; beside the other windows it runs without them, its file work never pausing.
  if (importOnlyAfterMs < 0) cattools::setImportWaits(0, 0);
  // The one-file importer, opened from the menu: its record list is the catalogue, its source
  // lists the current folder, on air the audio folder of the item playing.
  auto& oneFile = forms::get<ImportWin>();
  measure(
      "one-file importer: opening", [&] { oneFile.show(); },
      [&] { return oneFile.isVisible() && !oneFile.File1.Listing() && idle(); }, [&] { oneFile.unload(); }, 50);
  auto& importer = forms::get<ImportWinAuto>();
  std::printf("(the importer opens %lld ms after the player's start)\n", static_cast<long long>(wall.elapsed()));
  std::fflush(stdout);
  // Ready once its lists are there: the catalogue's records come beside the window thread.
  measure(
      "fast importer: opening", [&] { importer.showFree(); },
      [&] { return importer.isVisible() && !importer.File1.Listing() && idle(); }, [] {}, 50);
  // The operator browsing into the on-air audio folder, also just after it changed (another
  // window's import or recording): its names are then read afresh.
  const auto sourceListed = [&] { return !importer.Dir1.Listing() && !importer.File2.Listing() && idle(); };
  measure(
      "fast importer: source folder C:\\ZDWAVE", [&] { importer.Dir1.setPath("C:\\ZDWAVE"); }, sourceListed, [] {},
      50);
  measure(
      "fast importer: source folder C:\\MUSIC", [&] { importer.Dir1.setPath("C:\\MUSIC"); }, sourceListed, [] {}, 50);
  measure(
      "fast importer: C:\\ZDWAVE just changed",
      [&] {
        const std::string changed = waveDir + "/changed.tmp";
        std::ofstream(changed).close();
        ::unlink(changed.c_str());
        importer.Dir1.setPath("C:\\ZDWAVE");
      },
      sourceListed, [] {}, 50);
  measure(
      "fast importer: source folder C:\\MUSIC", [&] { importer.Dir1.setPath("C:\\MUSIC"); }, sourceListed, [] {}, 50);
  const std::string importLabel = "fast importer: " + std::to_string(importFiles) + " files into C:\\ZDWAVE";
  measure(
      importLabel.c_str(),
      [&] {
        std::printf("(the import starts %lld ms after the first item's start)\n",
                    static_cast<long long>(wall.elapsed() - starts.front().atMs));
        importer.File2.setListIndex(0);
        for (int i = 0; i < importer.File2.ListCount(); ++i) importer.File2.setSelected(i, true);
        importer.Command1_Click();
      },
      [&] { return idle(); }, [&] { importer.unload(); }, 50);
  std::printf("  %lld records imported\n", static_cast<long long>(fs::listFiles("C:\\ZDDATA", "Mimp*.DAT").size()));

  platform::ui::runHandler([&] { player.Command2.click(); });
  std::printf("underruns %lld\n", static_cast<long long>(platform::audio::AudioEngine::instance().underruns()));
  std::printf(allMet ? "every goal met\n" : "a goal was missed\n");
  // A short run (CI, under the sanitizers) only shows that every step runs to its end.
  if (brief) return 0;
  platform::setDialogs(nullptr);
  return allMet ? 0 : 1;
}
