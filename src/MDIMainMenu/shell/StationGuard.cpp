#include "MDIMainMenu/shell/StationGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace shell {

namespace {

QString guardErrno(const char* what, const std::filesystem::path& path, int err) {
  return QStringLiteral("%1 %2: %3")
      .arg(QString::fromLatin1(what), QString::fromStdString(path.string()), QString::fromLocal8Bit(std::strerror(err)));
}

// The socket's address; false when the path does not fit one (a very deep data root).
bool guardSocketAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  const std::string p = path.string();
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.data(), p.size());
  return true;
}

// Whether the process at the other end of a connected local socket is this user's.
bool peerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && trustsPeer(cred.uid);
}

constexpr char kCameForward[] = "ok\n";

}  // namespace

bool trustsPeer(uid_t peerUid) { return peerUid == ::geteuid(); }

bool trustsSocketFile(const struct stat& file) {
  return S_ISSOCK(file.st_mode) && file.st_uid == ::geteuid() && (file.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

StationGuard::StationGuard(const std::filesystem::path& root)
    : lockPath_(root / "zdmain.lock"), socketPath_(root / "zdmain.socket") {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  // Close-on-exec: a program zdmain started (the log program, the mixer) must not keep the
  // station locked after zdmain has died.
  int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = guardErrno("cannot open", lockPath_, errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    lockFd_ = fd;
    state_ = State::Held;
    return;
  }
  const int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) {
    state_ = State::Running;
    return;
  }
  error_ = guardErrno("cannot lock", lockPath_, err);
}

StationGuard::~StationGuard() {
  notifier_.reset();
  if (serverFd_ >= 0) {
    ::close(serverFd_);
    ::unlink(socketPath_.c_str());
  }
  // The lock file stays: removing it would let a start that opened it just now lock a file
  // that the next start no longer finds.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool StationGuard::serve(std::function<void()> raise) {
  if (state_ != State::Held || serverFd_ >= 0) return serverFd_ >= 0;
  sockaddr_un addr;
  if (!guardSocketAddress(socketPath_, addr)) {
    error_ = QStringLiteral("the path %1 is too long for a local socket").arg(QString::fromStdString(socketPath_.string()));
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = guardErrno("cannot make a socket for", socketPath_, errno);
    return false;
  }
  // Whatever is there was left by a zdmain that held the lock before: this one holds it now.
  ::unlink(socketPath_.c_str());
  // The file is made with the socket's mode: 0600 from the start, never open to others (a
  // later start does not trust a socket file that is).
  (void)::fchmod(fd, 0600);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    error_ = guardErrno("cannot listen on", socketPath_, errno);
    ::close(fd);
    return false;
  }
  if (::chmod(socketPath_.c_str(), 0600) != 0) {
    error_ = guardErrno("cannot restrict", socketPath_, errno);
    ::close(fd);
    ::unlink(socketPath_.c_str());
    return false;
  }
  serverFd_ = fd;
  raise_ = std::move(raise);
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { acceptRequests(); });
  return true;
}

void StationGuard::acceptRequests() {
  // A connection is the whole request; it is answered at once, so the window thread never
  // waits for a peer.
  for (;;) {
    const int c = ::accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (peerIsThisUser(c)) {
      if (raise_) raise_();
      (void)::send(c, kCameForward, sizeof kCameForward - 1, MSG_NOSIGNAL);
    }
    ::close(c);
  }
}

StationGuard::Reply StationGuard::ask(int waitMs) const {
  Reply reply;
  sockaddr_un addr;
  if (!guardSocketAddress(socketPath_, addr)) return reply;
  // A socket file another user made or may open is not the holder's: no request goes to it.
  struct stat file {};
  if (::lstat(socketPath_.c_str(), &file) != 0 || !trustsSocketFile(file)) return reply;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Its queue of requests is full: earlier starts asked and it took none of them.
    if (errno == EAGAIN) reply.silent = true;
    ::close(fd);
    if (reply.silent) reply.pid = holderPid();
    return reply;
  }
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred || !trustsPeer(cred.uid)) {
    ::close(fd);
    return reply;
  }
  // The process that listens: the kernel noted it when the holder began to listen.
  reply.pid = cred.pid;
  char answer[sizeof kCameForward] = {};
  size_t got = 0;
  bool closed = false;
  pollfd p{fd, POLLIN, 0};
  // Bounded by waitMs in all: a signal only resumes the wait.
  int left = waitMs;
  while (got < sizeof kCameForward - 1 && left > 0) {
    const int ready = ::poll(&p, 1, 100 < left ? 100 : left);
    left -= 100;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    const ssize_t n = ::recv(fd, answer + got, sizeof kCameForward - 1 - got, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      closed = true;
      break;
    }
    got += size_t(n);
  }
  ::close(fd);
  reply.answered = got == sizeof kCameForward - 1 && std::memcmp(answer, kCameForward, got) == 0;
  // A holder that closed the request itself is alive, whatever it meant by it.
  reply.silent = !reply.answered && !closed && got == 0;
  return reply;
}

pid_t StationGuard::holderPid() const {
  struct stat lockFile {};
  if (::stat(lockPath_.c_str(), &lockFile) != 0) return 0;
  // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953174 0 EOF", the device in hex.
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(lockFile.st_dev), minor(lockFile.st_dev),
                static_cast<unsigned long long>(lockFile.st_ino));
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  pid_t found = 0;
  char line[256];
  while (!found && std::fgets(line, sizeof line, locks)) {
    char kind[16] = {}, device[64] = {};
    long pid = 0;
    // A lock another waits for is listed with "->" before its kind: not the holder.
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %63s", kind, &pid, device) == 3 && std::strcmp(kind, "FLOCK") == 0 &&
        std::strcmp(device, wanted) == 0 && pid > 0)
      found = pid_t(pid);
  }
  std::fclose(locks);
  return found;
}

}  // namespace shell
