#include "platform/audio/LengthCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fs/Fs.h"
#include "platform/ui/EndProgram.h"

namespace platform::audio {
namespace {

constexpr char kHeader[] = "zedra-lengths 1\n";
constexpr qsizetype kHeaderSize = sizeof kHeader - 1;

quint64 fnv1a(const QByteArray& bytes) {
  quint64 h = 1469598103934665603ULL;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

QByteArray encodeLine(const std::string& path, qint64 size, qint64 mtimeNs, const MeasuredLength& m) {
  QByteArray body = QByteArray::number(size) + ' ' + QByteArray::number(mtimeNs) + ' ' +
                    QByteArray::number(m.frames) + ' ' + QByteArray::number(m.rate) + ' ' +
                    QByteArray::number(m.channels) + ' ' + QByteArray::fromStdString(m.kind).toPercentEncoding() + ' ' +
                    QByteArray::fromStdString(path).toPercentEncoding("/");
  return QByteArray::number(fnv1a(body), 16).rightJustified(16, '0') + ' ' + body + '\n';
}

bool writeAll(int fd, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

LengthCache& LengthCache::instance() {
  static LengthCache* cache = [] {
    auto* created = new LengthCache;
    platform::atProgramExit([] { LengthCache::instance().flush(); });  // a normal end loses nothing
    return created;
  }();
  return *cache;
}

LengthCache::~LengthCache() {
  {
    Lock lock(mutex_);
    waitIdleLocked(lock);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::filesystem::path LengthCache::filePath() { return platform::fs::dataRoot() / "lengths.cache"; }

std::optional<FileVersion> LengthCache::versionOf(int fd, const std::filesystem::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) return std::nullopt;
  FileVersion v;
  v.path = absolute.string();
  v.size = st.st_size;
  v.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return v;
}

void LengthCache::reload() {
  Lock lock(mutex_);
  waitIdleLocked(lock);
  loaded_ = false;
}

int LengthCache::size() {
  Lock lock(mutex_);
  loadLocked(lock);
  return static_cast<int>(entries_.size());
}

void LengthCache::flush() {
  Lock lock(mutex_);
  waitIdleLocked(lock);
}

void LengthCache::holdWrites(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  wake_.notify_all();
}

void LengthCache::loadLocked(Lock& lock) {
  const std::filesystem::path file = filePath();
  for (;;) {
    if (loaded_ && file == file_) return;  // a new data root (tests) is read afresh
    // What is waiting belongs to the file it was measured for.
    if (!busyLocked()) break;
    waitIdleLocked(lock);
  }
  loaded_ = true;
  file_ = file;
  entries_.clear();
  next_ = 0;
  lines_ = 0;
  needsRewrite_ = false;
  haveHeader_ = false;

  QByteArray bytes;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(f);
  }
  if (!bytes.startsWith(QByteArrayView(kHeader, kHeaderSize))) {
    needsRewrite_ = true;  // not ours, or damaged at the start: replaced at the next measurement
    return;
  }
  // A last line without its line end was cut by a crash: rewritten before the next append.
  haveHeader_ = true;
  needsRewrite_ = !bytes.endsWith('\n');
  const QList<QByteArray> lines = bytes.mid(kHeaderSize).split('\n');
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    ++lines_;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 8) continue;
    const QByteArray body = line.mid(parts[0].size() + 1);
    bool ok = false;
    if (parts[0].toULongLong(&ok, 16) != fnv1a(body) || !ok) continue;
    Entry e;
    bool good[5] = {};
    e.size = parts[1].toLongLong(&good[0]);
    e.mtimeNs = parts[2].toLongLong(&good[1]);
    e.length.frames = parts[3].toLongLong(&good[2]);
    e.length.rate = parts[4].toInt(&good[3]);
    e.length.channels = parts[5].toInt(&good[4]);
    e.length.kind = QByteArray::fromPercentEncoding(parts[6]).toStdString();
    if (!std::all_of(std::begin(good), std::end(good), [](bool b) { return b; })) continue;
    if (e.length.frames <= 0 || e.length.rate <= 0 || e.length.channels <= 0) continue;
    e.order = next_++;
    entries_[QByteArray::fromPercentEncoding(parts[7]).toStdString()] = e;
  }
}

std::optional<MeasuredLength> LengthCache::find(const FileVersion& version) {
  Lock lock(mutex_);
  loadLocked(lock);
  const auto it = entries_.find(version.path);
  if (it == entries_.end() || it->second.size != version.size || it->second.mtimeNs != version.mtimeNs)
    return std::nullopt;
  return it->second.length;
}

namespace {

// Called for every entry when the file is rewritten: the name is taken without a path object.
bool isStaging(std::string_view path) {
  const size_t slash = path.rfind('/');
  return platform::fs::isStagingName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

void LengthCache::remember(const FileVersion& version, const MeasuredLength& length) {
  if (version.path.empty() || length.frames <= 0) return;
  Lock lock(mutex_);
  loadLocked(lock);
  Entry& e = entries_[version.path];
  if (e.size == version.size && e.mtimeNs == version.mtimeNs && e.length == length) return;
  e.size = version.size;
  e.mtimeNs = version.mtimeNs;
  e.length = length;
  e.order = next_++;
  const Entry copy = e;
  if (evictLocked()) rewriteWanted_ = true;
  if (!isStaging(version.path)) handOverLocked(lock, version.path, copy);
}

void LengthCache::renamed(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  const std::string fromKey = std::filesystem::absolute(from, ec).lexically_normal().string();
  if (ec) return;
  const std::string toKey = std::filesystem::absolute(to, ec).lexically_normal().string();
  if (ec || fromKey == toKey) return;
  struct stat st {};
  if (::stat(toKey.c_str(), &st) != 0) return;
  Lock lock(mutex_);
  loadLocked(lock);
  const auto it = entries_.find(fromKey);
  if (it == entries_.end()) return;
  Entry e = it->second;
  if (isStaging(fromKey)) entries_.erase(it);  // a staging name is never used again
  // A rename keeps the size and modification time; anything else is another version.
  const qint64 mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  if (e.size != st.st_size || e.mtimeNs != mtimeNs) return;
  e.order = next_++;
  entries_[toKey] = e;
  if (evictLocked()) rewriteWanted_ = true;
  if (!isStaging(toKey)) handOverLocked(lock, toKey, e);
}

bool LengthCache::evictLocked() {
  const size_t bound = static_cast<size_t>(std::max(maxEntries_, 1));
  if (entries_.size() <= bound) return false;
  const size_t excess = entries_.size() - bound;
  std::vector<std::pair<quint64, const std::string*>> oldest;
  oldest.reserve(entries_.size());
  for (const auto& [path, e] : entries_) oldest.emplace_back(e.order, &path);
  std::nth_element(oldest.begin(), oldest.begin() + static_cast<std::ptrdiff_t>(excess - 1), oldest.end());
  std::vector<std::string> gone;
  gone.reserve(excess);
  for (size_t i = 0; i < excess; ++i) gone.push_back(*oldest[i].second);
  for (const std::string& path : gone) entries_.erase(path);
  return true;
}

void LengthCache::handOverLocked(Lock& lock, const std::string& path, const Entry& e) {
  pending_.emplace_back(path, e);
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread([this] { writerLoop(); });
    } catch (const std::system_error&) {
      // No thread to be had: written here, as it was before there was a writer.
      writing_ = true;
      writePendingLocked(lock);
      writing_ = false;
      idle_.notify_all();
      return;
    }
  }
  wake_.notify_one();
}

void LengthCache::waitIdleLocked(Lock& lock) {
  if (!busyLocked()) return;
  ++waiters_;
  wake_.notify_one();
  idle_.wait(lock, [this] { return !busyLocked(); });
  --waiters_;
}

void LengthCache::writerLoop() {
  Lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || ((!pending_.empty() || rewriteWanted_) && (!held_ || waiters_ > 0)); });
    if (pending_.empty() && !rewriteWanted_) {
      if (stop_) return;
      continue;
    }
    writing_ = true;
    writePendingLocked(lock);
    writing_ = false;
    idle_.notify_all();
  }
}

void LengthCache::writePendingLocked(Lock& lock) {
  std::vector<std::pair<std::string, Entry>> batch;
  batch.swap(pending_);
  const std::filesystem::path file = file_;
  // Replaced versions stay in the file as dead lines until it is rewritten.
  const bool manyDead = lines_ > 2 * static_cast<qint64>(entries_.size()) + 100;
  const bool rewrite = std::exchange(rewriteWanted_, false) || !haveHeader_ || needsRewrite_ || manyDead;
  if (!rewrite) {
    lock.unlock();
    QByteArray bytes;
    for (const auto& [path, e] : batch) bytes += encodeLine(path, e.size, e.mtimeNs, e.length);
    bool ok = false;
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ok = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
      ::close(fd);
    }
    lock.lock();
    if (ok) {
      lines_ += static_cast<qint64>(batch.size());
      return;
    }
    needsRewrite_ = true;  // the file may end in part of a line
  }

  // The whole file from memory, oldest first; copied under the lock, written without it.
  batch.clear();
  batch.reserve(entries_.size());
  for (const auto& [path, e] : entries_)
    if (!isStaging(path)) batch.emplace_back(path, e);  // kept in memory only
  lock.unlock();
  std::sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
  QByteArray bytes(kHeader, kHeaderSize);
  for (const auto& [path, e] : batch) bytes += encodeLine(path, e.size, e.mtimeNs, e.length);

  // Named as the file layer names its temporary files, so that one left by a crash is
  // cleared away with theirs.
  const std::filesystem::path temp =
      file.parent_path() / (".~zedra-" + file.filename().string() + "-" + std::to_string(::getpid()) + "-0-0");
  bool ok = false;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && written && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
  }
  if (ok) {
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  lock.lock();
  if (ok) {
    lines_ = static_cast<qint64>(batch.size());
    needsRewrite_ = false;
    haveHeader_ = true;
  }
}

}  // namespace platform::audio
