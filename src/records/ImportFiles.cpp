#include "records/ImportFiles.h"

#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace records {

void writeImportPath(const QString& folder) { writeValues(paths::ImPathDta(), {Value::text(folder)}); }

QString readImportPath() {
  QString folder;
  TextReader::fromFile(paths::ImPathDta()).read({&folder});
  return folder;
}

void writeFastImportSettings(const FastImportSettings& s) {
  writeValues(paths::FastImpDta(),
              {Value::text(s.destinationDrive), Value::text(s.sourceFolder), Value::text(s.sourceDrive),
               Value::bare(s.askEach), s.alphabetic.isEmpty() ? Value::neverSet() : Value::bare(s.alphabetic)});
}

FastImportSettings readFastImportSettings() {
  FastImportSettings s;
  TextReader::fromFile(paths::FastImpDta())
      .read({&s.destinationDrive, &s.sourceFolder, &s.sourceDrive, &s.askEach, &s.alphabetic});
  return s;
}

int importedRecordLines(const QString& dataFileName) {
  const QChar first = dataFileName.isEmpty() ? QChar() : dataFileName[0].toUpper();
  if (first == QLatin1Char('S')) return 10;
  if (first == QLatin1Char('L') || first == QLatin1Char('M')) return 8;
  return 0;
}

void rewriteImportedLength(const QString& dataFileName, const QString& newLength) {
  const int n = importedRecordLines(dataFileName);
  if (n == 0) return;
  const QString path = paths::DataDir() + QLatin1Char('\\') + dataFileName;
  // The fields are those the record holds as it is replaced: an entry screen's save just
  // before keeps its data. A record that is not there is reported, never made from the
  // length alone.
  const bool rewritten =
      platform::fs::rewriteFromCurrent(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
        if (!current) return std::nullopt;
        CatalogueRecord record;
        TextReader(*current).read(n, record.fields);
        record.setField(1, newLength);
        Record values;
        for (int i = 1; i <= n; ++i) values.append(Value::text(record.field(i)));
        return TextWriter().values(values).bytes();
      });
  if (!rewritten) throw platform::fs::FileError(platform::fs::FileNotFound, path);
}

namespace {
QString importMarkPath() { return paths::ZedraDir() + QStringLiteral("\\.zedra-import"); }
}  // namespace

void writeImportMark(const ImportMark& mark) {
  writeValues(importMarkPath(), {Value::text(mark.dataFileName), Value::text(mark.drive), Value::text(mark.extension)});
}

void removeImportMark() {
  try {
    platform::fs::Kill(importMarkPath());
  } catch (const platform::fs::FileError&) {
    // None there: nothing to remove.
  }
}

std::optional<ImportMark> leftoverImportMark() {
  if (!platform::fs::fileExists(importMarkPath())) return std::nullopt;
  ImportMark mark;
  try {
    TextReader::fromFile(importMarkPath()).read({&mark.dataFileName, &mark.drive, &mark.extension});
  } catch (const platform::fs::FileError&) {
    return std::nullopt;
  }
  if (mark.dataFileName.isEmpty() || mark.drive.size() != 1) return std::nullopt;
  return mark;
}

}  // namespace records
