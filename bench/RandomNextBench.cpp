// The random player's step from one item to the next on a station-sized catalogue: songs,
// liners, legal ids and a rotation of spots, audio in D:\ZDWAVE named as the recorders and
// importers name it (<id>.WAV, one in five <id>.MP3), hard links to a few 3-minute files:
// WAVs, and MP3s made by the lame encoder (CBR with its Info frame, VBR with its Xing
// frame, VBR without one, as files copied in by hand come). Each name is a file version
// of its own, so an MP3 item is not in the length cache the first time it plays.
// The real window (offscreen), the engine rendered by hand; internal breaks and liners on.
// Each event is timed from the monitor's decision (channel 1 closed, PlayNext called) to
// "Play" returning on the starting channel. Prints median, 95th percentile and maximum by
// kind and audio type, and the median day-log append. Then the same events again while an
// import writes into the on-air drive beside them: a thread copies a 2-second WAV into
// D:\ZDWAVE and writes its record into C:\ZDDATA as the fast importer does (staged copy,
// its data synced, rename without replacing, folder synced, record created), one file
// after another without pausing, as the fast importer's file work runs with its waits at 0.
// The import runs from before the first of these events to after the last, the events
// spaced 10 ms apart so that they span many files: both folders change all the while, and
// the day log's sync at each item start meets the import's. The number of files imported
// between the first event and the last is printed with the figures.
//
//   build-bench/bench/RandomNextBench [songs=20000] [events=1000] [seconds=180]
//   (the full check: RandomNextBench 70000 5000)
//
// Goal: median <= 5 ms; for MP3 items also the 95th percentile <= 10 ms; with the import
// writing, median <= 5 ms and 95th percentile <= 10 ms over all events, with files imported
// all through them.
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchAudio.h"
#include "StallStacks.h"
#include "MDIMainMenu/players/PlayerLog.h"
#include "records/PlayerFiles.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "records/Catalogue.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string quoted(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += "\"" + v + "\"\r\n";
  return s;
}

void report(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::printf("%-14s n %6zu  median %7.3f ms  p95 %7.3f ms  max %8.3f ms\n", what, ms.size(), ms[ms.size() / 2],
              ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int songs = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int events = argc > 2 ? std::atoi(argv[2]) : 1000;
  // The masters' length (the items' length in their records): 3 minutes by default.
  const int seconds = argc > 3 ? std::max(5, std::atoi(argv[3])) : 180;
  const std::string lengthText = std::to_string(seconds) + ".0";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  platform::fs::resetForTests();
  platform::audio::AudioEngine::instance().useManualRendering();
  for (const char* dir : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDTEMPLT", "C:\\ZDWAVE"}) platform::fs::MkDir(dir);
  std::filesystem::create_directories(platform::fs::dataRoot() / "drives" / "D" / "ZDWAVE");
  const std::string data = platform::fs::resolve("C:\\ZDDATA").string();
  const std::string wave = platform::fs::resolve("D:\\ZDWAVE").string();

  std::printf("writing %d songs, 2000 spots, 400 liners, 100 legal ids and their audio...\n", songs);
  const std::string master[3] = {wave + "/master1.bin", wave + "/master2.bin", wave + "/master3.bin"};
  for (int i = 0; i < 3; ++i)
    bench::writeStereoWav(master[i], 44100, seconds, [i](double t, float& l, float& r) {
      // A tone with some hiss, so that the encoder's VBR frames vary as music's do.
      l = r = 0.1f * float(std::sin(t * (200 + 50 * i))) + 0.02f * float(std::sin(t * 7919.0 * (t + i)));
    });
  const std::string mp3Master[3] = {wave + "/master1.mp3", wave + "/master2.mp3", wave + "/master3.mp3"};
  const char* lameMode[3][2] = {{"-b", "128"}, {"-V", "4"}, {"-V", "2"}};
  for (int i = 0; i < 3; ++i) {
    QStringList args{"--silent", lameMode[i][0], lameMode[i][1]};
    if (i == 2) args << "-t";  // no Xing frame: its length is only known from a scan
    args << QString::fromStdString(master[i]) << QString::fromStdString(mp3Master[i]);
    QProcess lame;
    lame.start(QStringLiteral("lame"), args);
    if (!lame.waitForFinished(-1) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0) {
      std::printf("the lame encoder is needed to make the MP3 files\n");
      return 1;
    }
  }
  auto audio = [&](const std::string& id, int i) {
    if (i % 5 == 0)
      ::link(mp3Master[i % 3].c_str(), (wave + "/" + id + ".MP3").c_str());
    else
      ::link(master[i % 3].c_str(), (wave + "/" + id + ".WAV").c_str());
  };
  for (int i = 1; i <= songs; ++i) {
    const std::string id = "M" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT",
              quoted({lengthText, id, "D", "Artist " + std::to_string(i % 997), "Title " + id, "A", "06-15-01", "1999"}));
    audio(id, i);
  }
  std::string rotation;
  for (int i = 1; i <= 2000; ++i) {
    const std::string id = "S" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({lengthText, id, "D", "Account", "Sale", "06-15-01", "12-31-29",
                                                std::string(1, char('A' + i % 20)), "J", "30"}));
    audio(id, i);
    if (i <= 999) rotation += "\"" + id + "\",\"Sale\"\r\n";
  }
  rotation += "\"\",\"\"\r\n";
  writeFile(platform::fs::resolve("C:\\ZDTEMPLT\\ROTATWIN.DTA").string(), rotation);
  for (int i = 1; i <= 500; ++i) {
    const std::string id = (i <= 100 ? "LL" : "L") + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({lengthText, id, "D", "Liner " + id, "J", "1", "06-15-01", ""}));
    audio(id, i);
  }
  writeFile(platform::fs::resolve("C:\\ZEDRA\\RANDDATA.DTA").string(), "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n1\r\n1\r\n\r\n");

  const auto written = std::chrono::steady_clock::now();
  auto& p = forms::get<RandomForm1>();
  platform::ui::runHandler([&] { p.show(); });
  if (!p.isLoaded()) {
    std::printf("the load refused the catalogue\n");
    return 1;
  }
  // The first figures are those of a station whose audio folder is at rest, as the
  // benchmark has always measured them: the catalogue was written just now, so wait two
  // seconds (a folder on a file system that tells of no changes is trusted only then).
  std::this_thread::sleep_until(written + std::chrono::milliseconds(2100));
  platform::ui::runHandler([&] { p.Start.click(); });

  // ZEDRA_STALL_STACKS=<ms>: where the thread is in an event that takes that long (above the
  // spacing of the events, which is no stall).
  const std::unique_ptr<bench::StallStacks> stacks = bench::StallStacks::fromEnvironment();
  // Events timed as the monitor makes them; `label` heads the figures.
  // `spacingMs` apart (0: back to back).
  const auto timeEvents = [&](const char* label, int spacingMs) {
    std::printf("%s\n", label);
    std::map<std::string, std::vector<double>> times;
    std::vector<double> all;
    for (int e = 0; e < events; ++e) {
      if (spacingMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(spacingMs));
      platform::audio::AudioEngine::instance().render(441);
      const double t0 = now();
      if (stacks) stacks->ticked();
      platform::ui::runHandler([&] {
        p.MMControl1.setCommand("close");
        p.PlayNext();
      });
      const double ms = (now() - t0) * 1000;
      if (stacks) stacks->ticked();
      const QString id = p.ChosenItem.RecordId;
      const std::string kind = id.startsWith("LL") ? "legal id" : id.startsWith('L') ? "liner" : id.startsWith('S') ? "spot" : "song";
      const std::string type = p.MMControl1.FileName().endsWith(".mp3") ? "mp3" : "wav";
      times[kind + " " + type].push_back(ms);
      all.push_back(ms);
    }
    for (const auto& [what, ms] : times) report(what.c_str(), ms);
    report("all", all);
  };
  timeEvents("catalogue folders at rest:", 0);

  // The import beside the player: each file staged (its data synced), renamed into the
  // on-air drive's audio folder without replacing, the folder synced, then its record
  // created; file after file until the events are over.
  const std::string importSource = home.path().toStdString() + "/import.wav";
  bench::writeStereoWav(importSource, 44100, 2, [](double t, float& l, float& r) {
    l = r = 0.1f * float(std::sin(t * 440.0));
  });
  std::atomic<bool> importing{true};
  std::atomic<int> imported{0};
  std::atomic<bool> importFailed{false};
  std::thread importer([&] {
    namespace fs = platform::fs;
    const QString source = QStringLiteral("C:\\IMPORT.WAV");
    std::filesystem::copy_file(importSource, fs::resolve(source), std::filesystem::copy_options::overwrite_existing);
    for (int n = 1; importing; ++n) {
      const QString id = QStringLiteral("MI%1").arg(n);
      const QString target = QStringLiteral("D:\\ZDWAVE\\") + id + QStringLiteral(".wav");
      const QString staged = QStringLiteral("D:\\ZDWAVE\\") + fs::scratchName(id + QStringLiteral(".wav"));
      try {
        fs::copyToStaging(source, staged);
        if (!fs::NameIfFree(staged, target)) continue;
        fs::syncFolderOf(target);
        records::CatalogueRecord record;
        record.fields = QStringList{"2.0", id, "D", "Imported " + id, "", "", "12-14-26", "2026"};
        records::createCatalogueRecord(record, records::RecordForm::EntryScreen);
        ++imported;
      } catch (const fs::FileError& e) {
        std::printf("import: %s\n", e.what());
        importFailed = true;
        return;
      }
    }
  });
  // The events begin once the import is under way.
  while (imported == 0 && !importFailed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int importedBefore = imported;
  const double importStart = now();
  timeEvents("with an import writing into D:\\ZDWAVE and C:\\ZDDATA all through the events (10 ms apart):", 10);
  const int importedDuring = imported - importedBefore;
  const double importSeconds = now() - importStart;
  importing = false;
  importer.join();
  std::printf("(%d files of 2 s imported during the events' %.1f s, %.1f a second)\n", importedDuring, importSeconds,
              importedDuring / importSeconds);

  std::vector<double> appends;
  for (int i = 0; i < 200; ++i) {
    const double t0 = now();
    const QDate today = QDate::currentDate();
    records::appendPlayLog(records::makePlayLogRecord(today, QTime(10, 0), "M1", "Artist", 'R'), today);
    appends.push_back((now() - t0) * 1000);
  }
  report("day-log append", appends);
  return 0;
}
