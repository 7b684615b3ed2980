#pragma once
// Catalogue records: one file C:\ZDDATA\<RecordId>.DAT per recording, one quoted
// value per line. Fields 1 to 3 are the same for every kind; the kind is told by
// the first letters of the id in either case: "M" music, "S" spot, "L" liner,
// "LL" legal id, "LM" type 2 liner.
//
//   line  music           spot             liner (also legal id, type 2 liner)
//   1     LengthSeconds   LengthSeconds    LengthSeconds
//   2     RecordId        RecordId         RecordId
//   3     AudioDrive      AudioDrive       AudioDrive
//   4     Artist          Account          Title
//   5     Title           Title            AnnouncerCode
//   6     Rotation        StartDate        LinerType
//   7     StartDate       KillDate         StartDate
//   8     FromYear        ProductCode      KillDate
//   9     (recorder: empty line)   AnnouncerCode     (recorder: empty line)
//   10    (recorder: empty line)   RequestedLength   (recorder: empty line)
//   11                                     (recorder: #NULL#)
//
// The entry screens, importers and editors write 8 / 10 / 8 lines, every value
// quoted; the recorder screens 10 / 10 / 11. Readers read the leading fields they
// need and must accept both forms.
#include <QString>
#include <QStringList>
#include <functional>

#include "records/TextRecord.h"

namespace records {

enum class CatalogueKind { Unknown, Music, Spot, Liner, LegalId, Type2Liner };

// Kind by the id's first letters, either case: m12 music, LL1 legal id, lm2 type 2 liner.
CatalogueKind kindOf(const QString& recordId);
// Liner, legal id or type 2 liner: the records of "L*.DAT" with the liner layout.
bool isLinerFamily(CatalogueKind kind);

enum class RecordForm {
  EntryScreen,  // entry screens, importers, artist/title editor: 8 / 10 / 8 lines
  Recorder,     // recorder screens after a take: 10 / 10 / 11 lines
};
// Lines that a writer of `form` writes for the kind (0 for an unknown kind).
int recordLines(CatalogueKind kind, RecordForm form);

// Field numbers, counted from 1 as the readers count them.
namespace MusicField {
enum : int { LengthSeconds = 1, RecordId, AudioDrive, Artist, Title, Rotation, StartDate, FromYear };
}
namespace SpotField {
enum : int {
  LengthSeconds = 1, RecordId, AudioDrive, Account, Title, StartDate, KillDate, ProductCode, AnnouncerCode,
  RequestedLength
};
}
namespace LinerField {
enum : int { LengthSeconds = 1, RecordId, AudioDrive, Title, AnnouncerCode, LinerType, StartDate, KillDate };
}

// "[New]": the length of a record whose audio does not exist yet.
inline QString NewLengthText() { return QStringLiteral("[New]"); }
// A measured length as the recorders and importers write it: Format(seconds, "0.0").
QString measuredLengthText(double seconds);

// A record by position, whatever its kind: field n is fields[n - 1]. Reading
// fills the leading fields and leaves the others as they were.
struct CatalogueRecord {
  QStringList fields;

  QString field(int n) const { return n >= 1 && n <= fields.size() ? fields[n - 1] : QString(); }
  void setField(int n, const QString& value);  // grows the list as needed

  QString LengthSeconds() const { return field(1); }
  QString RecordId() const { return field(2); }
  QString AudioDrive() const { return field(3); }
  // Numeric value of LengthSeconds: "[New]" and "" are 0, " 187.34" is 187.34.
  double lengthValue() const;
  CatalogueKind kind() const { return kindOf(RecordId()); }
};


// The one id check of the system: an id names exactly one file, in the catalogue folder
// and in an audio folder. Refused: "", ".", "..", a separator, ":", a control character,
// and the wildcards "*" and "?" (a name holding one would match, and delete, others).
// Blanks, lower case and long ids (the fast importer makes them) are ordinary names.
bool isRecordId(const QString& recordId);

// C:\ZDDATA\<id>.DAT. An id isRecordId refuses gives FileError 52; readers treat 52
// like a missing file.
QString catalogueRecordPath(const QString& recordId);

// The values a writer of `form` puts in the file, in order: the kind's fields as
// quoted texts (missing ones ""), then for the recorder's music and liner forms
// two never-set values and, for liners, a null. An unknown kind writes its fields
// as they are.
Record catalogueValues(const CatalogueRecord& record, RecordForm form);

// Replaces C:\ZDDATA\<RecordId>.DAT whole (FileError on failure, 52 for a bad id).
// `beforeReplace` runs once the new record is on disk, just before it replaces the old
// one (see platform::fs::writeAtomic).
void writeCatalogueRecord(const CatalogueRecord& record, RecordForm form,
                          const std::function<void()>& beforeReplace = {});
// Writes a new record, never over one: false (nothing written) when C:\ZDDATA holds a file
// of that name in any case, even one made while this ran. `beforeCommit` as
// platform::fs::createNew's.
bool createCatalogueRecord(const CatalogueRecord& record, RecordForm form,
                           const std::function<void()>& beforeCommit = {});

// Reads the first n values of C:\ZDDATA\<id>.DAT into into.fields[0..n-1];
// returns how many were read. Values the file lacks leave their fields as they
// were; with PastEnd::Report the first of them throws FileError 62. A missing
// file throws 53, a bad id 52.
int readCatalogueRecord(const QString& recordId, int n, CatalogueRecord& into, PastEnd pastEnd = PastEnd::PassOver);
// The same with the catalogue folder read many files at a time (`data` reads C:\ZDDATA).
int readCatalogueRecord(platform::fs::FolderReader& data, const QString& recordId, int n, CatalogueRecord& into,
                        PastEnd pastEnd = PastEnd::PassOver);
// The same from any file holding a record (TEMP.DAT).
int readCatalogueFile(const QString& winPath, int n, CatalogueRecord& into, PastEnd pastEnd = PastEnd::PassOver);
// The same from a file of a folder read many files at a time (a catalogue load).
int readCatalogueFile(platform::fs::FolderReader& folder, const QString& fileName, int n, CatalogueRecord& into,
                      PastEnd pastEnd = PastEnd::PassOver);

// RecorderHandOff, C:\ZDDATA\TEMP.DAT: a copy of the record an entry screen has
// just written (entry form), read by the kind's recorder screen as ten values.
void writeRecorderHandOff(const CatalogueRecord& record);
// The ten values in file order, as read: a value the file lacks, or every value when
// the file cannot be read, stays never set (a music or liner hand-over has eight).
Record readRecorderHandOff();

// LastRecordedId, C:\ZEDRA\TEMPSPOT.DAT: the id last handed to a recorder.
void writeLastRecordedId(const QString& recordId);
int readLastRecordedId(QString& into);  // 1 read, 0 when the file is empty

// ImportRequest, c:\ZEDRA\IMPORT.DAT: the record the one-file importer attaches
// audio to, and which entry screen to reopen.
struct ImportRequest {
  QString RecordId, AudioDrive, ImportKindCode;
  // The request for a record: the code from the id's kind.
  static ImportRequest forRecord(const QString& recordId, const QString& audioDrive);
};
// "1" spot, "2" music, "3" liner, legal id and type 2 liner; "" unknown.
QString importKindCode(CatalogueKind kind);
void writeImportRequest(const ImportRequest& request);
int readImportRequest(ImportRequest& into);  // values read; missing ones stay

// AudioFile as the windows show it and hand it to a player: <drive>:\ZDWAVE\<id><extension>,
// built as given ("D", "M12", ".wav" -> "D:\ZDWAVE\M12.wav"; an empty drive gives
// ":\ZDWAVE\M12.wav", an empty extension none). The one place the audio path is formed.
QString audioPath(const QString& drive, const QString& recordId, const QString& extension);
// The same for opening or deleting the file: the drive is one letter, optionally
// followed by ":"; anything else, or an id isRecordId refuses, is FileError 52.
QString audioFileName(const QString& drive, const QString& recordId, const QString& extension);

enum class AudioLookup {
  WavOnly,     // spot and liner entry screens
  WavThenMp3,  // the first of ".wav", ".mp3" that exists (random player, music screen)
  LastFound,   // ".wav" then ".mp3", the last that exists wins (pick-list player)
};
// The audio file's name with the extension in lower case as the players form it
// ("D:\ZDWAVE\M12.wav"); empty when none exists or the drive or id is bad.
QString findAudioFile(const QString& drive, const QString& recordId, AudioLookup lookup);
// The file a player opens for an item: what the lookup finds, else the name with no
// extension, which then fails to open and is reported as empty. A bad drive or id gives
// <drive>:\ZDWAVE\<id> as it is, never an exception.
QString playerAudioFile(const QString& drive, const QString& recordId, AudioLookup lookup);

// Patterns of the entry screens' record lists: "m*", "s*", "l*" (liners include
// legal ids and type 2 liners).
QString listPattern(CatalogueKind kind);
// Patterns of the catalogue counters: "M*.DAT", "S*.DAT", "L*.DAT", "LL*.DAT".
QString countPattern(CatalogueKind kind);

// Catalogue counting: the number of ordinary files matching the pattern in the
// current directory of the current drive, minus one; 0 for none or one. Callers
// add one. File errors (76 missing folder, 68 absent drive) are thrown.
int GetFileCount(const QString& pattern);
// The same count, handing back the names listed (in directory order), so that a caller
// that fills a table from the names needs no second listing.
int GetFileCount(const QString& pattern, QStringList& listed);
// The counters' rule on a number of names listed: one less, 0 for none or one.
inline int countOfListed(qsizetype listed) { return listed <= 1 ? 0 : static_cast<int>(listed - 1); }
inline int GetFileMuscount(const QString& pattern) { return GetFileCount(pattern); }
inline int GetFileSpotCount(const QString& pattern) { return GetFileCount(pattern); }
inline int GetFileLinerCount(const QString& pattern) { return GetFileCount(pattern); }
inline int GetFilelegalcount(const QString& pattern) { return GetFileCount(pattern); }

}  // namespace records
