// Advisory locks between processes, and the logs appended under them: durable appends,
// torn last records cut back.
#include "platform/fs/FsInternal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/Background.h"

namespace platform::fs {

namespace detail {

// ---------------------------------------------------------------------------
// Advisory locks. Appends and rewrites of one file take an exclusive flock on it, whole
// reads a shared one, so that a rewrite never drops a record another process appended.
// A rewrite renames a new file over the locked one: whoever waited on the old file
// finds that the path now names another file and starts again on the new one.

// Waits for the lock. A file system without locks (some network mounts) is used unlocked:
// a lock coordinates, it is never a reason to lose a record.
void takeLock(int fd, int op) {
  while (::flock(fd, op) != 0) {
    if (errno != EINTR) return;
  }
}

}  // namespace detail

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

namespace detail {

// True when fd is still the file the path names.
bool stillNamed(int fd, const stdfs::path& host) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(host.c_str(), &b) == 0 && sameFile(a, b);
}

}  // namespace detail

namespace {

struct LockedFile {
  Fd fd;
  bool created = false;  // this call made the file
};

// Opens the file a path names and locks it (op: LOCK_EX or LOCK_SH). With `create`, a
// missing file is made (and `created` says so). Returns 0 or the errno.
int openLocked(const stdfs::path& host, int flags, int op, bool create, LockedFile& out) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    bool created = false;
    int fd = ::open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      fd = ::open(host.c_str(), flags | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // made by another process meanwhile
      created = fd >= 0;
    }
    if (fd < 0) return errno;
    out.fd.reset(fd);
    takeLock(fd, op);
    if (stillNamed(fd, host)) {
      out.created = created;
      return 0;
    }
  }
  return EAGAIN;
}

}  // namespace

namespace detail {

// Reads [from, to) of a file.
QByteArray readRange(int fd, off_t from, off_t to) {
  QByteArray out;
  if (to <= from) return out;
  out.resize(qsizetype(to - from));
  qsizetype done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, size_t(out.size() - done), from + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  out.truncate(done);
  return out;
}

}  // namespace detail

namespace {

// Where the last whole record of a log ends: just past its last line feed (a file that
// ends in a bare LF, written by another tool, is whole too). 0 when none is whole.
off_t endOfWholeRecords(int fd, off_t size) {
  char buf[65536];
  off_t pos = size;
  while (pos > 0) {
    const off_t n = std::min<off_t>(pos, off_t(sizeof buf));
    const ssize_t got = ::pread(fd, buf, size_t(n), pos - n);
    if (got != ssize_t(n)) return size;  // cannot tell: leave the file as it is
    for (off_t i = n - 1; i >= 0; --i) {
      if (buf[i] == '\n') return pos - n + i + 1;
    }
    pos -= n;
  }
  return 0;
}

// Cuts an opened, locked log back to the end of its last whole record: what follows was
// never acknowledged (an append torn by a crash, or the NUL bytes a power cut leaves where
// a record's size reached the disk before its data). Returns the new size.
off_t cutToWholeRecords(int fd, off_t size, const stdfs::path& host, const QString& win) {
  const off_t whole = endOfWholeRecords(fd, size);
  if (whole < size && ::ftruncate(fd, whole) != 0) failErrno(errno, host, win);
  return whole;
}

}  // namespace

namespace {

// Syncs of appends made beside their callers: kept until done, each numbered so that a caller
// can wait for those handed out before it, and the failures still to be told.
struct BesideSyncs {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<std::unique_ptr<BackgroundTask>> running;
  std::uint64_t issued = 0;          // syncs handed out so far, numbered from 1
  std::set<std::uint64_t> underWay;  // of them, not ended yet
  // Windows path -> its host path and the errno of its first sync that failed since told.
  std::map<QString, std::pair<stdfs::path, int>> failed;
  std::function<int(const stdfs::path&)> hook;
  std::function<void(bool)> waitObserver;
};

BesideSyncs& besideSyncs() {
  static auto* syncs = new BesideSyncs;  // never destroyed: the exit hook still waits on it
  return *syncs;
}

// Makes what was written through `fd` (a descriptor of its own, closed here) durable on a
// kept thread, and a new file's name with it.
void syncBeside(int fd, const stdfs::path& host, const QString& win, bool created) {
  BesideSyncs& b = besideSyncs();
  static const bool exitHook = [] {
    // What was appended is on disk before a program that ends on its own has ended.
    std::atexit([] { settleAppends(); });
    return true;
  }();
  (void)exitHook;
  std::unique_lock lock(b.mutex);
  const std::uint64_t number = ++b.issued;
  b.underWay.insert(number);
  auto work = [fd, host, win, created, number] {
    BesideSyncs& syncs = besideSyncs();
    std::function<int(const stdfs::path&)> hook;
    {
      std::lock_guard lock(syncs.mutex);
      hook = syncs.hook;
    }
    int err = hook ? hook(host) : 0;
    if (err == 0 && ::fdatasync(fd) != 0) err = errno;
    ::close(fd);
    if (err == 0 && created) syncFolder(host.parent_path());
    if (err != 0) std::fprintf(stderr, "zedra: %s not synced (%s)\n", host.c_str(), std::strerror(err));
    {
      std::lock_guard lock(syncs.mutex);
      if (err != 0) syncs.failed.try_emplace(win, host, err);
      syncs.underWay.erase(number);
    }
    syncs.ended.notify_all();
  };
  std::erase_if(b.running, [](const std::unique_ptr<BackgroundTask>& task) { return task->done(); });
  try {
    b.running.push_back(std::make_unique<BackgroundTask>(work));
  } catch (...) {
    // No thread to be had: the sync is made here.
    lock.unlock();
    work();
  }
}

// The append of appendDurable; with `beside`, its sync is made by syncBeside.
void appendLocked(const QString& winPath, const QByteArray& record, bool beside) {
  const Target t = prepare(winPath);
  LockedFile f;
  // Read access lets a torn last record be found; a file we may only write is appended as it is.
  int err = openLocked(t.host, O_RDWR | O_APPEND, LOCK_EX, true, f);
  const bool readable = err == 0;
  if (err == EACCES) err = openLocked(t.host, O_WRONLY | O_APPEND, LOCK_EX, true, f);
  if (err != 0) failErrno(err, t.host, t.win);
  const int fd = f.fd.get();
  const stdfs::path folder = t.host.parent_path();
  struct stat st;
  if (::fstat(fd, &st) != 0) failErrno(errno, t.host, t.win);
  if (S_ISDIR(st.st_mode)) fail(PathFileAccess, t.win);
  off_t before = st.st_size;
  // A record torn by a crash inside its write is cut off, so that the next one starts on a line of its own.
  if (readable && S_ISREG(st.st_mode) && before > 0) before = cutToWholeRecords(fd, before, t.host, t.win);
  // A sync beside goes through a descriptor of its own (with no descriptor to spare it is
  // made here).
  Fd forSync(beside ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
  // One write for the whole record; writeAll only loops if the kernel took part of it.
  err = writeAll(fd, record.constData(), size_t(record.size()));
  if (err == 0 && forSync.get() < 0 && ::fdatasync(fd) != 0) err = errno;
  int commitFault = 0;
  if (err == 0) {
    try {
      checkCommitFault(t.win);
    } catch (const FileError& e) {
      commitFault = e.number();
    }
  }
  if (err != 0 || commitFault != 0) {
    if (f.created) {
      // A new log that could not take its first record is not left behind empty.
      (void)::unlink(t.host.c_str());
      forgetFolder(folder);
      syncFolder(folder);
    } else {
      // Never leave half a record behind: cut the file back to where it was.
      (void)::ftruncate(fd, before);
      (void)::fdatasync(fd);
    }
    if (commitFault != 0) fail(commitFault, t.win);
    failErrno(err, t.host, t.win);
  }
  if (f.created) forgetFolder(folder);
  // The lock belongs to the open file, which the sync's descriptor shares: it is let go
  // here, so that the next append (this program's or another's) need not wait for the sync.
  if (forSync.get() >= 0) takeLock(fd, LOCK_UN);
  if (int cerr = f.fd.close(); cerr != 0) failErrno(cerr, t.host, t.win);
  if (forSync.get() >= 0) syncBeside(forSync.release(), t.host, t.win, f.created);
  else if (f.created) syncFolder(folder);
}

}  // namespace

void appendDurable(const QString& winPath, const QByteArray& record) { appendLocked(winPath, record, false); }

void appendSyncedBeside(const QString& winPath, const QByteArray& record) { appendLocked(winPath, record, true); }

void settleAppends() {
  BesideSyncs& b = besideSyncs();
  std::vector<std::unique_ptr<BackgroundTask>> running;
  {
    std::lock_guard lock(b.mutex);
    running.swap(b.running);
  }
  running.clear();  // each waits for its task
}

void awaitAppendSyncs() {
  BesideSyncs& b = besideSyncs();
  std::unique_lock lock(b.mutex);
  const std::uint64_t upTo = b.issued;
  const auto settled = [&b, upTo] { return b.underWay.empty() || *b.underWay.begin() > upTo; };
  if (settled()) return;
  const std::function<void(bool)> observer = b.waitObserver;
  if (observer) {
    lock.unlock();
    observer(true);
    lock.lock();
  }
  b.ended.wait(lock, settled);
  lock.unlock();
  if (observer) observer(false);
}

std::vector<FailedSync> takeFailedAppendSyncs() {
  std::map<QString, std::pair<stdfs::path, int>> failed;
  {
    BesideSyncs& b = besideSyncs();
    std::lock_guard lock(b.mutex);
    failed.swap(b.failed);
  }
  std::vector<FailedSync> out;
  for (const auto& [win, failure] : failed) {
    try {
      failErrno(failure.second, failure.first, win);
    } catch (const FileError& e) {
      out.push_back({win, e.number()});
    }
  }
  return out;
}

void detail::settleAndForgetAppendSyncs() {
  settleAppends();
  BesideSyncs& b = besideSyncs();
  std::lock_guard lock(b.mutex);
  b.failed.clear();
}

void setBesideSyncHook(std::function<int(const std::filesystem::path&)> hook) {
  BesideSyncs& b = besideSyncs();
  std::lock_guard lock(b.mutex);
  b.hook = std::move(hook);
}

void setAppendSyncWaitObserver(std::function<void(bool waiting)> observer) {
  BesideSyncs& b = besideSyncs();
  std::lock_guard lock(b.mutex);
  b.waitObserver = std::move(observer);
}

qint64 cutTornTail(const QString& winPath) {
  const Target t = prepare(winPath);
  LockedFile f;
  // The appenders' own lock: an append under way is waited for, never taken for a torn one.
  const int err = openLocked(t.host, O_RDWR, LOCK_EX, false, f);
  if (err == ENOENT) return 0;
  if (err != 0) failErrno(err, t.host, t.win);
  struct stat st;
  if (::fstat(f.fd.get(), &st) != 0) failErrno(errno, t.host, t.win);
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  const off_t whole = cutToWholeRecords(f.fd.get(), st.st_size, t.host, t.win);
  if (whole == st.st_size) return 0;
  if (::fdatasync(f.fd.get()) != 0) failErrno(errno, t.host, t.win);
  return qint64(st.st_size - whole);
}

qint64 wholeRecordsLength(const QString& winPath) {
  const Target t = prepare(winPath);
  LockedFile f;
  if (int err = openLocked(t.host, O_RDONLY, LOCK_SH, false, f); err != 0) failErrno(err, t.host, t.win);
  struct stat st;
  if (::fstat(f.fd.get(), &st) != 0) failErrno(errno, t.host, t.win);
  if (S_ISDIR(st.st_mode)) fail(PathFileAccess, t.win);
  return S_ISREG(st.st_mode) ? qint64(endOfWholeRecords(f.fd.get(), st.st_size)) : 0;
}

}  // namespace platform::fs
