// The random player's load on a station-sized catalogue: 100,000 records (70,000 songs,
// 25,000 spots, 4,000 liners with some type 2 liners, 1,000 legal ids; entry-screen and
// recorder forms) and a rotation file of 1,999 spots, with internal breaks set. Times a
// raw read of the files the load reads (one listing, then open, read and close each) and
// the real load of the window (offscreen), three times each, warm cache; prints the best
// raw read beside the first load (what an operator waits for: the program's first listing
// of the folder, its first allocations and the list's set-up) and the best load, their
// ratios, the pool counts and the peak resident memory.
//
//   build-bench/bench/RandomLoadBench
//   build-bench/bench/RandomLoadBench --root DIR   (keeps the catalogue in DIR/zedra and
//                                                 reuses it on the next run: no rewrite)
//   build-bench/bench/RandomLoadBench --records N  (a catalogue of N records in the same shares;
//                                                 give the same N when a kept one is reused)
//   build-bench/bench/RandomLoadBench --root DIR --loads N
//                                                 (the load alone, N times: for a profiler)
//
// Goals: the first load <= 1.5 x raw read; peak RSS <= 150 MB with the catalogue loaded.
//
// It also gives the processor time of each (also split into user and system time) and, where
// the machine has the counter, the instructions (kernel ones too where the system lets a
// process count them): the least of the runs, figures that other work on a shared machine
// disturbs less than the times. Both are the whole process's, every thread's (the load reads
// the catalogue on read-ahead threads beside the window thread), with the number of threads
// that took part. Then the raw read and a load once more with the whole process pinned to two
// cores, as on a small station PC.
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MDIMainMenu/random/RandomForm1.h"
#include "PlainRead.h"
#include "ProcessCost.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Dialogs.h"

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

// The catalogue's size: 100,000 records, or --records N in the same shares.
int g_records = 100000;
int scaled(int count) { return std::max(1, static_cast<int>(static_cast<long long>(count) * g_records / 100000)); }
int rotationSpots() { return std::min(1999, scaled(25000)); }

// The catalogue in the entry screens' and the recorders' forms; returns the files the
// load reads, with the folder.
std::vector<std::string> writeCatalogue(const std::string& data, const std::string& templates) {
  std::vector<std::string> read;
  for (int i = 1; i <= scaled(70000); ++i) {
    const std::string id = "M" + std::to_string(i);
    std::string text = quoted({"187.4", id, "C", "Artist " + std::to_string(i % 997), "Title " + id, "A",
                               "06-15-01", "1999"});
    if (i % 3 == 0) text += "\r\n\r\n";  // the recorder's two empty lines
    writeFile(data + "/" + id + ".DAT", text);
    read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= scaled(25000); ++i) {
    const std::string id = "S" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({"30.0", id, "D", "Account " + std::to_string(i % 300), "Sale",
                                                "06-15-01", "12-31-29", std::string(1, char('A' + i % 20)), "J",
                                                "30"}));
    if (i <= rotationSpots()) read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= scaled(4000); ++i) {
    const std::string id = (i % 8 == 0 ? "LM" : "L") + std::to_string(i);
    std::string text = quoted({"12.0", id, "C", "Liner " + id, "J", "1", "06-15-01", ""});
    if (i % 2 == 0) text += "\r\n\r\n#NULL#\r\n";
    writeFile(data + "/" + id + ".DAT", text);
    read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= scaled(1000); ++i) {
    const std::string id = "LL" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({"8.0", id, "C", "Station ID", "J", "1", "06-15-01", ""}));
    read.push_back(data + "/" + id + ".DAT");
  }
  std::string rotation;
  for (int i = 1; i <= rotationSpots(); ++i) rotation += "\"S" + std::to_string(i) + "\",\"Sale\"\r\n";
  rotation += "\"\",\"\"\r\n";
  writeFile(templates + "/ROTATWIN.DTA", rotation);
  read.push_back(templates + "/ROTATWIN.DTA");
  return read;
}

// The files writeCatalogue returns, for a catalogue written by an earlier run.
std::vector<std::string> catalogueFiles(const std::string& data, const std::string& templates) {
  std::vector<std::string> read;
  for (int i = 1; i <= scaled(70000); ++i) read.push_back(data + "/M" + std::to_string(i) + ".DAT");
  for (int i = 1; i <= rotationSpots(); ++i) read.push_back(data + "/S" + std::to_string(i) + ".DAT");
  for (int i = 1; i <= scaled(4000); ++i)
    read.push_back(data + "/" + (i % 8 == 0 ? "LM" : "L") + std::to_string(i) + ".DAT");
  for (int i = 1; i <= scaled(1000); ++i) read.push_back(data + "/LL" + std::to_string(i) + ".DAT");
  read.push_back(templates + "/ROTATWIN.DTA");
  return read;
}

// The plain baseline (bench/PlainRead.h), in seconds.
double rawRead(const std::string& data, const std::vector<std::string>& files) {
  return bench::plainRead(data, files);
}

// The load alone, `times` times over (a profiler sees nothing else but the program's start);
// prints the total and the least processor time of one load.
int loadOnly(int times) {
  auto& player = forms::get<RandomForm1>();
  const double c0 = bench::processCpu(), t0 = now();
  const bench::UserSystem u0 = bench::processUserSystem();
  double least = 1e9;
  for (int run = 0; run < times; ++run) {
    const double c = bench::processCpu();
    player.load();
    least = std::min(least, bench::processCpu() - c);
    if (!player.isLoaded()) {
      std::printf("the load refused the catalogue\n");
      return 1;
    }
    player.unload();
    platform::ui::processPendingUnloads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const bench::UserSystem u1 = bench::processUserSystem();
  std::printf("%d loads: %.3f s, processor time %.3f s (user %.3f s, system %.3f s); least of one load %.3f s\n",
              times, now() - t0, bench::processCpu() - c0, u1.user - u0.user, u1.system - u0.system, least);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::InstructionCounter counter;  // before any thread starts
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QString keptRoot;
  int loads = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--root") == 0) keptRoot = QString::fromLocal8Bit(argv[i + 1]);
    else if (std::strcmp(argv[i], "--loads") == 0) loads = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--records") == 0) g_records = std::max(100, std::atoi(argv[i + 1]));
  }
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (keptRoot.isEmpty() ? home.path() : keptRoot).toLocal8Bit());
  QApplication app(argc, argv);
  platform::fs::resetForTests();
  // A kept catalogue is written once; its marker file is written last.
  const bool written = platform::fs::fileExists("C:\\ZEDRA\\RANDDATA.DTA");
  for (const char* dir : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDTEMPLT"})
    if (!platform::fs::dirExists(dir)) platform::fs::MkDir(dir);
  const std::string data = platform::fs::resolve("C:\\ZDDATA").string();
  const std::string templates = platform::fs::resolve("C:\\ZDTEMPLT").string();

  std::vector<std::string> files;
  if (written) {
    std::printf("reusing the catalogue in %s\n", qPrintable(keptRoot));
    files = catalogueFiles(data, templates);
  } else {
    std::printf("writing %d records...\n", g_records);
    files = writeCatalogue(data, templates);
    // Internal random breaks, so the rotation file and its spots are read.
    writeFile(platform::fs::resolve("C:\\ZEDRA\\RANDDATA.DTA").string(), "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n0\r\n0\r\n\r\n");
  }
  if (loads > 0) return loadOnly(loads);

  rawRead(data, files);  // warm the cache
  double raw = 1e9, load = 1e9;
  long long rawInstructions = -1, loadInstructions = -1;
  const auto fewest = [](long long& best, long long n) {
    if (n >= 0 && (best < 0 || n < best)) best = n;
  };
  double rawCpu = 1e9, loadCpu = 1e9;
  bench::UserSystem rawSplit{1e9, 1e9}, loadSplit{1e9, 1e9};
  const auto least = [](bench::UserSystem& best, bench::UserSystem from) {
    const bench::UserSystem to = bench::processUserSystem();
    best.user = std::min(best.user, to.user - from.user);
    best.system = std::min(best.system, to.system - from.system);
  };
  int rawThreads = 0, loadThreads = 0;
  for (int run = 0; run < 3; ++run) {
    const bench::ThreadUse used;
    const double c0 = bench::processCpu();
    const bench::UserSystem u0 = bench::processUserSystem();
    counter.start();
    raw = std::min(raw, rawRead(data, files));
    fewest(rawInstructions, counter.stop());
    least(rawSplit, u0);
    rawCpu = std::min(rawCpu, bench::processCpu() - c0);
    rawThreads = std::max(rawThreads, used.used());
  }

  auto& player = forms::get<RandomForm1>();
  const auto unload = [&] {
    player.unload();
    platform::ui::processPendingUnloads();
    // What the program's event loop does next: the unloaded window's widgets go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  std::vector<double> loadTimes;  // the first is what an operator waits for
  for (int run = 0; run < 3; ++run) {
    const bench::ThreadUse used;
    const double t0 = now(), c0 = bench::processCpu();
    const bench::UserSystem u0 = bench::processUserSystem();
    counter.start();
    player.load();
    fewest(loadInstructions, counter.stop());
    least(loadSplit, u0);
    loadCpu = std::min(loadCpu, bench::processCpu() - c0);
    loadTimes.push_back(now() - t0);
    load = std::min(load, loadTimes.back());
    loadThreads = std::max(loadThreads, used.used());
    if (!player.isLoaded()) {
      std::printf("the load refused the catalogue\n");
      return 1;
    }
    if (run < 2) unload();
  }
  const auto& p = player.Pools;
  std::printf("pools: music %d, liners %d, legal ids %d, rotation %d; random-material lines %d\n", p.MusicPoolCount,
              p.LinerPoolCount, p.LegalIdPoolCount, p.RotationPoolCount, player.List3.ListCount());
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const double peakRss = ru.ru_maxrss / 1024.0;

  // The same pinned to two cores: the raw read, then a load (the loaded window goes first).
  unload();
  double pinnedRaw = 0, pinnedLoad = 0, pinnedRawCpu = 0, pinnedLoadCpu = 0;
  int pinnedCores = 0, pinnedThreads = 0;
  {
    const bench::PinnedCores pinned(2);
    pinnedCores = pinned.cores();
    double c0 = bench::processCpu();
    pinnedRaw = rawRead(data, files);
    pinnedRawCpu = bench::processCpu() - c0;
    const bench::ThreadUse used;
    const double t0 = now();
    c0 = bench::processCpu();
    player.load();
    pinnedLoad = now() - t0;
    pinnedLoadCpu = bench::processCpu() - c0;
    pinnedThreads = used.used();
    if (!player.isLoaded()) {
      std::printf("the load refused the catalogue\n");
      return 1;
    }
  }

  std::printf("raw read %.3f s; first load %.3f s, ratio %.2f (goal <= 1.5); best load %.3f s, ratio %.2f\n", raw,
              loadTimes.front(), loadTimes.front() / raw, load, load / raw);
  std::printf("loads: %.3f s, %.3f s, %.3f s\n", loadTimes[0], loadTimes[1], loadTimes[2]);
  std::printf("processor time, every thread: raw read %.3f s (%d thread%s), load %.3f s (%d threads), ratio %.2f\n",
              rawCpu, rawThreads, rawThreads == 1 ? "" : "s", loadCpu, loadThreads, loadCpu / rawCpu);
  std::printf("  user: raw read %.3f s, load %.3f s; system: raw read %.3f s, load %.3f s\n", rawSplit.user,
              loadSplit.user, rawSplit.system, loadSplit.system);
  if (rawInstructions > 0 && loadInstructions > 0)
    std::printf("instructions, every thread (%s): raw read %.1f M, load %.1f M, ratio %.2f\n", counter.scope(),
                rawInstructions / 1e6, loadInstructions / 1e6, double(loadInstructions) / double(rawInstructions));
  std::printf("pinned to %d cores: raw read %.3f s, load %.3f s (%d threads), ratio %.2f; processor time %.3f s "
              "and %.3f s, ratio %.2f\n",
              pinnedCores, pinnedRaw, pinnedLoad, pinnedThreads, pinnedLoad / pinnedRaw, pinnedRawCpu, pinnedLoadCpu,
              pinnedLoadCpu / pinnedRawCpu);
  std::printf("peak RSS %.1f MB (goal <= 150)\n", peakRss);
  return 0;
}
