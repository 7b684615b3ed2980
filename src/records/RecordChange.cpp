#include "records/RecordChange.h"

#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/TextRecord.h"

namespace records {

namespace fs = platform::fs;

QString audioVersion(const QString& drive, const QString& recordId) {
  QString version;
  for (const QString& extension : {QStringLiteral(".wav"), QStringLiteral(".mp3")}) {
    try {
      const QString path = audioFileName(drive, recordId, extension);
      const std::optional<fs::FileIdentity> identity = fs::identityOf(path);
      if (!identity) continue;
      // An import or a take puts a new file in place: another file, size or time.
      version += QStringLiteral("%1 %2 %3 %4 %5;")
                     .arg(extension)
                     .arg(identity->device)
                     .arg(identity->inode)
                     .arg(fs::FileLen(path))
                     .arg(fs::FileDateTime(path).toMSecsSinceEpoch());
    } catch (const fs::FileError&) {
      // No drive, or gone between the look and the size: no audio of that name.
    }
  }
  return version;
}

LoadedRecord loadRecord(const QString& path, const QString& recordId) {
  LoadedRecord loaded;
  loaded.bytes = fs::readAll(path);
  loaded.id = recordId;
  loaded.drive = recordFields(*loaded.bytes, 3)[2];
  loaded.audio = audioVersion(loaded.drive, recordId);
  return loaded;
}

bool audioAsLoaded(const LoadedRecord& loaded) { return audioVersion(loaded.drive, loaded.id) == loaded.audio; }

QStringList recordFields(const QByteArray& bytes, int n) {
  QStringList fields(n, QString());
  TextReader(bytes).read(n, fields);
  return fields;
}

bool replaceRecordIf(const QString& path, const std::optional<QByteArray>& expected, const QByteArray& bytes,
                     std::optional<QByteArray>& seen) {
  return fs::rewriteFromCurrent(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
    if (current == expected) return bytes;
    seen = current;
    return std::nullopt;
  });
}

QStringList mergeChanges(const QStringList& values, const QStringList& was, const QStringList& now) {
  QStringList merged = values;
  const auto at = [](const QStringList& fields, int n) { return n >= 1 && n <= fields.size() ? fields[n - 1] : QString(); };
  merged[0] = at(now, 1);
  for (int i = 3; i <= merged.size(); ++i)
    if (values[i - 1] == at(was, i)) merged[i - 1] = at(now, i);
  return merged;
}

}  // namespace records
