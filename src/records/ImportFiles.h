#pragma once
// The importers' own files: the one-file importer's remembered source folder
// (C:\ZEDRA\IMPATH.DTA), the fast importer's settings (C:\ZEDRA\FASTIMP.DTA), and the
// rewrite of a record's length after its audio was imported.
#include <QString>
#include <optional>

namespace records {

// IMPATH.DTA: one quoted line, the last source folder ("D:\MUSIC").
void writeImportPath(const QString& folder);
QString readImportPath();  // "" when the file is empty; FileError when it cannot be read

// FASTIMP.DTA: five lines.
struct FastImportSettings {
  QString destinationDrive;  // 1: the destination list's drive text, quoted
  QString sourceFolder;      // 2: quoted
  QString sourceDrive;       // 3: the source list's drive text, quoted
  QString askEach;           // 4: bare 1 or 0
  QString alphabetic;        // 5: bare 1, or an empty line for numeric naming
};
void writeFastImportSettings(const FastImportSettings& settings);
// Missing values stay empty; FileError when the file cannot be read.
FastImportSettings readFastImportSettings();

// Lines a record keeps when its length is rewritten after an import, told by the data
// file name's first letter: spots 10, liners (also legal ids and type 2 liners) 8, music
// 8; 0 for any other name (the record is not touched).
int importedRecordLines(const QString& dataFileName);
// Reads that many fields of C:\ZDDATA\<dataFileName> and writes them back with field 1 the
// new length, each line quoted: lines past the count are dropped. Nothing for other names.
// FileError on failure (nothing is written then).
void rewriteImportedLength(const QString& dataFileName, const QString& newLength);

// The one-file import under way: which record, which drive's audio folder and which
// extension it brings. Written durably before the copy starts and removed once the record
// holds the new length, so that one a crash leaves names the item whose length may no
// longer match its audio (C:\ZEDRA\.zedra-import, hidden from listings).
struct ImportMark {
  QString dataFileName;  // "S12.DAT"
  QString drive;         // "D"
  QString extension;     // the source's last four characters, ".mp3"
};
void writeImportMark(const ImportMark& mark);
void removeImportMark();  // a missing mark is no error
// The mark left behind, if any (an unreadable one counts as none).
std::optional<ImportMark> leftoverImportMark();

}  // namespace records
