// The classic file statements: Kill, MkDir, RmDir, Name, FileLen and FileDateTime.
#include "platform/fs/FsInternal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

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

bool NameIfFree(const QString& oldWinPath, const QString& newWinPath) {
  const Target from = prepare(oldWinPath);
  const Target to = prepare(newWinPath);
  struct stat st;
  if (::stat(from.host.c_str(), &st) != 0) failErrno(errno, from.host, from.win);
  if (S_ISDIR(st.st_mode)) fail(PathFileAccess, from.win);
  // The new name resolves to a file of that name in any case that is there already.
  if (lexists(to.host)) return false;
  if (const int err = renameNoReplace(from.host, to.host); err != 0) {
    if (err == EEXIST) return false;
    failErrno(err, to.host, to.win);
  }
  // A file made meanwhile under another spelling of the name keeps it alone.
  if (allSpellings(to.host.parent_path(), QString::fromStdString(to.host.filename().string())).size() > 1) {
    if (renameNoReplace(to.host, from.host) != 0) failErrno(EEXIST, to.host, to.win);
    return false;
  }
  return true;
}

QStringList spellingsOf(const QString& winPath) {
  const Target t = prepare(winPath);
  QStringList out;
  if (t.parsed.parts.isEmpty() || !isDir(t.host.parent_path())) return out;
  for (const std::string& name : allSpellings(t.host.parent_path(), t.parsed.parts.back())) out << QString::fromStdString(name);
  return out;
}

void prepareNameIndex(const QString& winFolder) {
  try {
    const Target t = prepare(winFolder);
    (void)spellingsInIndex(t.host, std::string());
  } catch (const FileError&) {
    // The first look-up reads the folder itself.
  }
}

std::optional<FileIdentity> identityOf(const QString& winPath) {
  try {
    const Target t = prepare(winPath);
    struct stat st;
    if (::stat(t.host.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  } catch (const FileError&) {
    return std::nullopt;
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

}  // namespace platform::fs
