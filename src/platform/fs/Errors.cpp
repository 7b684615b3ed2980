// The classic error numbers, and the one each failure of the host gives.
#include "platform/fs/FsInternal.h"

#include <cerrno>

namespace platform::fs {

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

namespace detail {

[[noreturn]] void fail(int number, const QString& winPath) {
  throw FileError(number, errorText(number) + QStringLiteral(": ") + winPath);
}

// Maps an errno to the classic number. ENOENT is 53 when the folder exists, else 76.
[[noreturn]] void failErrno(int err, const stdfs::path& host, const QString& winPath,
                            bool folderOperation) {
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

}  // namespace detail

}  // namespace platform::fs
