// Whole-file rewrites and copies through a temporary file renamed into place, and the
// folder syncs that make a new name survive a power cut.
#include "platform/fs/FsInternal.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace platform::fs {

namespace detail {

// Writes everything; returns 0 or the errno. A short write that makes no progress is ENOSPC.
int writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= size_t(n);
  }
  return 0;
}

stdfs::path openTemporary(const stdfs::path& folder, const std::function<std::string()>& nextName, Fd& fd,
                          const stdfs::path& host, const QString& win) {
  for (int tries = 0;; ++tries) {
    stdfs::path temp = folder / nextName();
    fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() >= 0) return temp;
    if (errno != EEXIST || tries > 100) failErrno(errno, host, win);
  }
}

// Makes a rename or a new file's name survive a power cut. The data itself is already on
// disk when this runs, so a failure is told on the standard error and never reported as a
// failed write.
void syncFolder(const stdfs::path& folder) {
  Fd dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int err = dfd.get() < 0 ? errno : 0;
  if (err == 0 && ::fsync(dfd.get()) != 0) err = errno;
  if (err != 0 && err != EINVAL && err != EROFS) {
    std::fprintf(stderr, "zedra: folder %s not synced (%s); its files are written\n", folder.c_str(),
                 std::strerror(err));
  }
  std::function<void(const stdfs::path&)> observer;
  {
    std::lock_guard lock(mutex());
    observer = state().folderSyncObserver;
  }
  if (observer) observer(folder);
}

}  // namespace detail

namespace {

std::atomic<unsigned> tempCounter{0};

// "<mark><base>-<pid>-<counter>-<random>", never a staged copy's "-0".
std::string temporaryName(const std::string& base) {
  static thread_local std::mt19937 rng{std::random_device{}()};
  return kTempMark + base + "-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + "-" +
         std::to_string(rng() % 999999 + 1);
}

// What replaceAtomically hands `fill` of the file it replaces.
enum class Held { Nothing, WholeFile };

// Writes a file whole through a temporary file in the same folder, under the target's
// lock: the target holds the old or the new contents, never part of them. `fill(fd, held)`
// writes the data and returns 0 or an errno; with Held::WholeFile, `held` is everything the
// file holds then (nothing when there is no file), and is returned.
template <typename Fill>
QByteArray replaceAtomically(const Target& t, Held held, Fill&& fill,
                             const std::function<void()>& beforeReplace = {}) {
  const stdfs::path folder = t.host.parent_path();
  if (!isDir(folder)) fail(PathNotFound, t.win);
  removeStaleTemporaries(folder);
  const std::string base = t.host.filename().string().substr(0, 100);

  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The file being replaced, locked; none when there is no file yet.
    Fd current(::open(t.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (current.get() < 0 && errno != ENOENT) failErrno(errno, t.host, t.win);
    struct stat old{};
    const bool hadOld = current.get() >= 0;
    if (hadOld) {
      takeLock(current.get(), LOCK_EX);
      if (!stillNamed(current.get(), t.host)) continue;
      if (::fstat(current.get(), &old) != 0) failErrno(errno, t.host, t.win);
      if (S_ISDIR(old.st_mode)) fail(PathFileAccess, t.win);
    }
    QByteArray bytes;
    if (hadOld && held == Held::WholeFile && S_ISREG(old.st_mode)) bytes = readRange(current.get(), 0, old.st_size);

    Fd fd;
    const stdfs::path temp = openTemporary(folder, [&] { return temporaryName(base); }, fd, t.host, t.win);
    bool raced = false;
    try {
      if (hadOld) (void)::fchmod(fd.get(), old.st_mode & 07777);
      int err = fill(fd.get(), bytes);
      if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
      if (err == 0) err = fd.close();
      if (err != 0) failErrno(err, t.host, t.win);
      if (beforeReplace) beforeReplace();
      checkCommitFault(t.win);
      if (hadOld) {
        if (::rename(temp.c_str(), t.host.c_str()) != 0) failErrno(errno, t.host, t.win);
      } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, t.host.c_str(), RENAME_NOREPLACE) != 0) {
        // Someone made the file meanwhile: start again under its lock.
        if (errno == EEXIST) raced = true;
        else if ((errno != EINVAL && errno != ENOSYS) || ::rename(temp.c_str(), t.host.c_str()) != 0)
          failErrno(errno, t.host, t.win);
      }
    } catch (...) {
      fd.close();
      ::unlink(temp.c_str());
      throw;
    }
    if (raced) {
      ::unlink(temp.c_str());
      continue;
    }
    if (!hadOld) forgetFolder(folder);
    syncFolder(folder);
    return bytes;
  }
  fail(PathFileAccess, t.win);
}

}  // namespace

bool createNew(const QString& winPath, const QByteArray& contents, const std::function<void()>& beforeCommit) {
  const Target t = prepare(winPath);
  const stdfs::path folder = t.host.parent_path();
  if (!isDir(folder)) fail(PathNotFound, t.win);
  // The target resolves to a file of its name in any case that is there already.
  if (lexists(t.host)) return false;
  const std::string name = t.host.filename().string();
  Fd fd;
  const stdfs::path temp = openTemporary(folder, [&] { return temporaryName(name.substr(0, 100)); }, fd, t.host, t.win);
  struct stat made {};
  try {
    int err = writeAll(fd.get(), contents.constData(), size_t(contents.size()));
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (err == 0 && ::fstat(fd.get(), &made) != 0) err = errno;
    if (err == 0) err = fd.close();
    if (err != 0) failErrno(err, t.host, t.win);
    if (beforeCommit) beforeCommit();
    checkCommitFault(t.win);
  } catch (...) {
    fd.close();
    ::unlink(temp.c_str());
    throw;
  }
  // Never over a file of the name: a rename that fails when the name is taken.
  if (const int err = renameNoReplace(temp, t.host); err != 0) {
    ::unlink(temp.c_str());
    if (err == EEXIST) return false;
    failErrno(err, t.host, t.win);
  }
  // One made meanwhile under another spelling of the name is not shadowed by this one.
  const std::vector<std::string> spellings = allSpellings(folder, QString::fromStdString(name));
  if (spellings.size() > 1) {
    struct stat now {};
    if (::lstat(t.host.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
      ::unlink(t.host.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

void writeAtomic(const QString& winPath, const QByteArray& contents, const std::function<void()>& beforeReplace) {
  const Target t = prepare(winPath);
  replaceAtomically(
      t, Held::Nothing,
      [&](int fd, const QByteArray&) { return writeAll(fd, contents.constData(), size_t(contents.size())); },
      beforeReplace);
}

ReadMark ReadMark::of(const QByteArray& bytes) {
  return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

ReadMark markRecords(const QByteArray& bytes, const WholeTail& whole) {
  const qsizetype lines = bytes.lastIndexOf('\n') + 1;
  if (lines < bytes.size() && !lineEndFor(bytes.mid(lines), whole).isEmpty()) return ReadMark::of(bytes);
  return ReadMark::of(bytes.left(lines));
}

namespace {

// Whether a file's bytes begin with exactly those a mark was taken of.
bool beginsWith(const QByteArray& bytes, const ReadMark& read) {
  return bytes.size() >= read.size && ReadMark::of(bytes.left(read.size)) == read;
}

// The records of what follows a read: whole lines, and a tail that `whole` finds whole with
// its line end; a torn tail is dropped. A read that ended inside a record (a whole tail
// lacking its line end) has that line end first, which belongs to the record read.
QByteArray appendedRecords(const QByteArray& file, const ReadMark& read, const WholeTail& whole) {
  QByteArray after = file.mid(read.size);
  if (read.size > 0 && file.at(read.size - 1) != '\n') {
    if (after.startsWith('\n')) after.remove(0, 1);
    else if (after.startsWith("\r\n")) after.remove(0, 2);
  }
  const qsizetype lines = after.lastIndexOf('\n') + 1;
  if (lines == after.size()) return after;
  const QByteArray lineEnd = lineEndFor(after.mid(lines), whole);
  if (lineEnd.isEmpty()) after.truncate(lines);
  else after += lineEnd;
  return after;
}

}  // namespace

KeptAppends rewriteKeepingAppends(const QString& winPath, const ReadMark& read, const QByteArray& contents,
                                  const WholeTail& whole) {
  const Target t = prepare(winPath);
  struct Changed {};
  KeptAppends out;
  try {
    replaceAtomically(t, Held::WholeFile, [&](int fd, const QByteArray& held) {
      // Under the lock, the file is there exactly when the path names it now.
      const QByteArray file = lexists(t.host) ? held : QByteArray();
      if (!beginsWith(file, read)) {
        out.mark = markRecords(file, whole);
        throw Changed{};
      }
      out.appended = appendedRecords(file, read, whole);
      const QByteArray written = contents + out.appended;
      out.mark = ReadMark::of(written);
      return writeAll(fd, written.constData(), size_t(written.size()));
    });
  } catch (const Changed&) {
    return out;
  }
  out.written = true;
  return out;
}

bool rewriteFromCurrent(const QString& winPath,
                        const std::function<std::optional<QByteArray>(const std::optional<QByteArray>& current)>& build) {
  struct LeftAsIs {};
  const Target t = prepare(winPath);
  try {
    replaceAtomically(t, Held::WholeFile, [&](int fd, const QByteArray& held) {
      // Under the lock, the file is there exactly when the path names it now.
      const std::optional<QByteArray> current =
          lexists(t.host) ? std::optional<QByteArray>(held) : std::optional<QByteArray>();
      const std::optional<QByteArray> contents = build(current);
      if (!contents) throw LeftAsIs{};
      return writeAll(fd, contents->constData(), size_t(contents->size()));
    });
  } catch (const LeftAsIs&) {
    return false;
  }
  return true;
}

void FileCopy(const QString& fromWinPath, const QString& toWinPath) {
  const Target from = prepare(fromWinPath);
  const Target to = prepare(toWinPath);
  Fd src(::open(from.host.c_str(), O_RDONLY | O_CLOEXEC));
  if (src.get() < 0) failErrno(errno, from.host, from.win);
  struct stat sst;
  if (::fstat(src.get(), &sst) != 0) failErrno(errno, from.host, from.win);
  if (S_ISDIR(sst.st_mode)) fail(PathFileAccess, from.win);
  // Copying a file onto itself is refused, as the classic runtime does, before anything is written.
  struct stat dst;
  if (::stat(to.host.c_str(), &dst) == 0 && dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) {
    fail(PermissionDenied, to.win);
  }
  int readErr = 0;
  try {
    replaceAtomically(to, Held::Nothing, [&](int fd, const QByteArray&) {
      char buf[65536];
      for (;;) {
        const ssize_t n = ::read(src.get(), buf, sizeof buf);
        if (n < 0) {
          if (errno == EINTR) continue;
          readErr = errno;
          return errno;
        }
        if (n == 0) return 0;
        if (int err = writeAll(fd, buf, size_t(n)); err != 0) return err;
      }
    });
  } catch (const FileError&) {
    if (readErr != 0) failErrno(readErr, from.host, from.win);
    throw;
  }
}

void syncFolderOf(const QString& winPath) {
  const Target t = prepare(winPath);
  syncFolder(t.host.parent_path());
}

void syncHostFolder(const std::filesystem::path& folder) { syncFolder(folder); }

}  // namespace platform::fs
