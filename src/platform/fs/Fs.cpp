#include "platform/fs/Fs.h"

#include "platform/fs/Background.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::fs {

namespace stdfs = std::filesystem;

FileError::FileError(int number, const QString& what)
    : std::runtime_error(what.toStdString()), number_(number) {}

QString errorText(int number) {
  switch (number) {
    case BadFileName: return QStringLiteral("Bad file name");
    case FileNotFound: return QStringLiteral("File not found");
    case FileAlreadyOpen: return QStringLiteral("File already open");
    case DiskFull: return QStringLiteral("Disk full");
    case InputPastEnd: return QStringLiteral("Input past end of file");
    case DeviceUnavailable: return QStringLiteral("Device unavailable");
    case PermissionDenied: return QStringLiteral("Permission denied");
    case DiskNotReady: return QStringLiteral("Disk not ready");
    case PathFileAccess: return QStringLiteral("Path/File access error");
    case PathNotFound: return QStringLiteral("Path not found");
    default: return QStringLiteral("File error %1").arg(number);
  }
}

namespace {

// ---------------------------------------------------------------------------
// Program-wide state. The audio thread may resolve paths and check faults, so
// everything here is read and written under the mutex; file-system work is done
// outside it so that a slow fsync never holds up another thread.
struct Fault {
  QString key;  // case-folded full Windows path
  int number;
};

struct State {
  bool rootLoaded = false;
  stdfs::path root;
  QChar drive = QLatin1Char('C');
  std::array<QString, 26> dirs;  // "" means the root; else "ZEDRA\SUB"
  std::vector<Fault> faults;
  std::vector<Fault> commitFaults;
  std::function<void(const stdfs::path&)> folderSyncObserver;
  std::vector<std::string> copyFoldersSeen;  // folders a copy went to: their clean-up is done
};

std::mutex& mutex() {
  static std::mutex m;
  return m;
}
State& state() {
  static State s;
  return s;
}

stdfs::path readRootFromEnvironment() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  stdfs::path base;
  if (xdg && *xdg && stdfs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = stdfs::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "zedra";
}

[[noreturn]] void fail(int number, const QString& winPath) {
  throw FileError(number, errorText(number) + QStringLiteral(": ") + winPath);
}

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
QChar upperLetter(QChar c) { return c.toUpper(); }
int driveIndex(QChar upper) { return upper.unicode() - u'A'; }

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// Characters a Windows file name can never hold; ":" after the drive is ordinary.
bool isForbiddenInName(QChar c) {
  switch (c.unicode()) {
    case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
      return true;
    default:
      return isControl(c);
  }
}

// Temporary files of rewrites (and staged copies) are hidden and carry this mark, so that
// listings never show one left by a crash. Their names end in "-<pid>-<counter>-<random>".
const char kTempMark[] = ".~zedra-";

QString toQ(const stdfs::path& p) { return QString::fromStdString(p.string()); }
std::string toHost(const QString& s) { return s.toStdString(); }

// A Windows path taken apart: drive letter (upper case) and the components below its root.
struct Parsed {
  QChar drive;
  QStringList parts;
  QString full() const {
    return QString(drive) + QStringLiteral(":\\") + parts.join(QLatin1Char('\\'));
  }
};

QStringList splitComponents(QStringView text) {
  QStringList out;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      if (i > start) out << text.mid(start, i - start).toString();
      start = i + 1;
    }
  }
  return out;
}

void validateParts(const QStringList& parts, const QString& winPath, bool allowWildcards) {
  for (const QString& part : parts) {
    if (part == QLatin1String(".") || part == QLatin1String("..")) fail(BadFileName, winPath);
    for (QChar c : part) {
      if (allowWildcards && (c == QLatin1Char('*') || c == QLatin1Char('?'))) continue;
      if (isForbiddenInName(c)) fail(BadFileName, winPath);
    }
  }
}

// Splits a Windows path; relative names take the current drive and that drive's
// current directory. Throws 52 for empty names, "." / "..", control characters.
Parsed parse(const QString& winPath, bool allowWildcards = false) {
  if (winPath.isEmpty()) fail(BadFileName, winPath);
  Parsed p;
  QStringView rest(winPath);
  QString curDir;
  {
    std::lock_guard lock(mutex());
    State& s = state();
    if (winPath.size() >= 2 && winPath[1] == QLatin1Char(':') && isAsciiLetter(winPath[0])) {
      p.drive = upperLetter(winPath[0]);
      rest = rest.mid(2);
    } else {
      p.drive = s.drive;
    }
    curDir = s.dirs[driveIndex(p.drive)];
  }
  if (rest.isEmpty() || !isSeparator(rest[0])) p.parts = splitComponents(curDir);
  p.parts += splitComponents(rest);
  validateParts(p.parts, winPath, allowWildcards);
  return p;
}

stdfs::path rootPath() {
  std::lock_guard lock(mutex());
  State& s = state();
  if (!s.rootLoaded) {
    s.root = readRootFromEnvironment();
    s.rootLoaded = true;
  }
  return s.root;
}

bool isDir(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_directory(p, ec);
}
bool isRegular(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_regular_file(p, ec);
}
bool lexists(const stdfs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool equalAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Case-insensitive look-ups in large folders: an audio folder holds a file or two per
// catalogue id, and a player asks for names that do not exist (".wav" of an MP3 item) at
// every item. A folder's names are indexed once and the index is reused while the folder's
// modification time is unchanged. A folder changed in the last two seconds is read afresh,
// so that a coarse clock never hides a file created since.
struct FolderIndex {
  timespec mtime{};
  std::unordered_map<std::string, std::string> byFolded;  // ASCII-folded name -> smallest exact name
};

std::string foldAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Calls `visit` with each name of a folder but "." and ".."; false when the folder could
// not be read to its end. Plain readdir: a look-up in a folder of thousands of files
// builds no path object per entry.
template <typename Visit>
bool forEachName(const stdfs::path& folder, Visit&& visit) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    visit(name);
  }
  const bool complete = errno == 0;
  ::closedir(d);
  return complete;
}

std::mutex& indexMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, FolderIndex>& folderIndexes() {
  static std::unordered_map<std::string, FolderIndex> m;
  return m;
}

// The indexed answer for an ASCII name; nullopt when the folder is not indexable now.
std::optional<std::optional<std::string>> findInIndex(const stdfs::path& folder, const std::string& hostName) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec - st.st_mtim.tv_sec < 2) return std::nullopt;
  std::lock_guard lock(indexMutex());
  FolderIndex& index = folderIndexes()[folder.string()];
  if (index.mtime.tv_sec != st.st_mtim.tv_sec || index.mtime.tv_nsec != st.st_mtim.tv_nsec ||
      index.byFolded.empty()) {
    index.byFolded.clear();
    const bool complete = forEachName(folder, [&](const char* name) {
      std::string entry(name);
      auto [slot, added] = index.byFolded.try_emplace(foldAscii(entry), entry);
      if (!added && entry < slot->second) slot->second = std::move(entry);
    });
    if (!complete) {
      index.byFolded.clear();
      return std::nullopt;
    }
    index.mtime = st.st_mtim;
  }
  const auto found = index.byFolded.find(foldAscii(hostName));
  if (found == index.byFolded.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

// The name in a folder that equals `name` ignoring case; the smallest by exact
// name when several do, so that the choice never depends on directory order.
std::optional<std::string> findIgnoringCase(const stdfs::path& folder, const QString& name) {
  const std::string hostName = toHost(name);
  const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    if (auto indexed = findInIndex(folder, hostName)) return *indexed;
  }
  std::optional<std::string> best;
  forEachName(folder, [&](const char* entry) {
    if (ascii) {
      // Large audio folders: a plain byte comparison settles the common case.
      if (!equalAsciiIgnoringCase(entry, hostName)) return;
    } else if (QString::fromUtf8(entry).compare(name, Qt::CaseInsensitive) != 0) {
      return;
    }
    if (!best || entry < *best) best = std::string(entry);
  });
  return best;
}

// Host path of parsed components: existing components matched exactly, then ignoring case.
// The host path the components name exactly. When it exists, the component-by-component
// look-up below gives the same path (every component matches by exact name), so callers
// try it first and walk only when it is missing.
stdfs::path exactPath(const Parsed& p) {
  std::string host = rootPath().string();
  host.reserve(host.size() + 16 + size_t(p.parts.size()) * 16);
  host += "/drives/";
  host += char(p.drive.unicode());
  for (const QString& part : p.parts) {
    host += '/';
    host += toHost(part);
  }
  return stdfs::path(std::move(host));
}

stdfs::path resolveParsed(const Parsed& p, const QString& winPath) {
  const stdfs::path base = rootPath() / "drives" / std::string(1, char(p.drive.unicode()));
  stdfs::path cur = base;
  qsizetype walked = 0;  // components matched so far
  if (!p.parts.isEmpty()) {
    stdfs::path exact = exactPath(p);
    if (lexists(exact)) return exact;
    // A new or missing file in a folder named exactly (the common case): only its own
    // name is looked for.
    if (p.parts.size() > 1 && isDir(exact.parent_path())) {
      cur = exact.parent_path();
      walked = p.parts.size() - 1;
    }
  }
  if (walked == 0 && !isDir(base)) fail(DeviceUnavailable, winPath);
  bool existing = true;
  for (qsizetype i = walked; i < p.parts.size(); ++i) {
    const QString& part = p.parts[i];
    const std::string name = toHost(part);
    if (existing) {
      if (lexists(cur / name)) {
        cur /= name;
        continue;
      }
      // A staging name is this layer's own and exact: no other case of it is looked for.
      if (name.rfind(kTempMark, 0) != 0) {
        if (auto found = findIgnoringCase(cur, part)) {
          cur /= *found;
          continue;
        }
      }
      existing = false;
    }
    cur /= name;
  }
  // Components are checked above; this guards the rule itself: nothing below a
  // drive folder may climb out of it (the drive folder itself may be a link).
  for (const auto& element : cur.lexically_relative(base)) {
    if (element == "..") fail(BadFileName, winPath);
  }
  return cur;
}

// Maps an errno to the classic number. ENOENT is 53 when the folder exists, else 76.
[[noreturn]] void failErrno(int err, const stdfs::path& host, const QString& winPath,
                            bool folderOperation = false) {
  switch (err) {
    case ENOENT:
      if (!folderOperation && isDir(host.parent_path())) fail(FileNotFound, winPath);
      fail(PathNotFound, winPath);
    case ENOTDIR:
      fail(PathNotFound, winPath);
    case ENOSPC:
    case EDQUOT:
      fail(DiskFull, winPath);
    case EACCES:
    case EPERM:
    case EROFS:
      fail(PermissionDenied, winPath);
    case ENAMETOOLONG:
    case EILSEQ:
      fail(BadFileName, winPath);
    case EIO:
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      fail(DiskNotReady, winPath);
    default:
      fail(PathFileAccess, winPath);
  }
}

QString faultKey(const QString& winPath) {
  try {
    return parse(winPath, true).full().toCaseFolded();
  } catch (const FileError&) {
    return winPath.toCaseFolded();
  }
}

bool faultCovers(const QString& faultKey, const QString& key) {
  if (key == faultKey) return true;
  if (faultKey.endsWith(QLatin1Char('\\'))) return key.startsWith(faultKey);
  return key.size() > faultKey.size() && key.startsWith(faultKey) &&
         key[faultKey.size()] == QLatin1Char('\\');
}

std::optional<int> findFault(const std::vector<Fault>& faults, const QString& key) {
  for (const Fault& f : faults) {
    if (faultCovers(f.key, key)) return f.number;
  }
  return std::nullopt;
}

void setFault(std::vector<Fault>& faults, const QString& key, int number) {
  std::erase_if(faults, [&](const Fault& f) { return f.key == key; });
  if (number != 0) faults.push_back({key, number});
}

// Test hook: a failure after the data is written but before it is committed.
void checkCommitFault(const QString& fullWinPath) {
  const QString key = faultKey(fullWinPath);
  std::optional<int> n;
  {
    std::lock_guard lock(mutex());
    n = findFault(state().commitFaults, key);
  }
  if (n) fail(*n, fullWinPath);
}

// Parses, checks injected faults and resolves: the start of every operation.
struct Target {
  Parsed parsed;
  QString win;  // full Windows form
  stdfs::path host;
};
Target prepare(const QString& winPath) {
  Target t;
  t.parsed = parse(winPath);
  t.win = t.parsed.full();
  checkFault(t.win);
  t.host = resolveParsed(t.parsed, t.win);
  return t;
}

// ---------------------------------------------------------------------------
// Low-level helpers on descriptors.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Close reporting its error (a full disk may show only here).
  int close() {
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || ::close(fd) == 0) return 0;
    return errno == EINTR ? 0 : errno;  // on Linux the descriptor is closed even then
  }

 private:
  int fd_;
};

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

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when fd is still the file the path names.
bool stillNamed(int fd, const stdfs::path& host) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(host.c_str(), &b) == 0 && sameFile(a, b);
}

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

// ---------------------------------------------------------------------------
std::atomic<unsigned> tempCounter{0};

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

void forgetFolder(const stdfs::path& folder);

// Renames without replacing a file of the new name: 0 or an errno (EEXIST when one is
// there). File systems without the flag get a look first.
int renameNoReplace(const stdfs::path& from, const stdfs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (lexists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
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

// Removes the temporary files that processes which no longer run left in a folder (a
// rewrite killed before its rename). Those of running processes are being written. A
// whole staged copy whose item has no file at all (a crash came between its measurement
// and its rename into place) is put in place instead: it is the only audio the item has.
void removeStaleTemporaries(const stdfs::path& folder) {
  std::vector<std::string> stale;
  forEachName(folder, [&](const char* name) {
    if (std::strncmp(name, kTempMark, sizeof kTempMark - 1) != 0) return;  // nearly every name
    const pid_t owner = temporaryOwner(name);
    if (owner <= 0 || owner == ::getpid() || processRuns(owner)) return;
    stale.emplace_back(name);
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

// Writes a file whole through a temporary file in the same folder, under the target's
// lock: the target holds the old or the new contents, never part of them. `fill(fd,
// appended)` writes the data and returns 0 or an errno. With sizeRead >= 0, the whole
// records appended to the target past sizeRead are handed to fill and returned.
template <typename Fill>
QByteArray replaceAtomically(const Target& t, qint64 sizeRead, Fill&& fill,
                             const std::function<void()>& beforeReplace = {}) {
  const stdfs::path folder = t.host.parent_path();
  if (!isDir(folder)) fail(PathNotFound, t.win);
  removeStaleTemporaries(folder);
  static thread_local std::mt19937 rng{std::random_device{}()};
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
    QByteArray appended;
    if (hadOld && sizeRead >= 0 && S_ISREG(old.st_mode) && old.st_size > sizeRead) {
      appended = readRange(current.get(), off_t(sizeRead), old.st_size);
      appended.truncate(appended.lastIndexOf('\n') + 1);  // a torn last record is not kept
    }

    stdfs::path temp;
    Fd fd;
    for (int tries = 0;; ++tries) {
      temp = folder / (kTempMark + base + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(tempCounter++) + "-" + std::to_string(rng() % 999999 + 1));  // never a staged copy's "-0"
      fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd.get() >= 0) break;
      if (errno != EEXIST || tries > 20) failErrno(errno, t.host, t.win);
    }
    bool raced = false;
    try {
      if (hadOld) (void)::fchmod(fd.get(), old.st_mode & 07777);
      int err = fill(fd.get(), appended);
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
    return appended;
  }
  fail(PathFileAccess, t.win);
}

// Ordinary files and folders of a host folder as (name, isFolder), skipping our temporaries.
// The entry type comes with the listing; only links and entries of unknown type cost a
// stat (a link counts as what it points to).
struct Entry {
  QString name;
  bool folder;
};
std::vector<Entry> readFolder(const stdfs::path& folder, const QString& winPath) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) failErrno(errno, folder, winPath, true);
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{d};
  const int dfd = ::dirfd(d);
  std::vector<Entry> out;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) failErrno(errno, folder, winPath, true);
      break;
    }
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (std::strncmp(name, kTempMark, sizeof kTempMark - 1) == 0) continue;
    bool regular = e->d_type == DT_REG, directory = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(dfd, name, &st, 0) != 0) continue;
      regular = S_ISREG(st.st_mode);
      directory = S_ISDIR(st.st_mode);
    }
    if (regular || directory) out.push_back({QString::fromUtf8(name), directory});
  }
  return out;
}

bool isAscii(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Sorts entries by name ignoring case, equal names by exact name.
void sortEntries(std::vector<Entry>& entries) {
  QStringList names;
  names.reserve(qsizetype(entries.size()));
  for (const Entry& e : entries) names << e.name;
  const std::vector<qsizetype> order = orderIgnoringCase(names, true);
  names.clear();
  // Each name is copied afresh in the sorted order, so that the names lie in memory in the
  // order every pass over the listing walks them, not in the order the folder gave them.
  std::vector<Entry> out;
  out.reserve(entries.size());
  for (const qsizetype i : order) out.push_back({QString(entries[size_t(i)].name.constData(), entries[size_t(i)].name.size()), entries[size_t(i)].folder});
  entries = std::move(out);
}

// Listings of large folders (the catalogue holds a file per recording, and a load lists it
// once per kind) are kept while the folder is unchanged, on the same rule as the name
// index: the folder's identity and modification time are the same, and it was not changed
// in the last two seconds (a coarse clock could hide a later change). This layer's own
// changes to a folder drop its listing at once.
constexpr size_t kCachedListingSize = 512;
struct CachedListing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::shared_ptr<const std::vector<Entry>> entries;
};
std::mutex& listingMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, CachedListing>& listings() {
  static std::unordered_map<std::string, CachedListing> m;
  return m;
}

// Forgets what is known of a folder's names after this layer changed them.
void forgetFolder(const stdfs::path& folder) {
  {
    std::lock_guard lock(listingMutex());
    listings().erase(folder.string());
  }
  std::lock_guard lock(indexMutex());
  folderIndexes().erase(folder.string());
}

// Files and folders of a host folder in the listing order.
std::shared_ptr<const std::vector<Entry>> folderEntries(const stdfs::path& folder, const QString& winPath) {
  struct stat st {};
  bool cacheable = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (cacheable) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    cacheable = now.tv_sec - st.st_mtim.tv_sec >= 2;
  }
  const std::string key = folder.string();
  if (cacheable) {
    std::lock_guard lock(listingMutex());
    const auto it = listings().find(key);
    if (it != listings().end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.entries;
  }
  std::vector<Entry> entries = readFolder(folder, winPath);
  sortEntries(entries);
  auto shared = std::make_shared<const std::vector<Entry>>(std::move(entries));
  std::lock_guard lock(listingMutex());
  if (cacheable && shared->size() >= kCachedListingSize) listings()[key] = {st.st_dev, st.st_ino, st.st_mtim, shared};
  else listings().erase(key);
  return shared;
}

char16_t foldChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
  return c.toCaseFolded().unicode();
}

// * any run of characters, ? one character, ignoring case.
bool matchOne(QStringView pattern, QStringView name) {
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == QLatin1Char('?') || foldChar(pattern[p]) == foldChar(name[n]))) {
      ++p;
      ++n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

QStringList splitPatterns(const QString& patterns) {
  QStringList out;
  for (const QString& raw : patterns.split(QLatin1Char(';'))) {
    QString p = raw.trimmed();
    if (p.isEmpty()) continue;
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // classic: "*.*" is every file
    out << p;
  }
  if (out.isEmpty()) out << QStringLiteral("*");
  return out;
}

bool matchesAny(const QStringList& patterns, const QString& name) {
  for (const QString& p : patterns) {
    if (matchOne(p, name)) return true;
  }
  return false;
}

Target prepareFolder(const QString& winDir) {
  Target t = prepare(winDir);
  if (!isDir(t.host)) fail(PathNotFound, t.win);
  return t;
}

bool hasWildcard(const QString& s) {
  return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// Splits "C:\ZDDATA\M*.DAT" into the folder "C:\ZDDATA" and the pattern "M*.DAT".
std::pair<QString, QString> splitFolderAndPattern(const QString& winPattern) {
  qsizetype cut = -1;
  for (qsizetype i = winPattern.size() - 1; i >= 0; --i) {
    if (isSeparator(winPattern[i])) {
      cut = i;
      break;
    }
  }
  const bool hasDrive =
      winPattern.size() >= 2 && winPattern[1] == QLatin1Char(':') && isAsciiLetter(winPattern[0]);
  QString folder, pattern;
  if (cut >= 0) {
    folder = winPattern.left(cut + 1);
    pattern = winPattern.mid(cut + 1);
  } else if (hasDrive) {
    folder = winPattern.left(2);
    pattern = winPattern.mid(2);
  } else {
    folder = QString();
    pattern = winPattern;
  }
  return {folder, pattern};
}

QString folderOrCurrent(const QString& folder) {
  return folder.isEmpty() ? CurDir() : folder;
}

}  // namespace

bool matchesPattern(QStringView pattern, QStringView name) { return matchOne(pattern, name); }

std::vector<qsizetype> orderIgnoringCase(const QStringList& texts, bool exactTies) {
  std::vector<qsizetype> order(size_t(texts.size()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
  const auto tie = [&texts, exactTies](qsizetype a, qsizetype b) { return exactTies && texts[a] < texts[b]; };
  if (!std::all_of(texts.begin(), texts.end(), isAscii)) {
    std::stable_sort(order.begin(), order.end(), [&texts, &tie](qsizetype a, qsizetype b) {
      const int c = QString::compare(texts[a], texts[b], Qt::CaseInsensitive);
      return c != 0 ? c < 0 : tie(a, b);
    });
    return order;
  }
  // ASCII texts (nearly all) sort by lower-case keys made once, the same order as the
  // comparison ignoring case, kept side by side in one buffer: a catalogue's hundred
  // thousand names make no text per key.
  std::string keys;
  keys.reserve(size_t(std::accumulate(texts.begin(), texts.end(), qsizetype(0),
                                      [](qsizetype n, const QString& t) { return n + t.size(); })));
  std::vector<size_t> ends(order.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    for (const QChar c : texts[qsizetype(i)]) {
      const char16_t u = c.unicode();
      keys += char(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u);
    }
    ends[i] = keys.size();
  }
  const std::string_view all(keys);
  const auto key = [&all, &ends](qsizetype i) {
    const size_t begin = i == 0 ? 0 : ends[size_t(i) - 1];
    return all.substr(begin, ends[size_t(i)] - begin);
  };
  std::stable_sort(order.begin(), order.end(), [&key, &tie](qsizetype a, qsizetype b) {
    const std::string_view ka = key(a);
    const std::string_view kb = key(b);
    return ka != kb ? ka < kb : tie(a, b);
  });
  return order;
}

std::vector<qsizetype> putInOrderIgnoringCase(QStringList& texts, QList<int>& data) {
  const std::vector<qsizetype> order = orderIgnoringCase(texts);
  QStringList orderedTexts;
  QList<int> orderedData;
  orderedTexts.reserve(texts.size());
  orderedData.reserve(data.size());
  for (const qsizetype at : order) {
    orderedTexts.append(std::move(texts[at]));
    if (at < data.size()) orderedData.append(data[at]);
  }
  texts = std::move(orderedTexts);
  data = std::move(orderedData);
  return order;
}

// ---------------------------------------------------------------------------

stdfs::path dataRoot() { return rootPath(); }

stdfs::path driveFolder(QChar letter) {
  return rootPath() / "drives" / std::string(1, char(letter.toUpper().toLatin1()));
}

void initialise() {
  std::error_code ec;
  const stdfs::path c = driveFolder(QLatin1Char('C'));
  stdfs::create_directories(c, ec);
  if (ec) failErrno(ec.value(), c, QStringLiteral("C:\\"), true);
  // Rewrites killed before their rename leave temporary files: those in drive C and its
  // folders go now, any other before the next rewrite in its folder. Other drives (music
  // disks, network mounts that may hang) are not walked at start.
  removeStaleTemporaries(c);
  for (stdfs::directory_iterator it(c, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    if (isDir(it->path())) removeStaleTemporaries(it->path());
  }
}

void resetForTests() {
  {
    std::lock_guard lock(mutex());
    State& s = state();
    s = State{};
    s.root = readRootFromEnvironment();
    s.rootLoaded = true;
  }
  initialise();
}

QList<QChar> drives() {
  QList<QChar> out;
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    if (driveExists(QChar(c))) out << QChar(c);
  }
  return out;
}

bool driveExists(QChar letter) {
  if (!isAsciiLetter(letter)) return false;
  return isDir(driveFolder(letter));
}

QString driveLabel(QChar letter) {
  if (!isAsciiLetter(letter)) return {};
  std::error_code ec;
  const stdfs::path link = driveFolder(letter);
  if (!stdfs::is_symlink(link, ec)) return {};
  stdfs::path target = stdfs::read_symlink(link, ec);
  if (ec) return {};
  while (!target.empty() && target.filename().empty() && target != target.parent_path()) {
    target = target.parent_path();
  }
  return toQ(target.filename());
}

QChar currentDrive() {
  std::lock_guard lock(mutex());
  return state().drive;
}

void ChDrive(const QString& drive) {
  if (drive.isEmpty()) return;
  if (!isAsciiLetter(drive[0])) fail(DeviceUnavailable, drive);
  const QChar letter = upperLetter(drive[0]);
  checkFault(QString(letter) + QStringLiteral(":\\"));
  if (!driveExists(letter)) fail(DeviceUnavailable, drive);
  std::lock_guard lock(mutex());
  state().drive = letter;
}

void ChDir(const QString& path) {
  const Target t = prepare(path);
  if (!isDir(t.host)) fail(PathNotFound, t.win);
  // Store the names as they are on disk so that CurDir shows the folder's own spelling.
  const stdfs::path base = driveFolder(t.parsed.drive);
  QStringList onDisk;
  for (const auto& element : t.host.lexically_relative(base)) {
    if (element != ".") onDisk << toQ(element);
  }
  std::lock_guard lock(mutex());
  state().dirs[driveIndex(t.parsed.drive)] = onDisk.join(QLatin1Char('\\'));
}

QString CurDir(QChar drive) {
  QChar letter;
  QString dir;
  {
    std::lock_guard lock(mutex());
    letter = drive.isNull() ? state().drive : drive;
    if (!isAsciiLetter(letter)) fail(DeviceUnavailable, QString(letter));
    letter = upperLetter(letter);
    dir = state().dirs[driveIndex(letter)];
  }
  if (!driveExists(letter)) fail(DeviceUnavailable, QString(letter) + QLatin1Char(':'));
  return QString(letter) + QStringLiteral(":\\") + dir;
}

QString fullPath(const QString& winPath) { return parse(winPath).full(); }

stdfs::path resolve(const QString& winPath) {
  const Parsed p = parse(winPath);
  return resolveParsed(p, p.full());
}

bool exists(const QString& winPath) {
  try {
    const Target t = prepare(winPath);
    return lexists(t.host) && (isDir(t.host) || isRegular(t.host));
  } catch (const FileError&) {
    return false;
  }
}

bool fileExists(const QString& winPath) {
  try {
    return isRegular(prepare(winPath).host);
  } catch (const FileError&) {
    return false;
  }
}

bool dirExists(const QString& winPath) {
  try {
    return isDir(prepare(winPath).host);
  } catch (const FileError&) {
    return false;
  }
}

// Ordinary files of a folder matching any of the ";"-joined patterns, sorted.
static QStringList matchingFiles(const Target& t, const QString& patterns) {
  const QStringList pats = splitPatterns(patterns);
  QStringList out;
  const auto entries = folderEntries(t.host, t.win);
  // A name beginning with "." is a hidden file: listings show ordinary files only.
  for (const Entry& e : *entries)
    if (!e.folder && !e.name.startsWith(u'.') && matchesAny(pats, e.name)) out << e.name;
  return out;
}

QStringList listFiles(const QString& winDir, const QString& patterns) {
  return matchingFiles(prepareFolder(winDir), patterns);
}

QStringList listDirs(const QString& winDir) {
  const Target t = prepareFolder(winDir);
  QStringList out;
  const auto entries = folderEntries(t.host, t.win);
  for (const Entry& e : *entries)
    if (e.folder) out << e.name;
  return out;
}

QStringList dir(const QString& winPattern) {
  auto [folder, pattern] = splitFolderAndPattern(winPattern);
  folder = folderOrCurrent(folder);
  validateParts(splitComponents(pattern), winPattern, true);
  const Target t = prepare(folder);
  if (!isDir(t.host)) return {};
  return matchingFiles(t, pattern);
}

// Reads from the start of fd to its end; 0 or the errno (EISDIR for a folder).
static int readToEnd(int fd, QByteArray& out) {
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

// Reads an opened file whole. No lock for the read: a rewrite replaces the file by a
// rename, so the descriptor holds the old or the new file whole. Only an append can be
// caught half-way; its record is one line, so a file that does not end in a line feed is
// read again under the shared lock, which waits for the append to finish (or to be cut
// back). `failed(errno)` reports an error and does not return.
template <class Failed>
static QByteArray readOpened(int fd, Failed failed) {
  QByteArray out;
  if (int err = readToEnd(fd, out)) failed(err);
  if (!out.isEmpty() && !out.endsWith('\n')) {
    takeLock(fd, LOCK_SH);
    if (int err = readToEnd(fd, out)) failed(err);
  }
  return out;
}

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

namespace {
bool faultsSet() {
  std::lock_guard lock(mutex());
  return !state().faults.empty();
}

// A name that is one component of a path as it stands: no separator, no "." or "..", no
// character a file name cannot hold.
bool isPlainName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  return std::none_of(name.begin(), name.end(), [](QChar c) { return isSeparator(c) || isForbiddenInName(c); });
}
}  // namespace

namespace {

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
    a->threads.push_back(std::make_unique<BackgroundTask>([a, fd = dirFd_] { a->run(fd); }));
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

void writeAtomic(const QString& winPath, const QByteArray& contents, const std::function<void()>& beforeReplace) {
  const Target t = prepare(winPath);
  replaceAtomically(
      t, -1, [&](int fd, const QByteArray&) { return writeAll(fd, contents.constData(), size_t(contents.size())); },
      beforeReplace);
}

QByteArray rewriteKeepingAppends(const QString& winPath, qint64 sizeRead,
                                 const std::function<QByteArray(const QByteArray& appended)>& build) {
  const Target t = prepare(winPath);
  return replaceAtomically(t, sizeRead, [&](int fd, const QByteArray& appended) {
    const QByteArray contents = build(appended);
    return writeAll(fd, contents.constData(), size_t(contents.size()));
  });
}

QByteArray rewriteKeepingAppends(const QString& winPath, qint64 sizeRead, const QByteArray& contents) {
  return rewriteKeepingAppends(winPath, sizeRead, [&](const QByteArray& appended) { return contents + appended; });
}

void appendDurable(const QString& winPath, const QByteArray& record) {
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
  // One write for the whole record; writeAll only loops if the kernel took part of it.
  err = writeAll(fd, record.constData(), size_t(record.size()));
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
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
  if (int cerr = f.fd.close(); cerr != 0) failErrno(cerr, t.host, t.win);
  if (f.created) syncFolder(folder);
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

void Kill(const QString& winPath) {
  const auto [folder, pattern] = splitFolderAndPattern(winPath);
  if (hasWildcard(pattern)) {
    validateParts(splitComponents(pattern), winPath, true);
    const Target t = prepare(folderOrCurrent(folder));
    if (!isDir(t.host)) fail(PathNotFound, winPath);
    // Classic Kill removes every matching file; none is "file not found". The names are
    // deleted as found: a name holding * or ? is never taken as a pattern again.
    const QStringList names = matchingFiles(t, pattern);
    if (names.isEmpty()) fail(FileNotFound, winPath);
    forgetFolder(t.host);
    for (const QString& name : names) {
      const stdfs::path host = t.host / toHost(name);
      if (::unlink(host.c_str()) != 0) failErrno(errno, host, t.win + QLatin1Char('\\') + name);
    }
    return;
  }
  const Target t = prepare(winPath);
  if (isDir(t.host)) fail(PathFileAccess, t.win);
  if (::unlink(t.host.c_str()) != 0) failErrno(errno, t.host, t.win);
  forgetFolder(t.host.parent_path());
}

void MkDir(const QString& winPath) {
  const Target t = prepare(winPath);
  if (t.parsed.parts.isEmpty()) fail(PathFileAccess, t.win);
  if (::mkdir(t.host.c_str(), 0777) != 0) {
    if (errno == EEXIST) fail(PathFileAccess, t.win);
    failErrno(errno, t.host, t.win, true);
  }
  forgetFolder(t.host.parent_path());
}

void RmDir(const QString& winPath) {
  const Target t = prepare(winPath);
  if (t.parsed.parts.isEmpty()) fail(PathFileAccess, t.win);
  removeStaleTemporaries(t.host);  // what a crashed rewrite left does not keep the folder
  if (::rmdir(t.host.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST || errno == EBUSY) fail(PathFileAccess, t.win);
    failErrno(errno, t.host, t.win, true);
  }
  forgetFolder(t.host);
  forgetFolder(t.host.parent_path());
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
    replaceAtomically(to, -1, [&](int fd, const QByteArray&) {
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

void Name(const QString& oldWinPath, const QString& newWinPath, FolderSync sync) {
  const Target from = prepare(oldWinPath);
  const Target to = prepare(newWinPath);
  struct stat st;
  if (::stat(from.host.c_str(), &st) != 0) failErrno(errno, from.host, from.win);
  if (S_ISDIR(st.st_mode)) fail(PathFileAccess, from.win);
  if (isDir(to.host)) fail(PathFileAccess, to.win);
  if (::rename(from.host.c_str(), to.host.c_str()) != 0) failErrno(errno, to.host, to.win);
  if (sync == FolderSync::Now) syncFolder(to.host.parent_path());
}

void syncFolderOf(const QString& winPath) {
  const Target t = prepare(winPath);
  syncFolder(t.host.parent_path());
}

void syncHostFolder(const std::filesystem::path& folder) { syncFolder(folder); }

void setFolderSyncObserver(std::function<void(const std::filesystem::path&)> observer) {
  std::lock_guard lock(mutex());
  state().folderSyncObserver = std::move(observer);
}

namespace {
std::atomic<unsigned> stagingCounter{0};
// "<mark><base>-<pid>-<counter>-<last>": the last field tells a whole staged copy ("0").
QString markedName(const QString& base, char last) {
  return QString::fromLatin1(kTempMark) + base.left(100) +
         QStringLiteral("-%1-%2-%3").arg(::getpid()).arg(stagingCounter++).arg(QLatin1Char(last));
}
}  // namespace

QString stagingName(const QString& base) { return markedName(base, '0'); }

QString scratchName(const QString& base) { return markedName(base, 's'); }

bool isStagingName(std::string_view hostFileName) { return hostFileName.starts_with(kTempMark); }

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
  const stdfs::path partial = folder / toHost(markedName(QStringLiteral("copy"), 'p'));
  Fd dst(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (dst.get() < 0) failErrno(errno, to.host, to.win);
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
  // The written data goes to disk on a thread of its own while `meanwhile` works on the
  // copy (it reads what was written); the copy is done once both are.
  std::exception_ptr meanwhileError;
  if (err == 0 && meanwhile) {
    int syncErr = 0;
    BackgroundTask syncer([&] {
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

namespace {
// The status of an ordinary file; a folder is refused with 75.
struct stat fileStatus(const QString& winPath) {
  const Target t = prepare(winPath);
  struct stat st;
  if (::stat(t.host.c_str(), &st) != 0) failErrno(errno, t.host, t.win);
  if (S_ISDIR(st.st_mode)) fail(PathFileAccess, t.win);
  return st;
}
}  // namespace

qint64 FileLen(const QString& winPath) { return qint64(fileStatus(winPath).st_size); }

QDateTime FileDateTime(const QString& winPath) {
  const struct stat st = fileStatus(winPath);
  return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

void injectFault(const QString& winPath, int number) {
  const QString key = faultKey(winPath);
  std::lock_guard lock(mutex());
  setFault(state().faults, key, number);
}

void injectCommitFault(const QString& winPath, int number) {
  const QString key = faultKey(winPath);
  std::lock_guard lock(mutex());
  setFault(state().commitFaults, key, number);
}

void clearFaults() {
  std::lock_guard lock(mutex());
  state().faults.clear();
  state().commitFaults.clear();
}

void checkFault(const QString& fullWinPath) {
  {
    std::lock_guard lock(mutex());
    if (state().faults.empty()) return;
  }
  const QString key = faultKey(fullWinPath);
  std::optional<int> n;
  {
    std::lock_guard lock(mutex());
    n = findFault(state().faults, key);
  }
  if (n) fail(*n, fullWinPath);
}

bool isSafeName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || isControl(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::fs
