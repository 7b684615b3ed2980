#pragma once
// Where the window thread is while it stalls: with ZEDRA_STALL_STACKS=<ms> in the environment, a
// watcher thread looks every 2 ms at how long the window thread has gone without a probe tick,
// and from <ms> on it takes the window thread's stack (a signal whose handler records the return
// addresses), until the thread ticks again. At the end each stall that was sampled is printed
// to the standard error with its length, when it began and its stacks, the same stacks counted
// together, names and lines found by addr2line (a build with debug information names them
// best: -DCMAKE_BUILD_TYPE=RelWithDebInfo). A profile of the stalls alone, for the benchmarks
// that keep a StallProbe; without the variable nothing runs.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class StallStacks {
 public:
  // Nothing unless ZEDRA_STALL_STACKS names a threshold in ms.
  static std::unique_ptr<StallStacks> fromEnvironment() {
    const char* value = std::getenv("ZEDRA_STALL_STACKS");
    if (!value || std::atoi(value) <= 0) return nullptr;
    return std::make_unique<StallStacks>(std::atoi(value));
  }

  explicit StallStacks(int thresholdMs) : thresholdNs_(thresholdMs * 1000000LL), window_(pthread_self()) {
    void* warm[4];
    (void)::backtrace(warm, 4);  // loads the unwinder now, not inside the handler
    struct sigaction sa {};
    sa.sa_handler = &StallStacks::onSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(signalNumber(), &sa, nullptr);
    ticked();
    watcher_ = std::thread([this] { watch(); });
  }
  ~StallStacks() {
    stop_ = true;
    watcher_.join();
    print();
  }
  StallStacks(const StallStacks&) = delete;
  StallStacks& operator=(const StallStacks&) = delete;

  // The window thread is free again (a probe tick).
  void ticked() { lastTick_.store(nowNs(), std::memory_order_release); }

 private:
  static constexpr int kDepth = 48;
  static constexpr int kSamples = 20000;
  static constexpr int kShownFrames = 26;
  struct Sample {
    long long stallStartNs = 0;
    long long atNs = 0;
    int depth = 0;
    void* frames[kDepth];
  };

  static int signalNumber() { return SIGRTMIN + 5; }
  static long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  static std::atomic<Sample*>& pending() {
    static std::atomic<Sample*> p{nullptr};
    return p;
  }
  static void onSignal(int) {
    Sample* s = pending().load(std::memory_order_acquire);
    if (!s) return;
    s->depth = ::backtrace(s->frames, kDepth);
    pending().store(nullptr, std::memory_order_release);
  }

  void watch() {
    const long long start = nowNs();
    start_ = start;
    while (!stop_) {
      const timespec twoMs{0, 2000000};
      ::nanosleep(&twoMs, nullptr);
      const long long last = lastTick_.load(std::memory_order_acquire);
      const long long now = nowNs();
      if (now - last < thresholdNs_ || samples_.size() >= kSamples) continue;
      auto sample = std::make_unique<Sample>();
      sample->stallStartNs = last;
      sample->atNs = now;
      pending().store(sample.get(), std::memory_order_release);
      pthread_kill(window_, signalNumber());
      // The handler runs once the thread leaves the kernel (a sync holds it there).
      for (int waited = 0; pending().load(std::memory_order_acquire) && waited < 500000 && !stop_; waited += 50) {
        const timespec brief{0, 50000};
        ::nanosleep(&brief, nullptr);
      }
      Sample* expected = sample.get();
      if (pending().compare_exchange_strong(expected, nullptr)) continue;  // never answered
      samples_.push_back(std::move(sample));
    }
  }

  // "function at file:line" for each address, by addr2line over each object's addresses.
  static std::map<void*, std::string> names(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, unsigned long>>> byObject;
    std::map<void*, std::string> out;
    for (void* a : addresses) {
      Dl_info info{};
      if (!dladdr(a, &info) || !info.dli_fname) {
        out[a] = "?";
        continue;
      }
      const auto offset = reinterpret_cast<unsigned long>(a) - reinterpret_cast<unsigned long>(info.dli_fbase) - 1;
      byObject[info.dli_fname].push_back({a, offset});
      if (info.dli_sname) out[a] = info.dli_sname;
    }
    for (const auto& [object, list] : byObject) {
      std::string command = "addr2line -f -C -e '" + object + "'";
      for (const auto& [a, offset] : list) {
        char hex[32];
        std::snprintf(hex, sizeof hex, " 0x%lx", offset);
        command += hex;
      }
      FILE* p = ::popen(command.c_str(), "r");
      if (!p) continue;
      char function[4096], where[4096];
      for (const auto& [a, offset] : list) {
        if (!std::fgets(function, sizeof function, p) || !std::fgets(where, sizeof where, p)) break;
        std::string f(function), w(where);
        f.pop_back();
        w.pop_back();
        if (f != "??") out[a] = f.substr(0, 160) + "  " + w.substr(w.rfind('/') == std::string::npos ? 0 : w.rfind('/') + 1);
        else if (!out.count(a)) out[a] = object.substr(object.rfind('/') + 1);
      }
      ::pclose(p);
    }
    return out;
  }

  void print() {
    if (samples_.empty()) return;
    std::vector<void*> all;
    for (const auto& s : samples_)
      for (int i = 0; i < s->depth; ++i) all.push_back(s->frames[i]);
    const std::map<void*, std::string> name = names(all);
    std::fprintf(stderr, "== window-thread stalls of %lld ms or more, with where the thread was\n", thresholdNs_ / 1000000);
    for (size_t i = 0; i < samples_.size();) {
      size_t end = i;
      while (end < samples_.size() && samples_[end]->stallStartNs == samples_[i]->stallStartNs) ++end;
      const long long began = samples_[i]->stallStartNs;
      std::fprintf(stderr, "-- stall from %.3f s, at least %.0f ms, %zu samples\n", (began - start_) / 1e9,
                   (samples_[end - 1]->atNs - began) / 1e6, end - i);
      std::map<std::vector<void*>, int> counted;
      std::vector<std::vector<void*>> order;
      for (size_t k = i; k < end; ++k) {
        // Past the handler and its signal frame; the event loop's own frames below are cut.
        const int depth = std::min(samples_[k]->depth, 2 + kShownFrames);
        std::vector<void*> stack(samples_[k]->frames + std::min(2, depth), samples_[k]->frames + depth);
        if (counted[stack]++ == 0) order.push_back(stack);
      }
      for (const auto& stack : order) {
        std::fprintf(stderr, "   %d x\n", counted[stack]);
        // A run of frames of one library without names is shown once.
        std::string previous;
        for (void* a : stack) {
          const std::string line = name.count(a) ? name.at(a) : "?";
          if (line != previous) std::fprintf(stderr, "      %s\n", line.c_str());
          previous = line;
        }
      }
      i = end;
    }
  }

  const long long thresholdNs_;
  const pthread_t window_;
  std::atomic<long long> lastTick_{0};
  std::atomic<bool> stop_{false};
  long long start_ = 0;
  std::vector<std::unique_ptr<Sample>> samples_;
  std::thread watcher_;
};

}  // namespace bench
