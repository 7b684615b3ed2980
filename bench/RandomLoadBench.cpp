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
//   build-bench/bench/RandomLoadBench --root DIR --loads N
//                                                 (the load alone, N times: for a profiler)
//
// Goals: the first load <= 1.5 x raw read; peak RSS <= 150 MB with the catalogue loaded.
//
// It also gives the processor time of each (also split into user and system time) and, where the machine has the counter, the
// instructions (kernel ones too where the system lets a process count them): the least of
// the runs, figures that other work on a shared machine disturbs less than the times.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MDIMainMenu/random/RandomForm1.h"
#include "PlainRead.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Dialogs.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of this thread, user and system.
double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User and system time of this thread: a change in the program's own work shows in the
// first, one in its calls into the system in the second.
struct UserSystem {
  double user = 0, system = 0;
};
UserSystem userSystemNow() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return {double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6,
          double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6};
}

// Instructions retired by this thread between start() and stop(); unavailable where the
// system allows no counting (then it reports -1).
class InstructionCounter {
 public:
  InstructionCounter() {
    for (const bool withKernel : {true, false}) {
      perf_event_attr attr{};
      attr.type = PERF_TYPE_HARDWARE;
      attr.size = sizeof attr;
      attr.config = PERF_COUNT_HW_INSTRUCTIONS;
      attr.disabled = 1;
      attr.exclude_kernel = withKernel ? 0 : 1;
      attr.exclude_hv = 1;
      fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
      if (fd_ >= 0) {
        kernel_ = withKernel;
        break;
      }
    }
  }
  ~InstructionCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  void start() {
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  long long stop() {
    if (fd_ < 0) return -1;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    long long n = -1;
    if (::read(fd_, &n, sizeof n) != sizeof n) return -1;
    return n;
  }
  bool countsKernel() const { return kernel_; }

 private:
  int fd_ = -1;
  bool kernel_ = false;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string quoted(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += "\"" + v + "\"\r\n";
  return s;
}

// The catalogue in the entry screens' and the recorders' forms; returns the files the
// load reads, with the folder.
std::vector<std::string> writeCatalogue(const std::string& data, const std::string& templates) {
  std::vector<std::string> read;
  for (int i = 1; i <= 70000; ++i) {
    const std::string id = "M" + std::to_string(i);
    std::string text = quoted({"187.4", id, "C", "Artist " + std::to_string(i % 997), "Title " + id, "A",
                               "06-15-01", "1999"});
    if (i % 3 == 0) text += "\r\n\r\n";  // the recorder's two empty lines
    writeFile(data + "/" + id + ".DAT", text);
    read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= 25000; ++i) {
    const std::string id = "S" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({"30.0", id, "D", "Account " + std::to_string(i % 300), "Sale",
                                                "06-15-01", "12-31-29", std::string(1, char('A' + i % 20)), "J",
                                                "30"}));
    if (i <= 1999) read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= 4000; ++i) {
    const std::string id = (i % 8 == 0 ? "LM" : "L") + std::to_string(i);
    std::string text = quoted({"12.0", id, "C", "Liner " + id, "J", "1", "06-15-01", ""});
    if (i % 2 == 0) text += "\r\n\r\n#NULL#\r\n";
    writeFile(data + "/" + id + ".DAT", text);
    read.push_back(data + "/" + id + ".DAT");
  }
  for (int i = 1; i <= 1000; ++i) {
    const std::string id = "LL" + std::to_string(i);
    writeFile(data + "/" + id + ".DAT", quoted({"8.0", id, "C", "Station ID", "J", "1", "06-15-01", ""}));
    read.push_back(data + "/" + id + ".DAT");
  }
  std::string rotation;
  for (int i = 1; i <= 1999; ++i) rotation += "\"S" + std::to_string(i) + "\",\"Sale\"\r\n";
  rotation += "\"\",\"\"\r\n";
  writeFile(templates + "/ROTATWIN.DTA", rotation);
  read.push_back(templates + "/ROTATWIN.DTA");
  return read;
}

// The files writeCatalogue returns, for a catalogue written by an earlier run.
std::vector<std::string> catalogueFiles(const std::string& data, const std::string& templates) {
  std::vector<std::string> read;
  for (int i = 1; i <= 70000; ++i) read.push_back(data + "/M" + std::to_string(i) + ".DAT");
  for (int i = 1; i <= 1999; ++i) read.push_back(data + "/S" + std::to_string(i) + ".DAT");
  for (int i = 1; i <= 4000; ++i) read.push_back(data + "/" + (i % 8 == 0 ? "LM" : "L") + std::to_string(i) + ".DAT");
  for (int i = 1; i <= 1000; ++i) read.push_back(data + "/LL" + std::to_string(i) + ".DAT");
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
  const double c0 = cpuNow(), t0 = now();
  const UserSystem u0 = userSystemNow();
  double least = 1e9;
  for (int run = 0; run < times; ++run) {
    const double c = cpuNow();
    player.load();
    least = std::min(least, cpuNow() - c);
    if (!player.isLoaded()) {
      std::printf("the load refused the catalogue\n");
      return 1;
    }
    player.unload();
    platform::ui::processPendingUnloads();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const UserSystem u1 = userSystemNow();
  std::printf("%d loads: %.3f s, processor time %.3f s (user %.3f s, system %.3f s); least of one load %.3f s\n",
              times, now() - t0, cpuNow() - c0, u1.user - u0.user, u1.system - u0.system, least);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QString keptRoot;
  int loads = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--root") == 0) keptRoot = QString::fromLocal8Bit(argv[i + 1]);
    else if (std::strcmp(argv[i], "--loads") == 0) loads = std::atoi(argv[i + 1]);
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
    std::printf("writing 100,000 records...\n");
    files = writeCatalogue(data, templates);
    // Internal random breaks, so the rotation file and its spots are read.
    writeFile(platform::fs::resolve("C:\\ZEDRA\\RANDDATA.DTA").string(), "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n0\r\n0\r\n\r\n");
  }
  if (loads > 0) return loadOnly(loads);

  rawRead(data, files);  // warm the cache
  double raw = 1e9, load = 1e9;
  InstructionCounter counter;
  long long rawInstructions = -1, loadInstructions = -1;
  const auto fewest = [](long long& best, long long n) {
    if (n >= 0 && (best < 0 || n < best)) best = n;
  };
  double rawCpu = 1e9, loadCpu = 1e9;
  UserSystem rawSplit{1e9, 1e9}, loadSplit{1e9, 1e9};
  const auto least = [](UserSystem& best, UserSystem from) {
    const UserSystem to = userSystemNow();
    best.user = std::min(best.user, to.user - from.user);
    best.system = std::min(best.system, to.system - from.system);
  };
  for (int run = 0; run < 3; ++run) {
    const double c0 = cpuNow();
    const UserSystem u0 = userSystemNow();
    counter.start();
    raw = std::min(raw, rawRead(data, files));
    least(rawSplit, u0);
    fewest(rawInstructions, counter.stop());
    rawCpu = std::min(rawCpu, cpuNow() - c0);
  }

  auto& player = forms::get<RandomForm1>();
  std::vector<double> loadTimes;  // the first is what an operator waits for
  for (int run = 0; run < 3; ++run) {
    const double t0 = now(), c0 = cpuNow();
    const UserSystem u0 = userSystemNow();
    counter.start();
    player.load();
    least(loadSplit, u0);
    fewest(loadInstructions, counter.stop());
    loadCpu = std::min(loadCpu, cpuNow() - c0);
    loadTimes.push_back(now() - t0);
    load = std::min(load, loadTimes.back());
    if (!player.isLoaded()) {
      std::printf("the load refused the catalogue\n");
      return 1;
    }
    if (run < 2) {
      player.unload();
      platform::ui::processPendingUnloads();
      // What the program's event loop does next: the unloaded window's widgets go.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  const auto& p = player.Pools;
  std::printf("pools: music %d, liners %d, legal ids %d, rotation %d; random-material lines %d\n", p.MusicPoolCount,
              p.LinerPoolCount, p.LegalIdPoolCount, p.RotationPoolCount, player.List3.ListCount());
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("raw read %.3f s; first load %.3f s, ratio %.2f (goal <= 1.5); best load %.3f s, ratio %.2f\n", raw,
              loadTimes.front(), loadTimes.front() / raw, load, load / raw);
  std::printf("loads: %.3f s, %.3f s, %.3f s\n", loadTimes[0], loadTimes[1], loadTimes[2]);
  std::printf("processor time: raw read %.3f s, load %.3f s, ratio %.2f\n", rawCpu, loadCpu, loadCpu / rawCpu);
  std::printf("  user: raw read %.3f s, load %.3f s; system: raw read %.3f s, load %.3f s\n", rawSplit.user,
              loadSplit.user, rawSplit.system, loadSplit.system);
  if (rawInstructions > 0 && loadInstructions > 0)
    std::printf("instructions (%s): raw read %.1f M, load %.1f M, ratio %.2f\n",
                counter.countsKernel() ? "user and kernel" : "user only", rawInstructions / 1e6,
                loadInstructions / 1e6, double(loadInstructions) / double(rawInstructions));
  std::printf("peak RSS %.1f MB (goal <= 150)\n", ru.ru_maxrss / 1024.0);
  return 0;
}
