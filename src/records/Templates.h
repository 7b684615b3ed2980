#pragma once
// Template files, the spot/PSA rotation file and the lineup hand-over files.
//
// A template (C:\ZDTEMPLT\name.TPP, MON.TPT.., name.TPL, MON.TPD.., ROTATWIN.DTA)
// is one TemplateRecord per line, two quoted values, and always ends with the end
// record "","" so that both reader families find their end:
//   - to end of file: read every record and drop the last one read (the end record);
//     an empty id before it is an empty entry;
//   - up to the first empty id.
// A file without the end record therefore loses its last entry in the first family.
//
// The hand-over files in C:\ZEDRA:
//   PICKLIST.DTA  one quoted id per line, then a line holding "" (the lineup)
//   PIKNAME.DTA   one quoted file name (the template the editor opens)
//   STOREPIK.DTA  one quoted file name (the template the pick-list player plays)
//   PIKMODE.DTA   the mode: a quoted digit "0".."4" or the bare number 0
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/TextRecord.h"

namespace records {

// One entry: EntryId at most 8 characters, EntryText at most 18, neither with
// trailing blanks.
struct TemplateRecord {
  QString EntryId;
  QString EntryText;
  bool operator==(const TemplateRecord& o) const = default;
};

inline constexpr int EntryIdWidth = 8;
inline constexpr int EntryTextWidth = 18;
inline constexpr int EntryTextColumn = 31;  // 1-based column of EntryText in an entry line

// Most entries the editor holds, and the records its loader reads (entries + end record).
inline constexpr int MaxTemplateEntries = 1999;
inline constexpr int TemplateRecordLimit = 2000;

inline QString PauseEntryId() { return QStringLiteral(">PAUSE<"); }
inline QString TimeEntryId() { return QStringLiteral(">TIME<"); }
inline QString LocalBreakText() { return QStringLiteral("****LOCAL BREAK***"); }

enum class EntryKind {
  Catalogue,   // a RecordId: anything the rows below do not claim
  Pause,       // ">P" or ">p"
  Time,        // ">T" or ">t"
  LocalBreak,  // first character "0" or "1" ("07:30 PM")
  Marker,      // ">L", ">I", ">M" in either case; no action of its own
  Empty,       // empty id
};

// Kind of an entry by its id's first characters.
EntryKind entryKindOf(const QString& entryId);

// Text with its trailing blanks removed.
QString trimRight(const QString& text);

// The record an editor entry line saves: id = columns 1-8, text = 18 characters
// from column 31; both trimmed right.
TemplateRecord templateRecordOfLine(const QString& entryLine);

// C:\ZDTEMPLT\<name>. A name that is empty, "." or "..", or holds / \ : or a control
// character is refused with FileError 52 (readers treat 52 like a missing file).
QString templatePath(const QString& name);

// The file's bytes: each record (id cut to 8, text to 18, trimmed right), then the end record.
QByteArray templateBytes(const QList<TemplateRecord>& entries);
// Replaces C:\ZDTEMPLT\<name> whole and atomically with templateBytes(entries).
void writeTemplate(const QString& name, const QList<TemplateRecord>& entries);

// First family: reads C:\ZDTEMPLT\<name> record by record until end of file or `limit`
// records, and keeps all but the last record read. Returns the records read (the
// dropped one included). A file error is thrown after `into` holds what was read
// before it: 62 for an empty file or a record cut short (that record is dropped),
// 53 missing, 52 bad name.
int readTemplateToEnd(const QString& name, int limit, QList<TemplateRecord>& into);

// Second family: reads up to the first empty EntryId, `limit` records or end of file,
// whichever comes first; `into` holds the records before the empty id. Returns the
// records read (an empty id that stopped it included). A record cut short at the end
// is kept with an empty text. Open errors are thrown (53, 52, ...).
int readTemplateToEmpty(const QString& name, int limit, QList<TemplateRecord>& into);

// Whole-file rewrites of a template (copying one template's data over another, dropping
// its spots): every record of the file to its end, no cap. The last record is dropped only
// when it is the end record (both fields empty); empty ids inside stay. Returns whether the
// file ended with the end record. A record cut short at the end is kept with an empty text.
// 62 for an empty file, 53 missing, 52 bad name.
bool readTemplateRecords(const QString& name, QList<TemplateRecord>& into);
// Replaces C:\ZDTEMPLT\<name> whole and atomically: the records as they are (nothing cut),
// then the end record.
void rewriteTemplateRecords(const QString& name, const QList<TemplateRecord>& records);
// Deletes exactly C:\ZDTEMPLT\<name>. A name holding * or ? is refused with 52: the
// delete would take it as a pattern and remove every template it matches.
void deleteTemplate(const QString& name);

// PICKLIST.DTA: rewrites it with one quoted id per line, each whole, then "".
void writePickList(const QStringList& ids);
// PICKLIST.DTA as the pick-list player reads it: values until end of file or `limit`
// values; when the end was reached the last value read (the closing "") is dropped.
// Empty ids stay empty. Returns the count kept. 62 for an empty file, 53 missing.
int readPickList(int limit, QStringList& into);

// Editor and player modes, the values of PIKMODE.DTA.
enum PickMode : int {
  PickTemplateMode = 0,
  ImmediateMode = 1,
  SatTemplateMode = 2,
  RotationFileMode = 3,
  OnAirAssistMode = 4,
};
// PIKMODE.DTA holding the quoted digit (the main menu's form).
void writePickMode(int mode);
// PIKMODE.DTA holding the bare number (the pick-list template chooser writes 0).
void writePickModeBare(int mode);
// The first value of PIKMODE.DTA as read (53 missing, 62 empty file).
Value readPickModeValue();
// The mode of a value compared by value: "3" and 3 are 3; anything but 0..4 is -1.
int pickModeOf(const Value& value);

// PIKRUN.DTA: the lineup a pick-list run plays, kept by the player alone (written whole at
// START, also the day roll-over's): its mode as a bare number, its template name quoted ("X"
// for a list), the count of its events as a bare number, each event's id quoted on a line of
// its own, then "". A template run keeps its ids as START read them too: the menus, the
// editor and the chooser rewrite the hand-over files, and the editor and the erase window the
// template itself, while a run plays; this file is what a resume plays.
// Files written before the count was kept have a quoted value in its place: a list's ids
// followed directly, and a template run kept only its name.
struct PickListRun {
  int mode = -1;           // PickTemplateMode, ImmediateMode or OnAirAssistMode
  QString templateName;    // "X" for a list
  QStringList ids;         // the events' ids as they went on air
  bool lineupKept = true;  // false: an older template run, the ids were not kept
};
void writePickListRun(const PickListRun& run);
// The run as written; nullopt when the file is missing, unreadable, cut short, holds other
// than it says, or names no lineup mode. Never throws.
std::optional<PickListRun> readPickListRun();

// PIKNAME.DTA: the template file name the editor opens.
void writePikName(const QString& name);
// Reads its one value into `into`; returns 1, or 0 for an empty file with PassOver
// (62 with Report). File errors are thrown.
int readPikName(QString& into, PastEnd pastEnd = PastEnd::Report);

// STOREPIK.DTA: the template file name the pick-list player plays.
void writeStorePik(const QString& name);
int readStorePik(QString& into, PastEnd pastEnd = PastEnd::Report);  // as readPikName

// The satellite chooser's hand-over to the outside break-configuration program, each
// file rewritten whole: CORRCTON.DTA bare 0; STORESAT.DTA the template's name quoted,
// "1" quoted, bare 0; SATVER.DTA bare 1. Nothing in this system reads them.
void writeCorrctOn();
void writeStoreSat(const QString& name);
void writeSatVer();

// RANDSAT.DTA: the stop-set template the random player last chose; only its first
// value is ever read. Its three forms name who wrote it: the frame's Done button adds
// "1" and a bare 0, a custom template chosen from its list adds "1" and an empty line,
// a daily template (or "Null", no template) is the name alone.
enum class RandSatForm { Done, Custom, Daily };
void writeRandSat(const QString& name, RandSatForm form);
// Reads the first value into `into`; file errors are thrown (53 when missing).
int readRandSat(QString& into, PastEnd pastEnd = PastEnd::Report);

// The minutes text of the totals: Str(minutes) cut to `width` characters, leading
// blank removed (width 5 in the editor: 3.3416.. -> "3.34", 0.5 -> ".5", 123.45 -> "123.").
QString minutesText(double minutes, int width);

}  // namespace records
