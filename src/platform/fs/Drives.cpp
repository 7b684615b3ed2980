// The data root, its drive folders, and the current drive and directory of each.
#include "platform/fs/FsInternal.h"
#include "platform/fs/ListingHook.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace platform::fs {

namespace detail {

std::mutex& mutex() {
  static std::mutex m;
  return m;
}
State& state() {
  static State s;
  return s;
}

}  // namespace detail

namespace {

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

}  // namespace

namespace detail {

stdfs::path rootPath() {
  std::lock_guard lock(mutex());
  State& s = state();
  if (!s.rootLoaded) {
    s.root = readRootFromEnvironment();
    s.rootLoaded = true;
  }
  return s.root;
}

}  // namespace detail

stdfs::path dataRoot() { return rootPath(); }

stdfs::path driveFolder(QChar letter) {
  return rootPath() / "drives" / std::string(1, char(letter.toUpper().toLatin1()));
}

void initialise() {
  noteProcessStart(false);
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
  settleAndForgetAppendSyncs();
  {
    std::lock_guard lock(mutex());
    State& s = state();
    s = State{};
    s.root = readRootFromEnvironment();
    s.rootLoaded = true;
  }
  setListingHook({});
  noteProcessStart(true);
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

}  // namespace platform::fs
