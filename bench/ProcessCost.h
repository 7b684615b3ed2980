#pragma once
// What a piece of work costs the whole process: every thread's processor time (the
// program's helper threads do much of its work: read-ahead, decoding, measuring), the
// instructions of every thread where the machine has the counter, the threads that
// took part, and a run pinned to a few cores as on a small station PC.
#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <spawn.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

extern "C" char** environ;

namespace bench {

// Processor time of every thread of the process so far, user and system.
inline double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User and system time of the whole process: a change in the program's own work shows in
// the first, one in its calls into the system in the second.
struct UserSystem {
  double user = 0, system = 0;
};
inline UserSystem processUserSystem(int who = RUSAGE_SELF) {
  rusage ru{};
  getrusage(who, &ru);
  return {double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6,
          double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6};
}

// What a command run on its own took: the wall clock from its start to its end, and its
// processor time (every thread of it, user and system). ok is false when it could not
// run or failed.
struct ChildCost {
  bool ok = false;
  double wall = 0, cpu = 0;
};

// Runs `args` (looked up on PATH) with its output thrown away and `env` (NAME=value) added
// to this process's environment, and waits for it.
inline ChildCost runAlone(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = env;
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ChildCost cost;
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return cost;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return cost;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cost.cpu = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6 + double(ru.ru_stime.tv_sec) +
             double(ru.ru_stime.tv_usec) / 1e6;
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

// Instructions retired by the whole process between start() and stop(): one counter,
// inherited by every thread and child process started after it was made, so make it
// first thing in main(), before any thread starts. -1 where the system allows no counting.
class InstructionCounter {
 public:
  InstructionCounter() {
    for (const bool withKernel : {true, false}) {
      perf_event_attr attr{};
      attr.type = PERF_TYPE_HARDWARE;
      attr.size = sizeof attr;
      attr.config = PERF_COUNT_HW_INSTRUCTIONS;
      attr.inherit = 1;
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
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  // It counts all along: a read sums every thread's and child's count, those that have
  // ended included (which a reset would not clear), so a span is the difference of two.
  void start() { from_ = total(); }
  long long stop() {
    const long long to = total();
    return to < 0 || from_ < 0 ? -1 : to - from_;
  }
  bool countsKernel() const { return kernel_; }
  const char* scope() const { return kernel_ ? "user and kernel" : "user only"; }

 private:
  long long total() const {
    long long n = -1;
    if (fd_ < 0 || ::read(fd_, &n, sizeof n) != sizeof n) return -1;
    return n;
  }
  int fd_ = -1;
  long long from_ = -1;
  bool kernel_ = false;
};

// Processor time (ns) of each thread of the process now, by thread id.
inline std::map<long, long long> threadTimes() {
  std::map<long, long long> times;
  DIR* d = opendir("/proc/self/task");
  if (!d) return times;
  while (dirent* e = readdir(d)) {
    const long tid = std::atol(e->d_name);
    if (tid <= 0) continue;
    const std::string path = "/proc/self/task/" + std::string(e->d_name) + "/schedstat";
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      long long ns = 0;
      if (std::fscanf(f, "%lld", &ns) == 1) times[tid] = ns;
      std::fclose(f);
    }
  }
  closedir(d);
  return times;
}

// The threads that ran between construction and used(): those that took processor time
// meanwhile, the new ones included (a thread that started and ended in between is missed).
class ThreadUse {
 public:
  ThreadUse() : before_(threadTimes()) {}
  int used() const {
    int n = 0;
    for (const auto& [tid, ns] : threadTimes()) {
      const auto it = before_.find(tid);
      if (it == before_.end() ? ns > 0 : ns > it->second) ++n;
    }
    return n;
  }

 private:
  std::map<long, long long> before_;
};

// Keeps every thread of the process (and so those they start) on the first `cores` cores
// it may use while alive, then gives each back the cores it had.
class PinnedCores {
 public:
  explicit PinnedCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    CPU_ZERO(&pinned_);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c) {
      if (!CPU_ISSET(c, &allowed)) continue;
      CPU_SET(c, &pinned_);
      ++taken;
    }
    for (const auto& [tid, ns] : threadTimes()) {
      (void)ns;
      cpu_set_t had;
      CPU_ZERO(&had);
      if (sched_getaffinity(pid_t(tid), sizeof had, &had) != 0) continue;
      had_[tid] = had;
      sched_setaffinity(pid_t(tid), sizeof pinned_, &pinned_);
    }
  }
  ~PinnedCores() {
    for (const auto& [tid, set] : had_) sched_setaffinity(pid_t(tid), sizeof set, &set);
  }
  PinnedCores(const PinnedCores&) = delete;
  PinnedCores& operator=(const PinnedCores&) = delete;
  int cores() const { return CPU_COUNT(&pinned_); }

 private:
  cpu_set_t pinned_;
  std::map<long, cpu_set_t> had_;
};

}  // namespace bench
