// Staged copies that replace a file in one step, and the crash repair of the temporary
// files that rewrites and copies leave behind.
#include "platform/fs/Background.h"
#include "platform/fs/FsInternal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::fs {

namespace {

// The process that made a temporary file, 0 when the name does not tell.
pid_t temporaryOwner(const std::string& name) {
  if (name.rfind(kTempMark, 0) != 0) return 0;
  size_t end = name.size();
  for (int field = 0; field < 2; ++field) {
    end = name.rfind('-', end - 1);
    if (end == std::string::npos || end == 0) return 0;
  }
  const size_t start = name.rfind('-', end - 1);
  if (start == std::string::npos || start + 1 >= end) return 0;
  pid_t pid = 0;
  for (size_t i = start + 1; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

std::atomic<long long> g_processStart{0};  // seconds since the epoch

// When a running process began, in seconds since the epoch (to about a second); 0 when
// the system does not tell.
double startOfProcess(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t name = line.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(line.substr(name + 1));
  std::string field;
  unsigned long long ticks = 0;
  for (int n = 3; fields >> field; ++n) {  // the fields after the name count from 3
    if (n == 22) {
      ticks = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  std::ifstream system("/proc/stat");
  unsigned long long boot = 0;
  while (std::getline(system, line))
    if (line.rfind("btime ", 0) == 0) boot = std::strtoull(line.c_str() + 6, nullptr, 10);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (ticks == 0 || boot == 0 || perSecond <= 0) return 0;
  return double(boot) + double(ticks) / double(perSecond);
}

// A temporary of a process that has ended, or of one that has begun since it was written:
// this process after a restart that got the id again (a station that logs in by itself), or
// any other that got it. Two seconds of slack: file times and process starts are coarse.
bool isStale(const stdfs::path& folder, const std::string& name) {
  const pid_t owner = temporaryOwner(name);
  if (owner <= 0) return false;
  struct stat st {};
  if (::lstat((folder / name).c_str(), &st) != 0) return false;
  if (owner == ::getpid()) return st.st_mtim.tv_sec + 2 < g_processStart.load();
  if (!processRuns(owner)) return true;
  const double began = startOfProcess(owner);
  return began > 0 && double(st.st_mtim.tv_sec) + 2 < began;
}

// A whole staged copy (stagingName) ends in "-0"; a rewrite's temporary file or a copy
// still being written never does.
bool isWholeStagedCopy(const std::string& name) { return name.size() > 2 && name.ends_with("-0"); }

// The name a staged copy stands in for: its name without the mark and the last three fields.
std::string stagedBase(const std::string& name) {
  size_t end = name.size();
  for (int field = 0; field < 3 && end != std::string::npos && end > 0; ++field) end = name.rfind('-', end - 1);
  if (end == std::string::npos || end <= sizeof kTempMark - 1) return {};
  return name.substr(sizeof kTempMark - 1, end - (sizeof kTempMark - 1));
}

// A name up to its last dot, folded: "M12.wav" and "m12.MP3" are one item's files.
std::string foldedStem(std::string_view name) {
  const size_t dot = name.rfind('.');
  return foldAscii(std::string(name.substr(0, dot == std::string_view::npos || dot == 0 ? name.size() : dot)));
}

}  // namespace

namespace detail {

int renameNoReplace(const stdfs::path& from, const stdfs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag get a look first.
  if (lexists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Removes the temporary files that processes which no longer run left in a folder (a
// rewrite killed before its rename), and those older than the process that has their id
// now. Those of running processes are being written. A whole staged copy whose item has no
// file at all (a crash came between its measurement and its rename into place) is put in
// place instead: it is the only audio the item has.
void removeStaleTemporaries(const stdfs::path& folder) {
  std::vector<std::string> stale;
  forEachName(folder, [&](const char* name) {
    if (std::strncmp(name, kTempMark, sizeof kTempMark - 1) != 0) return;  // nearly every name
    if (isStale(folder, name)) stale.emplace_back(name);
  });
  if (stale.empty()) return;
  std::unordered_map<std::string, bool> items;  // folded stem of each staged copy's base: has a file
  for (const std::string& name : stale) {
    if (!isWholeStagedCopy(name)) continue;
    const std::string base = stagedBase(name);
    if (!base.empty()) items.emplace(foldedStem(base), false);
  }
  if (!items.empty()) {
    forEachName(folder, [&](const char* name) {
      if (std::strncmp(name, kTempMark, sizeof kTempMark - 1) == 0) return;
      if (auto it = items.find(foldedStem(name)); it != items.end()) it->second = true;
    });
  }
  bool renamed = false;
  for (const std::string& name : stale) {
    const stdfs::path path = folder / name;
    if (isWholeStagedCopy(name)) {
      const std::string base = stagedBase(name);
      auto item = base.empty() ? items.end() : items.find(foldedStem(base));
      if (item != items.end() && !item->second &&
          renameNoReplace(path, folder / base) == 0) {
        item->second = true;  // a second copy of the same item is not put in place as well
        renamed = true;
        continue;
      }
    }
    (void)::unlink(path.c_str());
  }
  if (renamed) {
    forgetFolder(folder);
    syncFolder(folder);
  }
}

}  // namespace detail

namespace {

std::atomic<unsigned> stagingCounter{0};

}  // namespace

namespace detail {

void noteProcessStart(bool again) {
  if (g_processStart.load() != 0 && !again) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  g_processStart = now.tv_sec;
  stagingCounter = 0;
}

}  // namespace detail

namespace {

// "<mark><base>-<pid>-<counter>-<last>": the last field tells a whole staged copy ("0").
QString markedName(const QString& base, char last) {
  return QString::fromLatin1(kTempMark) + base.left(100) +
         QStringLiteral("-%1-%2-%3").arg(::getpid()).arg(stagingCounter++).arg(QLatin1Char(last));
}

}  // namespace

QString stagingName(const QString& base) { return markedName(base, '0'); }

QString scratchName(const QString& base) { return markedName(base, 's'); }

bool isStagingName(std::string_view hostFileName) { return hostFileName.starts_with(kTempMark); }

void cleanUpFolder(const QString& winFolder) {
  const Target t = prepare(winFolder);
  if (!isDir(t.host)) fail(PathNotFound, t.win);
  removeStaleTemporaries(t.host);
}

void copyToStaging(const QString& fromWinPath, const QString& stagingWinPath,
                   const std::function<void(const std::filesystem::path& copy)>& meanwhile) {
  const Target from = prepare(fromWinPath);
  const Target to = prepare(stagingWinPath);
  Fd src(::open(from.host.c_str(), O_RDONLY | O_CLOEXEC));
  if (src.get() < 0) failErrno(errno, from.host, from.win);
  struct stat sst;
  if (::fstat(src.get(), &sst) != 0) failErrno(errno, from.host, from.win);
  if (S_ISDIR(sst.st_mode)) fail(PathFileAccess, from.win);
  const stdfs::path folder = to.host.parent_path();
  if (!isDir(folder)) fail(PathNotFound, to.win);
  // What crashed rewrites and copies left here goes before the first copy into the folder
  // (a whole staged copy of an item without audio is put in place): the audio folders of
  // other drives are not walked at start.
  bool firstCopyHere = false;
  {
    std::lock_guard lock(mutex());
    auto& seen = state().copyFoldersSeen;
    if (std::find(seen.begin(), seen.end(), folder.string()) == seen.end()) {
      seen.push_back(folder.string());
      firstCopyHere = true;
    }
  }
  if (firstCopyHere) removeStaleTemporaries(folder);
  if (::access(to.host.c_str(), F_OK) == 0) fail(PathFileAccess, to.win);
  // The copy is written under a name of its own and takes the staging name only once it is
  // whole on disk: a crash inside the copy leaves a file the clean-up removes, never one it
  // would put in place.
  Fd dst;
  const stdfs::path partial = openTemporary(
      folder, [] { return toHost(markedName(QStringLiteral("copy"), 'p')); }, dst, to.host, to.win);
  int err = 0;
  bool readFailed = false;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(src.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      readFailed = true;
      break;
    }
    if (n == 0) break;
    if ((err = writeAll(dst.get(), buf, size_t(n))) != 0) break;
  }
  // The written data goes to disk on a kept thread while `meanwhile` works on the copy (it
  // reads what was written); the copy is done once both are. With no kept thread free the
  // sync runs here first: this thread waits for it anyway.
  std::exception_ptr meanwhileError;
  if (err == 0 && meanwhile) {
    int syncErr = 0;
    BackgroundTask syncer(BackgroundTask::HereIfBusy{}, [&] {
      if (::fsync(dst.get()) != 0) syncErr = errno;
    });
    try {
      meanwhile(partial);
    } catch (...) {
      meanwhileError = std::current_exception();
    }
    syncer.wait();
    err = syncErr;
  } else if (err == 0 && ::fsync(dst.get()) != 0) {
    err = errno;
  }
  if (err == 0) err = dst.close();
  if (err == 0 && !meanwhileError) err = renameNoReplace(partial, to.host);
  if (err != 0 || meanwhileError) {
    dst.close();
    ::unlink(partial.c_str());
    if (err == 0) std::rethrow_exception(meanwhileError);
    if (readFailed) failErrno(err, from.host, from.win);
    if (err == EEXIST) fail(PathFileAccess, to.win);
    failErrno(err, to.host, to.win);
  }
}

}  // namespace platform::fs
