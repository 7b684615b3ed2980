// Many files of one folder read by name, and read ahead on kept threads beside the caller.
#include "platform/fs/Background.h"
#include "platform/fs/FsInternal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::fs {

namespace {

// A name that is one component of a path as it stands: no separator, no "." or "..", no
// character a file name cannot hold.
bool isPlainName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  return std::none_of(name.begin(), name.end(), [](QChar c) { return isSeparator(c) || isForbiddenInName(c); });
}

// Opens a plain name inside an opened folder by its own spelling; -1 when it is not there so.
int openInFolder(int dirFd, const QString& name, std::string& scratch) {
  // Catalogue names are short ASCII: spelled into a buffer on the stack.
  char buf[256];
  const char* hostName = buf;
  if (name.size() < qsizetype(sizeof buf) &&
      std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
    for (qsizetype i = 0; i < name.size(); ++i) buf[i] = char(name[i].unicode());
    buf[name.size()] = '\0';
  } else {
    scratch = toHost(name);
    hostName = scratch.c_str();
  }
  return ::openat(dirFd, hostName, O_RDONLY | O_CLOEXEC);
}

}  // namespace

// The names read ahead and what the kept threads have read of them so far. Each side
// wakes the other only when it waits: the caller when its next name has come, the threads
// when half the bytes they may hold have been taken.
struct FolderReader::Ahead {
  static constexpr int kThreads = 3;
  static constexpr qsizetype kChunk = 32;     // names a thread takes at a time
  static constexpr qsizetype kWindow = 4096;  // bytes held for at most this many names
  static constexpr qsizetype kSkip = 16;      // names a read may pass over

  enum : unsigned char { Pending, Read, LeftToCaller };
  QStringList names;  // shared by the threads: read only through const access (at), never detached
  std::vector<QByteArray> bytes;
  std::vector<unsigned char> state;
  std::mutex mutex;
  std::condition_variable forThreads, forCaller;
  qsizetype handedOut = 0;  // names taken on by the threads
  qsizetype taken = 0;      // names the caller has passed
  int threadsLeft = 0;
  int threadsWaiting = 0;
  bool callerWaiting = false;
  bool stop = false;
  std::thread::id caller;
  std::vector<std::unique_ptr<BackgroundTask>> threads;

  void run(int dirFd) {
    // A task that found no free thread runs on the caller, which then reads for itself.
    if (std::this_thread::get_id() != caller) readChunks(dirFd);
    std::lock_guard lock(mutex);
    --threadsLeft;
    forCaller.notify_one();
  }

  void readChunks(int dirFd) {
    std::string scratch;
    std::vector<std::optional<QByteArray>> got;
    const qsizetype n = names.size();
    for (;;) {
      qsizetype from = 0, to = 0;
      {
        std::unique_lock lock(mutex);
        ++threadsWaiting;
        forThreads.wait(lock, [&] { return stop || handedOut >= n || handedOut < taken + kWindow; });
        --threadsWaiting;
        if (stop || handedOut >= n) return;
        from = handedOut;
        to = std::min(n, from + kChunk);
        handedOut = to;
      }
      got.assign(size_t(to - from), std::nullopt);
      for (qsizetype i = from; i < to; ++i) {
        if (!isPlainName(names.at(i))) continue;
        Fd fd(openInFolder(dirFd, names.at(i), scratch));
        if (fd.get() < 0) continue;
        bool failed = false;
        QByteArray b = readOpened(fd.get(), [&](int) { failed = true; });
        if (!failed) got[size_t(i - from)] = std::move(b);
      }
      std::lock_guard lock(mutex);
      for (qsizetype i = from; i < to; ++i) {
        std::optional<QByteArray>& g = got[size_t(i - from)];
        state[size_t(i)] = g ? Read : LeftToCaller;
        if (g) bytes[size_t(i)] = std::move(*g);
      }
      if (callerWaiting) forCaller.notify_one();
    }
  }

  // The bytes read ahead for the next name, or nothing when the caller reads it itself.
  std::optional<QByteArray> take(const QString& name) {
    std::optional<QByteArray> out;
    std::unique_lock lock(mutex);
    const qsizetype limit = std::min(names.size(), taken + kSkip);
    qsizetype i = taken;
    while (i < limit && names.at(i) != name) ++i;
    if (i >= limit) return out;
    if (state[size_t(i)] == Pending && threadsLeft > 0) {
      callerWaiting = true;
      forCaller.wait(lock, [&] { return state[size_t(i)] != Pending || threadsLeft == 0; });
      callerWaiting = false;
    }
    for (qsizetype j = taken; j < i; ++j) bytes[size_t(j)] = QByteArray();
    taken = i + 1;
    if (state[size_t(i)] == Read) out = std::move(bytes[size_t(i)]);
    bytes[size_t(i)] = QByteArray();
    if (threadsWaiting > 0 && taken + kWindow - handedOut >= kWindow / 2) forThreads.notify_all();
    return out;
  }

  void end() {
    {
      std::lock_guard lock(mutex);
      stop = true;
      forThreads.notify_all();
    }
    threads.clear();  // waits for each
  }
};

FolderReader::FolderReader(const QString& winFolder) : win_(winFolder) {
  try {
    const Parsed p = parse(winFolder);
    win_ = p.full();
    host_ = resolveParsed(p, win_);
    dirFd_ = ::open(host_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } catch (const FileError&) {
    dirFd_ = -1;  // each read meets the error itself
  }
}

FolderReader::~FolderReader() {
  if (ahead_) ahead_->end();  // before the folder it reads in closes
  if (dirFd_ >= 0) ::close(dirFd_);
}

QString FolderReader::pathOf(const QString& name) const {
  return win_.endsWith(QLatin1Char('\\')) ? win_ + name : win_ + QLatin1Char('\\') + name;
}

void FolderReader::readAhead(const QStringList& names) {
  if (ahead_) ahead_->end();
  ahead_.reset();
  // A test fault must meet every read, so nothing is read around it.
  if (dirFd_ < 0 || names.isEmpty() || faultsSet()) return;
  auto a = std::make_shared<Ahead>();
  a->names = names;
  a->bytes.resize(size_t(names.size()));
  a->state.assign(size_t(names.size()), Ahead::Pending);
  a->caller = std::this_thread::get_id();
  a->threadsLeft = Ahead::kThreads;
  ahead_ = a;
  for (int t = 0; t < Ahead::kThreads; ++t)
    a->threads.push_back(
        std::make_unique<BackgroundTask>(BackgroundTask::HereIfBusy{}, [a, fd = dirFd_] { a->run(fd); }));
}

QByteArray FolderReader::read(const QString& name) {
  if (ahead_) {
    std::optional<QByteArray> got = ahead_->take(name);
    if (got && !faultsSet()) return std::move(*got);
  }
  if (dirFd_ >= 0 && isPlainName(name) && !faultsSet()) {
    std::string scratch;
    Fd fd(openInFolder(dirFd_, name, scratch));
    if (fd.get() >= 0) return readOpened(fd.get(), [&](int err) { failErrno(err, host_ / toHost(name), pathOf(name)); });
  }
  return readAll(pathOf(name));
}

}  // namespace platform::fs
