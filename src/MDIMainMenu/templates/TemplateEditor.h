#pragma once
// The template editor's model, without widgets: the catalogue tables and their list
// lines, the entries with their running total, and the state flags that outlive the
// window. BuildTemplate1 forwards to it and shows what it holds.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "records/Templates.h"

namespace templates {

struct MusicRow {
  QString FileName, RecordId, AudioDrive, Artist, Title, LengthSeconds, StartDate, FromYear;
};
struct SpotRow {
  QString RecordId, LengthSeconds, Account, Title, StartDate, KillDate, ProductCode, AnnouncerCode;
};
struct LinerRow {
  QString RecordId, LengthSeconds, Title, AnnouncerCode, LinerType, StartDate, KillDate;
};

// Headers of the catalogue lists, shown in Text4 (the blanks line up with the columns).
QString musicHeader();
QString spotHeader();
QString linerHeader();
// Where each header's words head the columns of musicLine, spotLine and linerLine ("Yr." of
// "From Yr." heads none).
QList<int> musicHeaderColumns();
QList<int> spotHeaderColumns();
QList<int> linerHeaderColumns();

// Text padded with blanks, or cut, to exactly `width` characters.
QString fit(const QString& text, int width);
// A length as a column of `width` shows it: as stored when it fits, else its "0.0" value.
QString lengthColumn(const QString& lengthSeconds, int width);

// Catalogue list lines; the row number ends each line, the list keeps it as item data too.
QString musicLine(const MusicRow& r, int row);
QString spotLine(const SpotRow& r, int row);
QString linerLine(const LinerRow& r, int row);

// The 58-character entry line: id 1-9, field 4 10-30, field 5 31-51, length 52-58.
QString entryLine(const QString& id, const QString& field4, const QString& field5, const QString& length);
// A local break's line: the time, 22 blanks, "****LOCAL BREAK***" (from column 31).
QString localBreakLine(const QString& time);
// Seconds of an entry line: the value of its length column (0 for pauses, breaks, "[New]").
double entrySeconds(const QString& entryLine);
// The entries list line of position p: "0001" and two blanks and the entry line; the
// digits alone for an empty entry.
QString positionLine(int position, const QString& entryLine);
// "Total Time: 200.5 sec. (3.34 min.)".
QString totalLine(double totalSeconds);

class TemplateEditor {
 public:
  // Window state kept across openings.
  int SetUpDone = 0;
  int TemplateLoaded = 0;
  int EditorMode = 0;  // the mode read, then 0 (the window saves) or 1 (the window plays)
  int PlayMode = 0;    // the playing mode set up last (ImmediateMode or OnAirAssistMode)
  QString TemplateFileName;
  int ManualBoxOpen = 0;
  int OpenSlotPending = 0;
  int OpenSlotPlaced = 0;
  int OpenSlotPosition = 0;
  int CutRequested = 0;
  int UnsavedChanges = 0;
  int SaveAndExit = 0;
  QString LocalBreakHalf;

  // Catalogue tables, rows 1..count (index 0 unused).
  QList<MusicRow> MusicTable;
  QList<SpotRow> SpotTable;
  QList<LinerRow> LinerTable;
  int MusicCount = 0;
  int SpotCount = 0;
  int LinerCount = 0;

  // Entries: EntryTable[p - 1] is position p, for p = 1..EntryCount.
  QStringList EntryTable;
  int EntryCount = 0;
  double TotalSeconds = 0;
  double TotalMinutes = 0;

  // A kind's catalogue list lines in the order the sorted list keeps them, each with the
  // table row it shows (the line's item data).
  struct ListLines {
    QStringList texts;
    QList<int> rows;
  };
  ListLines MusicLines, SpotLines, LinerLines;
  // A table's lines (rows 1..), made and sorted beside the window thread.
  static ListLines linesOf(const QList<MusicRow>& table);
  static ListLines linesOf(const QList<SpotRow>& table);
  static ListLines linesOf(const QList<LinerRow>& table);

  // The record files of each kind in C:\ZDDATA ("M*.DAT", "S*.DAT", "L*.DAT"), listed
  // once; none when the folder cannot be listed.
  struct Listing {
    QStringList music, spots, liners;
  };
  static Listing listCatalogue();
  // A kind's count as the catalogue counter gives it: matches less one, plus one (1 for none).
  static int countOf(const QStringList& names) { return names.size() <= 1 ? 1 : static_cast<int>(names.size()); }

  // What set-up reads of the catalogue, beside the window thread: each kind's count and,
  // when every kind has two records at least (set-up refuses the catalogue otherwise), each
  // kind's table (rows 1..count, one per name listed; a record that cannot be read leaves
  // its missing columns empty) and its list lines.
  // A template entry's catalogue record as the reader found it: its first five fields (empty
  // where it has none) and the error number the read met, 0 for none.
  struct EntryRecord {
    QStringList fields;
    int error = 0;
  };
  struct Catalogue {
    int musicCount = 1, spotCount = 1, linerCount = 1;
    QList<MusicRow> music;
    QList<SpotRow> spots;
    QList<LinerRow> liners;
    ListLines musicLines, spotLines, linerLines;
    // The records of the entries of the template the editor opens, by id (the load shows
    // them; on a cold disk a template's two thousand records take seconds to read).
    QHash<QString, EntryRecord> entryRecords;
  };
  // Reads the record of each catalogue entry of a template into `into`; a template that
  // cannot be read leaves it as it is (the load meets and reports that itself).
  static void readEntryRecords(const QString& templateName, QHash<QString, EntryRecord>& into,
                               const std::function<bool()>& goOn);
  // `recordRead` is told of each record read and answers false to stop (the read is
  // dropped); the number of records listed is told first through `listed`.
  static Catalogue readCatalogue(const std::function<void(int files)>& listed, const std::function<bool()>& recordRead);
  // Each kind's table, count and lines become the editor's, as set-up takes them in turn.
  void takeMusic(Catalogue& read);
  void takeSpots(Catalogue& read);
  void takeLiners(Catalogue& read);
  // The tables and lines of the last opening, handed over to be let go beside the window
  // thread (a large catalogue's take tens of milliseconds to free); the counts stay.
  Catalogue releaseTables();

  // Set-up's reset: no entries and no request left over from an earlier opening.
  void resetForSetUp();

  // Whether one more entry fits (the editor holds at most 1999).
  bool roomForOne() const { return EntryCount < records::MaxTemplateEntries; }
  // Appends an entry line; returns its position. The caller checks roomForOne().
  int append(const QString& line);
  // Stores a line at the open position and ends the insert. False when the position no
  // longer exists (the entries were emptied meanwhile): nothing is stored.
  bool fillOpenSlot(const QString& line);
  // Adds an entry's seconds to the running total.
  void addSeconds(double seconds);

  // Opens position p among the entries: p..EntryCount move one up, position p still holds
  // its former entry until the fill, EntryCount counts the open position.
  void openSlotAt(int p);
  // Removes the entry at `position`; the later ones move down. Returns its seconds, which
  // leave the total. Ends the cut request.
  double cutAt(int position);
  // No entries, no total, no insert or cut under way.
  void clearEntries();
  // Seconds of the entries from a to b (either order); positions without an entry add 0.
  double rangeSeconds(int a, int b) const;

  // The records a Save writes, in position order.
  QList<records::TemplateRecord> templateRecords() const;
  // The ids Play hands over, each whole as Save writes it.
  QStringList pickListIds() const;
};

}  // namespace templates
