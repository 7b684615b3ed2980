#pragma once
// A catalogue record as a window loaded it, and the write that goes over it only while it is
// still what was loaded. The importers create records, put audio in place and rewrite lengths
// while an entry screen or the artist/title editor stands open with a record it read: before
// such a window writes what it shows, it compares the record file and the item's audio with
// what it loaded, and asks when another window changed them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace records {

// The item's audio files (.wav and .mp3) as they are now: which file, its size and time.
// Two answers differ when an import or a take has put another file in place meanwhile.
QString audioVersion(const QString& drive, const QString& recordId);

// What a window read of a record: its id, its bytes (none when none were read), its audio
// drive and the audio's version at the read.
struct LoadedRecord {
  QString id;
  std::optional<QByteArray> bytes;
  QString drive;
  QString audio;
};

// Reads the record file at `path` once, with the version of the audio of `recordId` on the
// drive the record names: what the window shows from `bytes` is exactly what a later write
// compares against. FileError when the file cannot be read.
LoadedRecord loadRecord(const QString& path, const QString& recordId);
// Whether the item's audio is still the one `loaded` saw.
bool audioAsLoaded(const LoadedRecord& loaded);

// The first `n` fields of a record's bytes (missing ones empty).
QStringList recordFields(const QByteArray& bytes, int n);

// Replaces the record file at `path` with `bytes`, under the record's lock, only while it
// holds `expected` (none: while there is no file). Otherwise nothing is written and `seen`
// gets what the file holds (none when there is none). FileError when the write fails.
bool replaceRecordIf(const QString& path, const std::optional<QByteArray>& expected, const QByteArray& bytes,
                     std::optional<QByteArray>& seen);

// The operator's `values` put into a record another window changed since it was loaded
// (`was` as loaded, `now` as it is, both parsed to at least values.size() fields): the length
// (field 1) and every field from 3 on that the operator left as loaded are the record's as
// it is now; the operator's changes stand.
QStringList mergeChanges(const QStringList& values, const QStringList& was, const QStringList& now);

}  // namespace records
