#include "MDIMainMenu/templates/TemplateEditor.h"

#include <algorithm>
#include <optional>

#include "platform/fs/Background.h"
#include "platform/fs/Fs.h"
#include "platform/ui/CaptionLine.h"
#include "platform/ui/ListOrder.h"
#include "records/Catalogue.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace templates {

namespace fs = platform::fs;
using records::CatalogueRecord;

QString musicHeader() {
  return QStringLiteral(" I.D.     Artist                 Title            Len   From Yr.");
}
QString spotHeader() {
  return QStringLiteral(" I.D.   Account         Title            Len    Start    Kill   P A");
}
QString linerHeader() {
  return QStringLiteral(" I.D.   Description     Announcer Type     Len      Start    Kill   ");
}

QList<int> musicHeaderColumns() { return {0, 9, 30, 51, 59, platform::ui::kCaptionFollows}; }
QList<int> spotHeaderColumns() { return {0, 9, 25, 41, 48, 57, 66, 68}; }
QList<int> linerHeaderColumns() { return {0, 9, 25, 27, 35, 42, 51}; }

QString fit(const QString& text, int width) { return text.left(width).leftJustified(width, u' '); }

QString lengthColumn(const QString& lengthSeconds, int width) {
  if (lengthSeconds.size() <= width) return fit(lengthSeconds, width);
  return fit(records::Format(records::Val(lengthSeconds), QStringLiteral("0.0")), width);
}

namespace {
QString rowTail(int row) { return QString(15, u' ') + QString::number(row); }
}  // namespace

QString musicLine(const MusicRow& r, int row) {
  return fit(r.RecordId, 9) + fit(r.Artist, 21) + fit(r.Title, 21) + lengthColumn(r.LengthSeconds, 8) +
         r.FromYear.left(4) + rowTail(row);
}

QString spotLine(const SpotRow& r, int row) {
  return fit(r.RecordId, 9) + fit(r.Account, 16) + fit(r.Title, 16) + lengthColumn(r.LengthSeconds, 7) +
         fit(r.StartDate, 9) + fit(r.KillDate, 9) + fit(r.ProductCode, 2) + r.AnnouncerCode.left(1) + rowTail(row);
}

QString linerLine(const LinerRow& r, int row) {
  return fit(r.RecordId, 9) + fit(r.Title, 16) + fit(r.AnnouncerCode, 2) + fit(r.LinerType, 8) +
         lengthColumn(r.LengthSeconds, 7) + fit(r.StartDate, 9) + fit(r.KillDate, 11) + rowTail(row);
}

QString entryLine(const QString& id, const QString& field4, const QString& field5, const QString& length) {
  return fit(id, 9) + fit(field4, 21) + fit(field5, 21) + lengthColumn(length, 7);
}

QString localBreakLine(const QString& time) { return time + QString(22, u' ') + records::LocalBreakText(); }

double entrySeconds(const QString& entryLine) { return records::Val(entryLine.mid(51, 7)); }

QString positionLine(int position, const QString& entryLine) {
  const QString digits = records::Format(position, QStringLiteral("000#"));
  return entryLine.isEmpty() ? digits : digits + QStringLiteral("  ") + entryLine;
}

QString totalLine(double totalSeconds) {
  return QStringLiteral("Total Time: ") + records::Format(totalSeconds, QStringLiteral("0.0")) +
         QStringLiteral(" sec. (") + records::minutesText(totalSeconds / 60, 5) + QStringLiteral(" min.)");
}

TemplateEditor::Listing TemplateEditor::listCatalogue() {
  Listing l;
  QStringList all;
  try {
    all = fs::listFiles(records::paths::DataDir(), QStringLiteral("M*.DAT;S*.DAT;L*.DAT"));
  } catch (const fs::FileError&) {
    return l;  // no folder to list: every kind counts as too few
  }
  for (const QString& name : all) {
    switch (name[0].toUpper().unicode()) {
      case 'M': l.music.append(name); break;
      case 'S': l.spots.append(name); break;
      default: l.liners.append(name); break;
    }
  }
  return l;
}

namespace {

// Each listed record's first n values (missing ones empty) into row 1.. of a table;
// false when the read was stopped.
template <class Row, class Make>
bool readRows(fs::FolderReader& dir, const QStringList& names, int n, QList<Row>& table, Make make,
              const std::function<bool()>& recordRead) {
  table = QList<Row>(TemplateEditor::countOf(names) + 1);
  for (int row = 1; row <= names.size(); ++row) {
    CatalogueRecord rec;
    rec.fields = QStringList(n, QString());
    try {
      records::readCatalogueFile(dir, names[row - 1], n, rec);
    } catch (const fs::FileError&) {
    }
    table[row] = make(names[row - 1], rec);
    if (!recordRead()) return false;
  }
  return true;
}

template <class Row, class Line>
TemplateEditor::ListLines linesInOrder(const QList<Row>& table, Line line) {
  TemplateEditor::ListLines l;
  l.texts.reserve(table.size());
  l.rows.reserve(table.size());
  for (int row = 1; row < table.size(); ++row) {
    l.texts.append(line(table[row], row));
    l.rows.append(row);
  }
  platform::ui::putInOrderIgnoringCase(l.texts, l.rows);
  return l;
}

}  // namespace

TemplateEditor::Catalogue TemplateEditor::readCatalogue(const std::function<void(int files)>& listed,
                                                        const std::function<bool()>& recordRead) {
  Catalogue c;
  const Listing l = listCatalogue();
  c.musicCount = countOf(l.music);
  c.spotCount = countOf(l.spots);
  c.linerCount = countOf(l.liners);
  if (c.musicCount < 2 || c.spotCount < 2 || c.linerCount < 2) {
    listed(0);
    return c;
  }
  listed(static_cast<int>(l.music.size() + l.spots.size() + l.liners.size()));
  fs::FolderReader dir(records::paths::DataDir());
  dir.readAhead(l.music + l.spots + l.liners);
  // A kind's lines are made and sorted beside the reading of the next kinds; with no kept
  // thread free, by this reader itself before it reads on (it waits for them at the end).
  std::optional<fs::BackgroundTask> musicLines, spotLines;
  bool whole = readRows(
      dir, l.music, 8, c.music,
      [](const QString& name, const CatalogueRecord& r) {
        return MusicRow{name, r.field(2), r.field(3), r.field(4), r.field(5), r.field(1), r.field(7), r.field(8)};
      },
      recordRead);
  if (whole) musicLines.emplace(fs::BackgroundTask::HereIfBusy{}, [&c] { c.musicLines = linesOf(c.music); });
  whole = whole && readRows(
                       dir, l.spots, 9, c.spots,
                       [](const QString&, const CatalogueRecord& r) {
                         return SpotRow{r.field(2), r.field(1), r.field(4), r.field(5),
                                        r.field(6), r.field(7), r.field(8), r.field(9)};
                       },
                       recordRead);
  if (whole) spotLines.emplace(fs::BackgroundTask::HereIfBusy{}, [&c] { c.spotLines = linesOf(c.spots); });
  whole = whole && readRows(
                       dir, l.liners, 9, c.liners,
                       [](const QString&, const CatalogueRecord& r) {
                         return LinerRow{r.field(2), r.field(1), r.field(4), r.field(5),
                                         r.field(6), r.field(7), r.field(8)};
                       },
                       recordRead);
  if (whole) c.linerLines = linesOf(c.liners);
  musicLines.reset();  // waits for it
  spotLines.reset();
  return c;
}

void TemplateEditor::readEntryRecords(const QString& templateName, QHash<QString, EntryRecord>& into,
                                      const std::function<bool()>& goOn) {
  QList<records::TemplateRecord> entries;
  try {
    records::readTemplateToEnd(templateName, records::TemplateRecordLimit, entries);
  } catch (const fs::FileError&) {
  }
  fs::FolderReader dir(records::paths::DataDir());
  for (const records::TemplateRecord& e : entries) {
    const QString& id = e.EntryId;
    if (!goOn()) return;
    if (into.contains(id) || records::entryKindOf(id) != records::EntryKind::Catalogue ||
        records::kindOf(id) == records::CatalogueKind::Unknown)
      continue;
    CatalogueRecord r;
    r.fields = QStringList(5, QString());
    EntryRecord got;
    try {
      records::readCatalogueRecord(dir, id, 5, r);
    } catch (const fs::FileError& err) {
      got.error = err.number();
    }
    got.fields = r.fields;
    into.insert(id, got);
  }
}

TemplateEditor::ListLines TemplateEditor::linesOf(const QList<MusicRow>& table) {
  return linesInOrder(table, musicLine);
}
TemplateEditor::ListLines TemplateEditor::linesOf(const QList<SpotRow>& table) { return linesInOrder(table, spotLine); }
TemplateEditor::ListLines TemplateEditor::linesOf(const QList<LinerRow>& table) {
  return linesInOrder(table, linerLine);
}

void TemplateEditor::takeMusic(Catalogue& read) {
  MusicCount = read.musicCount;
  MusicTable = std::move(read.music);
  MusicLines = std::move(read.musicLines);
}

void TemplateEditor::takeSpots(Catalogue& read) {
  SpotCount = read.spotCount;
  SpotTable = std::move(read.spots);
  SpotLines = std::move(read.spotLines);
}

void TemplateEditor::takeLiners(Catalogue& read) {
  LinerCount = read.linerCount;
  LinerTable = std::move(read.liners);
  LinerLines = std::move(read.linerLines);
}

TemplateEditor::Catalogue TemplateEditor::releaseTables() {
  Catalogue c;
  c.music = std::move(MusicTable);
  c.spots = std::move(SpotTable);
  c.liners = std::move(LinerTable);
  c.musicLines = std::move(MusicLines);
  c.spotLines = std::move(SpotLines);
  c.linerLines = std::move(LinerLines);
  MusicTable.clear();
  SpotTable.clear();
  LinerTable.clear();
  MusicLines = {};
  SpotLines = {};
  LinerLines = {};
  return c;
}

void TemplateEditor::resetForSetUp() {
  SetUpDone = 1;
  clearEntries();
  UnsavedChanges = 0;  // nothing edited yet in this opening
}

int TemplateEditor::append(const QString& line) {
  ++EntryCount;
  while (EntryTable.size() < EntryCount) EntryTable.append(QString());
  EntryTable[EntryCount - 1] = line;
  UnsavedChanges = 1;
  return EntryCount;
}

bool TemplateEditor::fillOpenSlot(const QString& line) {
  const int p = OpenSlotPosition;
  OpenSlotPending = 0;
  OpenSlotPlaced = 0;
  if (p < 1 || p > EntryCount || p > EntryTable.size()) return false;
  EntryTable[p - 1] = line;
  UnsavedChanges = 1;
  return true;
}

void TemplateEditor::addSeconds(double seconds) {
  TotalSeconds += seconds;
  TotalMinutes = TotalSeconds / 60;
}

void TemplateEditor::openSlotAt(int p) {
  while (EntryTable.size() < EntryCount) EntryTable.append(QString());
  EntryTable.insert(p - 1, EntryTable.value(p - 1));
  ++EntryCount;
  OpenSlotPlaced = 1;
  OpenSlotPosition = p;
}

double TemplateEditor::cutAt(int position) {
  const double seconds = entrySeconds(EntryTable.value(position - 1));
  if (position >= 1 && position <= EntryTable.size()) EntryTable.removeAt(position - 1);
  --EntryCount;
  addSeconds(-seconds);
  CutRequested = 0;
  UnsavedChanges = 1;
  return seconds;
}

void TemplateEditor::clearEntries() {
  EntryTable.clear();
  EntryCount = 0;
  TotalSeconds = 0;
  TotalMinutes = 0;
  OpenSlotPending = 0;
  OpenSlotPlaced = 0;
  OpenSlotPosition = 0;
  CutRequested = 0;
  UnsavedChanges = 1;
}

double TemplateEditor::rangeSeconds(int a, int b) const {
  if (a > b) std::swap(a, b);
  double sum = 0;
  for (int i = std::max(a, 1); i <= b; ++i) sum += entrySeconds(EntryTable.value(i - 1));
  return sum;
}

QList<records::TemplateRecord> TemplateEditor::templateRecords() const {
  QList<records::TemplateRecord> out;
  for (int p = 1; p <= EntryCount; ++p) out.append(records::templateRecordOfLine(EntryTable.value(p - 1)));
  return out;
}

QStringList TemplateEditor::pickListIds() const {
  QStringList out;
  for (const auto& r : templateRecords()) out.append(r.EntryId);
  return out;
}

}  // namespace templates
