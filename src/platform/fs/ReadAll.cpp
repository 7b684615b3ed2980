// Whole-file reads that never see half a record.
#include "platform/fs/FsInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::fs {

namespace detail {

// Reads from the start of fd to its end; 0 or the errno (EISDIR for a folder).
int readToEnd(int fd, QByteArray& out) {
  // A catalogue record is a few hundred bytes: it is read into a buffer on the stack and
  // copied once into a text of its own size, with no status call to size it first (a load
  // reads tens of thousands). A larger file is sized once and read into one buffer of its
  // size, so a day log of 50 MB is not grown piece by piece. A file that grows meanwhile
  // is read on to its end.
  char head[8192];
  qsizetype at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, head + at, sizeof head - size_t(at), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return errno;
    }
    if (n == 0) {
      out = at == 0 ? QByteArray() : QByteArray(head, at);
      return 0;
    }
    at += n;
    if (at == qsizetype(sizeof head)) break;
  }
  struct stat st {};
  const qsizetype expected = ::fstat(fd, &st) == 0 && st.st_size > at ? qsizetype(st.st_size) : at;
  out = QByteArray(expected + 1, Qt::Uninitialized);
  std::memcpy(out.data(), head, size_t(at));
  for (;;) {
    if (at == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::pread(fd, out.data() + at, size_t(out.size() - at), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return errno;
    }
    if (n == 0) break;
    at += n;
  }
  out.truncate(at);
  return 0;
}

}  // namespace detail

QByteArray readAll(const QString& winPath) {
  const Parsed p = parse(winPath);
  const QString win = p.full();
  checkFault(win);
  // Most names are spelled as on disk: the exact path is tried first, and only a name that
  // is not there by its exact spelling is looked up component by component.
  stdfs::path host = p.parts.isEmpty() ? stdfs::path() : exactPath(p);
  Fd fd(host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    int err = errno;
    const stdfs::path found = resolveParsed(p, win);
    if (found != host || host.empty()) {
      fd.reset(::open(found.c_str(), O_RDONLY | O_CLOEXEC));
      err = errno;
    }
    host = found;
    if (fd.get() < 0) failErrno(err, host, win);
  }
  return readOpened(fd.get(), [&](int err) { failErrno(err, host, win); });
}

}  // namespace platform::fs
