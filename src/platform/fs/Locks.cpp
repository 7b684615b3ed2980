// Advisory locks between processes, and the logs appended under them: durable appends,
// torn last records cut back.
#include "platform/fs/FsInternal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>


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

QByteArray lineEndFor(const QByteArray& tail, const WholeTail& whole) {
  if (tail.isEmpty() || tail.size() > kLongestTail || !whole || !whole(tail)) return {};
  return tail.endsWith('\r') ? QByteArray("\n") : QByteArray("\r\n");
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

// What to do with an opened, locked log's tail: what follows its last line feed was never
// acknowledged (an append torn by a crash, or the NUL bytes a power cut leaves where a
// record's size reached the disk before its data) and is cut, unless `whole` finds it one
// whole record lacking only its line end, which it is to be given.
struct TailMend {
  off_t keep;          // the size once a torn tail is cut
  QByteArray lineEnd;  // to append to a whole tail
};

TailMend mendFor(int fd, off_t size, const WholeTail& whole) {
  const off_t end = endOfWholeRecords(fd, size);
  if (end == size) return {size, {}};
  if (whole && size - end <= kLongestTail) {
    const QByteArray tail = readRange(fd, end, size);
    if (tail.size() == size - end) {
      if (QByteArray lineEnd = lineEndFor(tail, whole); !lineEnd.isEmpty()) return {size, lineEnd};
    }
  }
  return {end, {}};
}

// Cuts a torn tail off; returns the new size.
off_t cutTorn(int fd, off_t size, const TailMend& mend, const stdfs::path& host, const QString& win) {
  if (mend.keep < size && ::ftruncate(fd, mend.keep) != 0) failErrno(errno, host, win);
  return mend.keep;
}

}  // namespace

namespace {

// Syncs of appends made beside their callers, made in the order of the appends on one thread
// of their own: nothing else queues on it, so a window load, an import or a printout that
// takes every kept thread never holds a day-log line off the disk, and the restart record's
// wait for that line never waits for them. Each sync is numbered so that a caller can wait
// for those handed out before it.
struct BesideSyncs {
  struct Job {
    std::uint64_t number = 0;
    int fd = -1;
    stdfs::path host;
    QString win;
    bool created = false;
    std::function<void(const FailedSync&)> whenFailed;
  };
  // A record whose sync has not ended.
  struct Pending {
    QString win;
    QByteArray record;
    bool overdue = false;  // a bounded wait ran out on it
    bool told = false;     // handed to a caller as not yet on disk
  };
  std::mutex mutex;
  std::condition_variable ended;  // a sync ended
  std::condition_variable work;   // a sync was handed to the thread
  std::deque<Job> jobs;           // handed to the thread, not started
  bool threadStarted = false;
  std::uint64_t issued = 0;                     // syncs handed out so far, numbered from 1
  std::map<std::uint64_t, Pending> underWay;    // of them, not ended yet
  std::function<int(const stdfs::path&)> hook;
  std::function<void(bool)> waitObserver;
  std::chrono::milliseconds bound = kAppendSyncWaitBound;
};

BesideSyncs& besideSyncs() {
  static auto* syncs = new BesideSyncs;  // never destroyed: the exit hook still waits on it
  return *syncs;
}

// The sync of one append: the record's data, and a new file's name with it. Returns 0 or the errno.
int syncOne(const BesideSyncs::Job& job) {
  BesideSyncs& b = besideSyncs();
  std::function<int(const stdfs::path&)> hook;
  {
    std::lock_guard lock(b.mutex);
    hook = b.hook;
  }
  int err = hook ? hook(job.host) : 0;
  if (err == 0 && ::fdatasync(job.fd) != 0) err = errno;
  ::close(job.fd);
  if (err == 0 && job.created) syncFolder(job.host.parent_path());
  return err;
}

// Ends a sync: a failure goes to the appender's handler as it happens (the line may be gone
// after a power cut), named on the standard error too; then the sync no longer holds a
// waiter, so that whoever has waited for it finds its failure handed over.
void finishOne(BesideSyncs::Job& job, int err) {
  BesideSyncs& b = besideSyncs();
  if (err != 0) {
    std::fprintf(stderr, "zedra: %s not synced (%s)\n", job.host.c_str(), std::strerror(err));
    if (job.whenFailed) {
      int number = 0;
      try {
        failErrno(err, job.host, job.win);
      } catch (const FileError& e) {
        number = e.number();
      }
      try {
        job.whenFailed(FailedSync{job.win, number});
      } catch (...) {
        // The syncing thread goes on: the standard error has named the file.
      }
    }
  }
  {
    std::lock_guard lock(b.mutex);
    b.underWay.erase(job.number);
  }
  b.ended.notify_all();
}

// The syncing thread: the jobs in the order they were handed over, for the life of the program.
[[noreturn]] void syncLoop() {
  BesideSyncs& b = besideSyncs();
  for (;;) {
    BesideSyncs::Job job;
    {
      std::unique_lock lock(b.mutex);
      b.work.wait(lock, [&b] { return !b.jobs.empty(); });
      job = std::move(b.jobs.front());
      b.jobs.pop_front();
    }
    const int err = syncOne(job);
    finishOne(job, err);
  }
}

// Makes what was written through `fd` (a descriptor of its own, closed here) durable on the
// syncing thread, and a new file's name with it.
void syncBeside(int fd, const stdfs::path& host, const QString& win, const QByteArray& record, bool created,
                std::function<void(const FailedSync&)> whenFailed) {
  BesideSyncs& b = besideSyncs();
  static const bool exitHook = [] {
    // What was appended is on disk before a program that ends on its own has ended, unless
    // the disk does not answer: then the end waits a few seconds at most.
    std::atexit([] { detail::settleAppendsAtExit(); });
    return true;
  }();
  (void)exitHook;
  std::unique_lock lock(b.mutex);
  BesideSyncs::Job job{++b.issued, fd, host, win, created, std::move(whenFailed)};
  b.underWay.emplace(job.number, BesideSyncs::Pending{win, record});
  if (!b.threadStarted) {
    try {
      std::thread(syncLoop).detach();
      b.threadStarted = true;
    } catch (...) {
      // No thread to be had: the sync is made here, and the next append tries again.
      lock.unlock();
      const int err = syncOne(job);
      finishOne(job, err);
      return;
    }
  }
  b.jobs.push_back(std::move(job));
  lock.unlock();
  b.work.notify_one();
}

// The append of appendDurable; with `beside`, its sync is made by syncBeside.
void appendLocked(const QString& winPath, const QByteArray& record, bool beside,
                  std::function<void(const FailedSync&)> whenFailed, const WholeTail& whole) {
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
  // A record torn by a crash inside its write is cut off, so that the next one starts on a
  // line of its own; a whole one that lacks only its line end gets it with the new record.
  QByteArray bytes = record;
  if (readable && S_ISREG(st.st_mode) && before > 0) {
    const TailMend mend = mendFor(fd, before, whole);
    before = cutTorn(fd, before, mend, t.host, t.win);
    if (!mend.lineEnd.isEmpty()) bytes.prepend(mend.lineEnd);
  }
  // A sync beside goes through a descriptor of its own (with no descriptor to spare it is
  // made here).
  Fd forSync(beside ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
  // One write for the whole record; writeAll only loops if the kernel took part of it.
  err = writeAll(fd, bytes.constData(), size_t(bytes.size()));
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
  if (forSync.get() >= 0) syncBeside(forSync.release(), t.host, t.win, record, f.created, std::move(whenFailed));
  else if (f.created) syncFolder(folder);
}

}  // namespace

void appendDurable(const QString& winPath, const QByteArray& record, const WholeTail& whole) {
  appendLocked(winPath, record, false, {}, whole);
}

void appendSyncedBeside(const QString& winPath, const QByteArray& record,
                        std::function<void(const FailedSync&)> whenFailed, const WholeTail& whole) {
  appendLocked(winPath, record, true, std::move(whenFailed), whole);
}

namespace {

// Waits for every sync handed out so far, until `deadline` when it has one. False when one
// was still under way then.
bool settleUntil(std::optional<std::chrono::steady_clock::time_point> deadline) {
  BesideSyncs& b = besideSyncs();
  std::unique_lock lock(b.mutex);
  const std::uint64_t upTo = b.issued;
  const auto settled = [&b, upTo] { return b.underWay.empty() || b.underWay.begin()->first > upTo; };
  if (!deadline) {
    b.ended.wait(lock, settled);
    return true;
  }
  return b.ended.wait_until(lock, *deadline, settled);
}

}  // namespace

void settleAppends() { settleUntil(std::nullopt); }

void detail::settleAppendsAtExit() {
  if (settleUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5))) return;
  std::fprintf(stderr, "zedra: the disk did not answer: the last day-log lines may not be on disk\n");
}

void awaitAppendSyncs() {
  BesideSyncs& b = besideSyncs();
  std::unique_lock lock(b.mutex);
  const std::uint64_t upTo = b.issued;
  const auto settled = [&b, upTo] { return b.underWay.empty() || b.underWay.begin()->first > upTo; };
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

std::vector<UnsyncedAppend> awaitAppendSyncsWithinBound() {
  BesideSyncs& b = besideSyncs();
  std::unique_lock lock(b.mutex);
  const std::uint64_t upTo = b.issued;
  const auto settled = [&b, upTo] { return b.underWay.empty() || b.underWay.begin()->first > upTo; };
  if (settled()) return {};
  // The syncs end in order: while the first one under way is one a wait has already given up
  // on, the disk has not answered for longer than the bound, and the later ones wait behind it.
  if (!b.underWay.begin()->second.overdue) {
    const auto deadline = std::chrono::steady_clock::now() + b.bound;
    const std::function<void(bool)> observer = b.waitObserver;
    if (observer) {
      lock.unlock();
      observer(true);
      lock.lock();
    }
    b.ended.wait_until(lock, deadline, settled);
    if (observer) {
      lock.unlock();
      observer(false);
      lock.lock();
    }
  }
  std::vector<UnsyncedAppend> out;
  for (auto& [number, pending] : b.underWay) {
    if (number > upTo) break;
    pending.overdue = true;
    if (!pending.told) out.push_back({pending.win, pending.record});
    pending.told = true;
  }
  return out;
}

void detail::settleAndForgetAppendSyncs() {
  settleAppends();
  BesideSyncs& b = besideSyncs();
  std::lock_guard lock(b.mutex);
  b.bound = kAppendSyncWaitBound;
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

void setAppendSyncWaitBound(std::chrono::milliseconds bound) {
  BesideSyncs& b = besideSyncs();
  std::lock_guard lock(b.mutex);
  b.bound = bound;
}

qint64 cutTornTail(const QString& winPath, const WholeTail& whole) {
  const Target t = prepare(winPath);
  LockedFile f;
  // The appenders' own lock: an append under way is waited for, never taken for a torn one.
  const int err = openLocked(t.host, O_RDWR, LOCK_EX, false, f);
  if (err == ENOENT) return 0;
  if (err != 0) failErrno(err, t.host, t.win);
  const int fd = f.fd.get();
  struct stat st;
  if (::fstat(fd, &st) != 0) failErrno(errno, t.host, t.win);
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  const TailMend mend = mendFor(fd, st.st_size, whole);
  if (mend.keep == st.st_size && mend.lineEnd.isEmpty()) return 0;  // nothing to mend: not written
  const off_t kept = cutTorn(fd, st.st_size, mend, t.host, t.win);
  if (!mend.lineEnd.isEmpty()) {
    const ssize_t n = ::pwrite(fd, mend.lineEnd.constData(), size_t(mend.lineEnd.size()), st.st_size);
    if (n != ssize_t(mend.lineEnd.size())) {
      const int werr = n < 0 ? errno : ENOSPC;
      (void)::ftruncate(fd, st.st_size);  // never half a line end
      failErrno(werr, t.host, t.win);
    }
  }
  if (::fdatasync(fd) != 0) failErrno(errno, t.host, t.win);
  return qint64(st.st_size - kept);
}

}  // namespace platform::fs
