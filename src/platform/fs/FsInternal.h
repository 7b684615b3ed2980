#pragma once
// Private to the file layer: what its files share. Nothing outside src/platform/fs
// includes this; callers use Fs.h.
#include "platform/fs/Fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::fs {

namespace stdfs = std::filesystem;

namespace detail {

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
std::mutex& mutex();
State& state();
// The data root, read from the environment once.
stdfs::path rootPath();

// Temporary files of rewrites (and staged copies) are hidden and carry this mark, so that
// listings never show one left by a crash. Their names end in "-<pid>-<counter>-<random>".
const char kTempMark[] = ".~zedra-";

// Errors.cpp
[[noreturn]] void fail(int number, const QString& winPath);
// Maps an errno to the classic number. ENOENT is 53 when the folder exists, else 76.
[[noreturn]] void failErrno(int err, const stdfs::path& host, const QString& winPath,
                            bool folderOperation = false);

// Paths.cpp
bool isAsciiLetter(QChar c);
QChar upperLetter(QChar c);
int driveIndex(QChar upper);
bool isSeparator(QChar c);
bool isControl(QChar c);
bool isForbiddenInName(QChar c);
QString toQ(const stdfs::path& p);
std::string toHost(const QString& s);

// A Windows path taken apart: drive letter (upper case) and the components below its root.
struct Parsed {
  QChar drive;
  QStringList parts;
  QString full() const {
    return QString(drive) + QStringLiteral(":\\") + parts.join(QLatin1Char('\\'));
  }
};
QStringList splitComponents(QStringView text);
void validateParts(const QStringList& parts, const QString& winPath, bool allowWildcards);
// Splits a Windows path; relative names take the current drive and that drive's
// current directory. Throws 52 for empty names, "." / "..", control characters.
Parsed parse(const QString& winPath, bool allowWildcards = false);
bool isDir(const stdfs::path& p);
bool isRegular(const stdfs::path& p);
bool lexists(const stdfs::path& p);
std::string foldAscii(std::string s);
// The host path the components name exactly (it need not exist).
stdfs::path exactPath(const Parsed& p);
// Host path of parsed components: existing components matched exactly, then ignoring case.
stdfs::path resolveParsed(const Parsed& p, const QString& winPath);

// Calls `visit` with each name of a folder but "." and ".."; false when the folder could
// not be read to its end. Plain readdir: a look-up in a folder of thousands of files
// builds no path object per entry.
void listingRead(const stdfs::path& folder);  // Faults.cpp: the test hook of setListingHook
template <typename Visit>
bool forEachName(const stdfs::path& folder, Visit&& visit) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      const int err = errno;
      listingRead(folder);
      errno = err;
      break;
    }
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    visit(name);
  }
  const bool complete = errno == 0;
  ::closedir(d);
  return complete;
}

// Every exact spelling of `name` in a host folder, sorted (the name index of NameIndex.cpp
// for ASCII names, else a pass over the folder).
std::vector<std::string> allSpellings(const stdfs::path& folder, const QString& name);

// NameIndex.cpp
// Every exact spelling of an ASCII host name in a folder, sorted, from the folder's name
// index; nothing when the folder cannot be indexed now (the caller reads it whole).
std::optional<std::vector<std::string>> spellingsInIndex(const stdfs::path& folder, const std::string& hostName);
// This layer changed a folder's names: an index that does not follow the folder by itself goes.
void forgetIndexOf(const stdfs::path& folder);
// Counts a pass over a whole folder made to find a name.
void countFolderPass();

// Parses, checks injected faults and resolves: the start of every operation.
struct Target {
  Parsed parsed;
  QString win;  // full Windows form
  stdfs::path host;
};
Target prepare(const QString& winPath);

// Faults.cpp
// Test hook: a failure after the data is written but before it is committed.
void checkCommitFault(const QString& fullWinPath);
bool faultsSet();

// AtomicWrite.cpp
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
  // Hands the descriptor over: it is no longer closed here.
  int release() { return std::exchange(fd_, -1); }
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
int writeAll(int fd, const char* data, size_t size);
// Creates a new temporary file in a folder under the first of the names `nextName` gives
// that no file has (a name a stale file still holds is passed over for the next); errors
// are reported against host / win.
stdfs::path openTemporary(const stdfs::path& folder, const std::function<std::string()>& nextName, Fd& fd,
                          const stdfs::path& host, const QString& win);
// Makes a rename or a new file's name survive a power cut (a failure is told on the standard error).
void syncFolder(const stdfs::path& folder);

// Locks.cpp
// Waits for the lock (a file system without locks is used unlocked).
void takeLock(int fd, int op);
// True when fd is still the file the path names.
bool stillNamed(int fd, const stdfs::path& host);
// Reads [from, to) of a file.
QByteArray readRange(int fd, off_t from, off_t to);
// A log's tail (what follows its last line feed) longer than this is no record of any log.
inline constexpr qint64 kLongestTail = 65536;
// The line end that completes a log's tail when `whole` finds it one whole record: LF after
// a lone CR, else CR LF. Empty when it is not (it is cut then).
QByteArray lineEndFor(const QByteArray& tail, const WholeTail& whole);
// Tests: waits for the syncs beside under way and puts the wait's bound back.
void settleAndForgetAppendSyncs();
// The program's end: waits for the syncs beside, a few seconds at most.
void settleAppendsAtExit();

// Staging.cpp
// Removes (or, for a whole staged copy of an item with no file, puts in place) the
// temporary files that processes which no longer run left in a folder.
void removeStaleTemporaries(const stdfs::path& folder);
// Renames without replacing a file of the new name: 0 or an errno (EEXIST when one is there).
int renameNoReplace(const stdfs::path& from, const stdfs::path& to);
// The start of this process, as the clock that stamps file times tells it: a temporary
// stamped before it is stale whatever process id it carries. `again` takes it anew (a
// test's next start), and the names this process makes count from 0 again.
void noteProcessStart(bool again);

// Listing.cpp
// Forgets what is known of a folder's names after this layer changed them.
void forgetFolder(const stdfs::path& folder);
bool hasWildcard(const QString& s);
// Splits "C:\ZDDATA\M*.DAT" into the folder "C:\ZDDATA" and the pattern "M*.DAT".
std::pair<QString, QString> splitFolderAndPattern(const QString& winPattern);
QString folderOrCurrent(const QString& folder);
// Ordinary files of a folder matching any of the ";"-joined patterns, sorted.
QStringList matchingFiles(const Target& t, const QString& patterns);

// ReadAll.cpp
// Reads from the start of fd to its end; 0 or the errno (EISDIR for a folder).
int readToEnd(int fd, QByteArray& out);

// Reads an opened file whole. No lock for the read: a rewrite replaces the file by a
// rename, so the descriptor holds the old or the new file whole. Only an append can be
// caught half-way; its record is one line, so a file that does not end in a line feed is
// read again under the shared lock, which waits for the append to finish (or to be cut
// back). `failed(errno)` reports an error and does not return.
template <class Failed>
QByteArray readOpened(int fd, Failed failed) {
  QByteArray out;
  if (int err = readToEnd(fd, out)) failed(err);
  if (!out.isEmpty() && !out.endsWith('\n')) {
    takeLock(fd, LOCK_SH);
    if (int err = readToEnd(fd, out)) failed(err);
  }
  return out;
}

}  // namespace detail

using namespace detail;

}  // namespace platform::fs
