#include "records/Catalogue.h"

#include "platform/fs/Fs.h"
#include "records/Numbers.h"
#include "records/Paths.h"

namespace records {
namespace {

using platform::fs::FileError;

void checkId(const QString& recordId) {
  if (!isRecordId(recordId))
    throw FileError(platform::fs::BadFileName, QStringLiteral("Bad file name: ") + recordId);
}

// Fields 1..count of the record as quoted texts.
Record texts(const CatalogueRecord& r, int count) {
  Record values;
  for (int n = 1; n <= count; ++n) values.append(Value(r.field(n)));
  return values;
}

QChar driveLetter(const QString& drive) {
  const QString d = drive.trimmed();
  const bool ok = (d.size() == 1 || (d.size() == 2 && d[1] == u':')) && d[0].unicode() < 128 && d[0].isLetter();
  if (!ok) throw FileError(platform::fs::BadFileName, QStringLiteral("Bad drive: ") + drive);
  return d[0];
}

}  // namespace

CatalogueKind kindOf(const QString& recordId) {
  const QString p = recordId.left(2).toUpper();
  if (p.startsWith(u'M')) return CatalogueKind::Music;
  if (p.startsWith(u'S')) return CatalogueKind::Spot;
  if (p == QStringLiteral("LL")) return CatalogueKind::LegalId;
  if (p == QStringLiteral("LM")) return CatalogueKind::Type2Liner;
  if (p.startsWith(u'L')) return CatalogueKind::Liner;
  return CatalogueKind::Unknown;
}

bool isLinerFamily(CatalogueKind kind) {
  return kind == CatalogueKind::Liner || kind == CatalogueKind::LegalId || kind == CatalogueKind::Type2Liner;
}

int recordLines(CatalogueKind kind, RecordForm form) {
  const bool recorder = form == RecordForm::Recorder;
  if (kind == CatalogueKind::Music) return recorder ? 10 : 8;
  if (kind == CatalogueKind::Spot) return 10;
  if (isLinerFamily(kind)) return recorder ? 11 : 8;
  return 0;
}

QString measuredLengthText(double seconds) { return Format(seconds, QStringLiteral("0.0")); }

void CatalogueRecord::setField(int n, const QString& value) {
  if (n < 1) return;
  while (fields.size() < n) fields.append(QString());
  fields[n - 1] = value;
}

double CatalogueRecord::lengthValue() const { return Val(LengthSeconds()); }

bool isRecordId(const QString& recordId) {
  return platform::fs::isSafeName(recordId) && !recordId.contains(u'*') && !recordId.contains(u'?');
}

QString catalogueRecordPath(const QString& recordId) {
  checkId(recordId);
  return paths::DataDir() + u'\\' + recordId + QStringLiteral(".DAT");
}

Record catalogueValues(const CatalogueRecord& record, RecordForm form) {
  const CatalogueKind kind = record.kind();
  if (kind == CatalogueKind::Unknown) return texts(record, static_cast<int>(record.fields.size()));
  if (kind == CatalogueKind::Spot) return texts(record, 10);
  Record values = texts(record, 8);
  if (form == RecordForm::Recorder) {
    // The recorder read ten values from a hand-over of eight: the last two stay
    // unset and are written as empty lines; the liner recorder adds a null.
    values << Value::neverSet() << Value::neverSet();
    if (isLinerFamily(kind)) values << Value::null();
  }
  return values;
}

void writeCatalogueRecord(const CatalogueRecord& record, RecordForm form, const std::function<void()>& beforeReplace) {
  const QString path = catalogueRecordPath(record.RecordId());
  platform::fs::writeAtomic(path, TextWriter().values(catalogueValues(record, form)).bytes(), beforeReplace);
}

bool createCatalogueRecord(const CatalogueRecord& record, RecordForm form, const std::function<void()>& beforeCommit) {
  const QString path = catalogueRecordPath(record.RecordId());
  return platform::fs::createNew(path, TextWriter().values(catalogueValues(record, form)).bytes(), beforeCommit);
}

int readCatalogueFile(const QString& winPath, int n, CatalogueRecord& into, PastEnd pastEnd) {
  return readValues(winPath, n, into.fields, pastEnd);
}

int readCatalogueFile(platform::fs::FolderReader& folder, const QString& fileName, int n, CatalogueRecord& into,
                      PastEnd pastEnd) {
  return readValues(folder, fileName, n, into.fields, pastEnd);
}

int readCatalogueRecord(const QString& recordId, int n, CatalogueRecord& into, PastEnd pastEnd) {
  return readCatalogueFile(catalogueRecordPath(recordId), n, into, pastEnd);
}

int readCatalogueRecord(platform::fs::FolderReader& data, const QString& recordId, int n, CatalogueRecord& into,
                        PastEnd pastEnd) {
  checkId(recordId);
  return readCatalogueFile(data, recordId + QStringLiteral(".DAT"), n, into, pastEnd);
}

void writeRecorderHandOff(const CatalogueRecord& record) {
  writeValues(paths::TempDat(), catalogueValues(record, RecordForm::EntryScreen));
}

Record readRecorderHandOff() {
  Record values;
  for (int i = 0; i < 10; ++i) values.append(Value::neverSet());
  try {
    TextReader reader = TextReader::fromFile(paths::TempDat());
    for (Value& v : values)
      if (!reader.next(v)) break;
  } catch (const FileError&) {
    // A missing or unreadable hand-over leaves every value unset.
  }
  return values;
}

void writeLastRecordedId(const QString& recordId) { writeValues(paths::TempSpotDat(), {Value(recordId)}); }

int readLastRecordedId(QString& into) { return TextReader::fromFile(paths::TempSpotDat()).read({&into}); }

QString importKindCode(CatalogueKind kind) {
  if (kind == CatalogueKind::Spot) return QStringLiteral("1");
  if (kind == CatalogueKind::Music) return QStringLiteral("2");
  if (isLinerFamily(kind)) return QStringLiteral("3");
  return {};
}

ImportRequest ImportRequest::forRecord(const QString& recordId, const QString& audioDrive) {
  return {recordId, audioDrive, importKindCode(kindOf(recordId))};
}

void writeImportRequest(const ImportRequest& request) {
  writeValues(paths::ImportDat(), {request.RecordId, request.AudioDrive, request.ImportKindCode});
}

int readImportRequest(ImportRequest& into) {
  return TextReader::fromFile(paths::ImportDat()).read({&into.RecordId, &into.AudioDrive, &into.ImportKindCode});
}

QString audioPath(const QString& drive, const QString& recordId, const QString& extension) {
  return drive.left(1) + QStringLiteral(":\\ZDWAVE\\") + recordId + extension;
}

QString audioFileName(const QString& drive, const QString& recordId, const QString& extension) {
  checkId(recordId);
  checkId(recordId + extension);
  return audioPath(QString(driveLetter(drive)), recordId, extension);
}

QString findAudioFile(const QString& drive, const QString& recordId, AudioLookup lookup) {
  QString wav, mp3;
  try {
    wav = audioFileName(drive, recordId, QStringLiteral(".wav"));
    mp3 = audioFileName(drive, recordId, QStringLiteral(".mp3"));
  } catch (const FileError&) {
    return {};
  }
  const bool hasWav = platform::fs::fileExists(wav);
  if (lookup == AudioLookup::WavOnly) return hasWav ? wav : QString();
  if (hasWav && lookup == AudioLookup::WavThenMp3) return wav;
  if (platform::fs::fileExists(mp3)) return mp3;
  return hasWav ? wav : QString();
}

QString playerAudioFile(const QString& drive, const QString& recordId, AudioLookup lookup) {
  const QString found = findAudioFile(drive, recordId, lookup);
  if (!found.isEmpty()) return found;
  try {
    return audioFileName(drive, recordId, QString());
  } catch (const FileError&) {
    return audioPath(drive, recordId, QString());
  }
}

QString listPattern(CatalogueKind kind) {
  if (kind == CatalogueKind::Music) return QStringLiteral("m*");
  if (kind == CatalogueKind::Spot) return QStringLiteral("s*");
  if (isLinerFamily(kind)) return QStringLiteral("l*");
  return {};
}

QString countPattern(CatalogueKind kind) {
  switch (kind) {
    case CatalogueKind::Music:
      return QStringLiteral("M*.DAT");
    case CatalogueKind::Spot:
      return QStringLiteral("S*.DAT");
    case CatalogueKind::LegalId:
      return QStringLiteral("LL*.DAT");
    case CatalogueKind::Liner:
    case CatalogueKind::Type2Liner:
      return QStringLiteral("L*.DAT");
    case CatalogueKind::Unknown:
      break;
  }
  return {};
}

int GetFileCount(const QString& pattern) {
  QStringList listed;
  return GetFileCount(pattern, listed);
}

int GetFileCount(const QString& pattern, QStringList& listed) {
  listed = platform::fs::listFiles(platform::fs::CurDir(), pattern);
  return countOfListed(listed.size());
}

}  // namespace records
