#pragma once
// The random player's catalogue pools: music, regular liners, legal ids and the spots of
// the rotation file, one row per record, rows counted from 1 (row 0 unused). Each column
// holds one field of the record exactly as read. No widgets: the window fills its lists
// from the rows, and the chooser draws rows by number.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::fs {
class FolderReader;
}

namespace randomplayer {

struct MusicRow {
  QString FileName;  // the name the listing returned
  QString LengthSeconds, RecordId, AudioDrive, Artist, Title, StartDate, FromYear;
};

// Regular liners (type 2 liners included) and legal ids.
struct LinerRow {
  QString FileName;
  QString LengthSeconds, RecordId, AudioDrive, Title, AnnouncerCode, LinerType, StartDate, KillDate;
};

// A spot or PSA of the rotation file; its id is item k of the window's rotation list.
struct RotationRow {
  QString LengthSeconds, AudioDrive, Account, Title, ProductCode;
};

struct RandomPools {
  QList<MusicRow> MusicPool;
  int MusicPoolCount = 0;
  QList<LinerRow> LinerPool;
  int LinerPoolCount = 0;
  QList<LinerRow> LegalIdPool;
  int LegalIdPoolCount = 0;
  QList<RotationRow> RotationPool;
  int RotationPoolCount = 0;
};

// Gives a pool `rows` empty rows. The storage the pool already has is kept when it is large
// enough: a reload writes the rows into the memory of the last load's instead of first
// touching megabytes of new pages.
template <class Row>
void renewPool(QList<Row>& pool, qsizetype rows) {
  pool.clear();
  pool.resize(rows);
}

// The order in which the rows take the listed names: the first name, then the third to
// the last, then the second ("M1 M2 M3 M4" fills M1, M3, M4, M2).
QStringList fillOrder(QStringList listed);

// The catalogue's names of each kind, from one listing of kCatalogueKinds: each list holds
// exactly what a listing of its own pattern gives, in the same order ("M*.DAT" music,
// "L*.DAT" liners with legal ids among them, "LL*.DAT" legal ids; patterns ignore case).
inline constexpr char16_t kCatalogueKinds[] = u"M*.DAT;L*.DAT";
struct CatalogueNames {
  QStringList music, liners, legalIds;
};
CatalogueNames namesByKind(QStringList listed);

// A legal id among the liner names: the listed name begins "LL" or "Ll" ("lL" and "ll"
// stay regular liners, as do type 2 liners "LM").
bool isLegalIdName(const QString& listedName);

// Reads the record C:\ZDDATA\<listedName> into a fresh row: a record that is gone, cannot
// be read or is short leaves the fields it lacks empty, never another record's values.
// `data` reads C:\ZDDATA, one reader for a whole pool.
MusicRow readMusicRow(platform::fs::FolderReader& data, QString listedName);
LinerRow readLinerRow(platform::fs::FolderReader& data, QString listedName);
// C:\ZDDATA\<id>.DAT of a rotation entry; empty when it cannot be read.
RotationRow readRotationRow(platform::fs::FolderReader& data, const QString& recordId);

// The random-material lines: "M12  Title" for music and liners, "LL1^ Title" for legal ids.
QString musicLine(const MusicRow& row);
QString linerLine(const LinerRow& row);
QString legalIdLine(const LinerRow& row);

}  // namespace randomplayer
