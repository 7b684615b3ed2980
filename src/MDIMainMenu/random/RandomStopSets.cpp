// The random player's scheduled stop sets: the template frame, RANDSAT.DTA, and the load
// of the chosen template into List7 and the stop-set table, and the walk through a stop set
// once it falls due.
#include <cmath>

#include "MDIMainMenu/random/RandomForm1.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Catalogue.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace fs = platform::fs;
namespace paths = records::paths;

namespace {

constexpr int kTemplateRecordCap = 2001;  // the table's rows; one more record is dropped

QString restartText() { return QStringLiteral("A problem occured and your system has been restarted..."); }
QString readyText() { return QStringLiteral("Ready to Begin Playback.  Press START to begin, or QUIT to Exit"); }

void changeTo(const QString& folder) {
  try {
    fs::ChDrive("C");
    fs::ChDir(folder);
  } catch (const fs::FileError&) {
  }
}

// Ids the load does not look up in the catalogue: pauses, local-break and other markers,
// time announcements and empty entries.
bool isLookedUp(const QString& id) {
  static const char* const kSkipped[] = {">P", ">p", ">L", ">l", ">I", ">i", ">M", ">m", ">T", ">t", "EM"};
  for (const char* prefix : kSkipped)
    if (id.startsWith(QLatin1String(prefix))) return false;
  return true;
}

// The seven day templates, named by the upper-case weekday abbreviation they play on.
bool isDayTemplate(const QString& name) {
  static const char* const kDays[] = {"MON.TPD", "TUE.TPD", "WED.TPD", "THU.TPD", "FRI.TPD", "SAT.TPD", "SUN.TPD"};
  for (const char* day : kDays)
    if (name == QLatin1String(day)) return true;
  return false;
}

}  // namespace

void RandomForm1::templateBox(const QString& text, int style, const QString& title) {
  // A message that would stop an unattended run (a resume, the midnight reload) goes to
  // the error list and the error log instead of a box.
  if (resuming_ || midnightLoad_) {
    reportError(title);
    return;
  }
  platform::dialogs().MsgBox(text, style, title);
}

// A hand-off file that cannot be written must not stop the template from loading.
template <class F>
void RandomForm1::writeHandOff(const QString& path, F write) {
  try {
    write();
  } catch (const fs::FileError& e) {
    reportWriteFailure(path, e.number());
  }
}

void RandomForm1::prepareTemplateFrame() {
  // A run resumed into its live break keeps the break's line: it tells what Continue does.
  if (!liveBreakHeld_) {
    Text1.setText(QStringLiteral("Select an Existing Template for Playback by Double Clicking or pressing <Enter>..."));
    if (RestartNotice == 1) Text1.setText(restartText());
  }
  RestartNotice = 0;
  Done.setEnabled(false);

  changeTo(paths::TemplateDir());
  for (auto [list, pattern] : {std::pair{&File1, "*.TPL"}, std::pair{&File2, "*.TPD"}}) {
    try {
      list->setPath(paths::TemplateDir());
    } catch (const fs::FileError&) {
    }
    list->setPattern(QLatin1String(pattern));
    list->Refresh();
  }
  Start.setEnabled(false);
  if (StopSetTemplate.isEmpty()) {
    Frame2.setVisible(true);
    File2.SetFocus();
  }
  TemplatePrepared = 1;
  // A run on air keeps the template it plays; only a choice in the frame changes it.
  if (RunActive == 1) return;

  changeTo(paths::ZedraDir());
  QString chosen;
  try {
    if (records::readRandSat(chosen) == 1) StopSetTemplate = chosen;
  } catch (const fs::FileError&) {
  }
}

void RandomForm1::File1_Click() {
  Done.setEnabled(true);
  File2.setFileName(QString());
  File2.Refresh();
}

void RandomForm1::File2_Click() {
  Done.setEnabled(true);
  File1.setFileName(QString());
  File1.Refresh();
}

void RandomForm1::frameStatus(const QString& text) {
  // A template chosen while a run is on air (the frame shown by a resume that found no
  // template) must not tell the operator to press START over the run's own status.
  if (RunActive != 1) Text1.setText(text);
}

void RandomForm1::templateChosen() {
  Frame2.setVisible(false);
  Start.setEnabled(true);
  Command4.setEnabled(true);
  // Chosen during a run: a resume after a crash plays this template's stop sets.
  rewriteRunRecord();
}

void RandomForm1::Done_Click() {
  if (!File1.FileName().isEmpty()) StopSetTemplate = File1.FileName();
  if (!File2.FileName().isEmpty()) StopSetTemplate = File2.FileName();
  StopSetIndex = 1;
  writeHandOff(paths::RandSatDta(), [&] { records::writeRandSat(StopSetTemplate, records::RandSatForm::Done); });
  templateChosen();
  frameStatus(resuming_ ? restartText() : readyText());
  LoadSatTemp();
}

void RandomForm1::templateDblClick(ui::FileListBox& list, bool custom) {
  StopSetTemplate = list.FileName();
  frameStatus(StopSetTemplate + QStringLiteral(" selected.  Preparing for Playback..."));
  if (custom) writeHandOff(paths::CorrctOnDta(), [] { records::writeCorrctOn(); });
  StopSetIndex = 1;
  writeHandOff(paths::RandSatDta(), [&] {
    records::writeRandSat(StopSetTemplate, custom ? records::RandSatForm::Custom : records::RandSatForm::Daily);
  });
  templateChosen();
  frameStatus(readyText());
  LoadSatTemp();
}

void RandomForm1::Quit_Click() {
  platform::dialogs().MsgBox(
      QStringLiteral("Playback will be possible, but there will be no \nStop-Set files played in the rotation..."),
      platform::vbOKOnly + platform::vbInformation, QStringLiteral("No File Selected"));
  StopSetTemplate = QStringLiteral("Null");
  writeHandOff(paths::RandSatDta(), [&] { records::writeRandSat(StopSetTemplate, records::RandSatForm::Daily); });
  templateChosen();
  LoadSatTemp();
}

void RandomForm1::LoadSatTemp() {
  // 1-3. The list starts afresh at every load, as the table does: a template chosen after
  // one that was not found (or a reload of the window) must not leave the old lines ahead of
  // the new, where the walk would take each entry's drive and texts from the row after it.
  midnightLoad_ = StopSetDue == 1;
  if (midnightLoad_) StopSetDue = 0;
  List7.Clear();
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{midnightLoad_};
  List7.AddItem(QStringLiteral("-top-"));
  Label8.setCaption(QStringLiteral("Stop Sets: ") + StopSetTemplate);

  // 4: a name that is not a bare file name (refused by the file layer) is not found either.
  changeTo(paths::TemplateDir());
  bool found = false;
  try {
    found = !StopSetTemplate.isEmpty() && fs::fileExists(records::templatePath(StopSetTemplate));
  } catch (const fs::FileError&) {
  }
  if (!found) {
    TemplateMissing = 1;
    Label9.setVisible(true);
    Label9.setCaption(QStringLiteral(" NO SCHEDULED PLAYBACK WILL TAKE PLACE TODAY.  THE TEMPLATE ") + StopSetTemplate +
                      QStringLiteral(" WAS NOT FOUND. WAITING UNTIL MIDNIGHT TO LOAD NEXT DAY.  RANDOM PLAYBACK WILL "
                                     "CONTINUE"));
    return;
  }

  // 5-6: the records, the end record among them; records past the table's rows are dropped.
  QList<records::TemplateRecord> read;
  int n = 0;
  try {
    n = records::readTemplateToEnd(StopSetTemplate, kTemplateRecordCap, read);
    // The reader keeps all but the last record read: the end record, which has a row of
    // its own but no line in List7, or the one past the table's rows.
    if (n == kTemplateRecordCap) n = kTemplateRecordCap - 1;
    else if (n > 0) read.append(records::TemplateRecord{});
    fillStopSetRows(read, n - (n == kTemplateRecordCap - 1 ? 0 : 1));
    if (n == 0) List7.RemoveItem(0);  // an empty file leaves no "-top-" either
  } catch (const fs::FileError& e) {
    const QString name = StopSetTemplate;
    fillStopSetRows(read, static_cast<int>(read.size()));
    switch (e.number()) {
      case 62: {
        // An empty file holds no entry at all; a record cut short is damage.
        qint64 size = -1;
        try {
          size = fs::FileLen(records::templatePath(name));
        } catch (const fs::FileError&) {
        }
        if (size == 0) {
          List7.RemoveItem(0);
          n = 0;
          break;
        }
        if (!midnightLoad_)
          templateBox(QStringLiteral("This template may contain data abnormalities! Loading will continue, but note\n"
                                     "that you may experience difficulty during playback. Make sure there are NO "
                                     "empty events in ") +
                          name + u'.',
                      platform::vbOKOnly + platform::vbInformation,
                      QStringLiteral("Possible Data Corruption in: ") + name + QStringLiteral(" [Error 62]"));
        return;
      }
      case 53:
        if (midnightLoad_) {
          reportError(name + QStringLiteral(" Not Found!"));
        } else if (name != QLatin1String("Null")) {
          templateBox(QStringLiteral("This template wasn't found.  Check to see if template exists.\n"
                                     "Playback will be possible, but will not include Stop-Set Breaks."),
                      80, QStringLiteral("File Doesn't Exist: ") + name + QStringLiteral(" [Error 53]"));
        }
        return;
      case 52:
        return;
      default:
        if (name == QLatin1String("Null")) return;
        templateBox(QStringLiteral("Note the error and check the manual.  You may need to recreate the template\n"
                                   "Error = ") +
                        QString::number(e.number()),
                    platform::vbOKOnly + platform::vbExclamation,
                    QStringLiteral("There is a Problem with Template: ") + name);
        // Loading goes on with what was read.
        n = static_cast<int>(read.size());
        break;
    }
  }

  // 7-8: the catalogue entries' lengths, drives and texts.
  changeTo(paths::DataDir());
  fs::FolderReader data(paths::DataDir());
  for (int j = 1; j <= n && j < StopSetTable.size(); ++j) {
    StopSetRow& row = StopSetTable[j];
    if (!isLookedUp(row.EntryId)) continue;
    records::CatalogueRecord rec;
    try {
      records::readCatalogueRecord(data, row.EntryId, 5, rec);
    } catch (const fs::FileError&) {
      continue;
    }
    row.LengthSeconds = rec.fields.value(0);
    row.AudioDrive = rec.fields.value(2);
    row.ItemText1 = rec.fields.value(3);
    row.ItemText2 = rec.fields.value(4);
    const long long add = std::llround(records::Val(row.LengthSeconds));
    if (StopSetTotalSeconds + add <= 32767 && StopSetTotalSeconds + add >= -32768)
      StopSetTotalSeconds += static_cast<int>(add);
  }

  // 9-10
  StopSetCount = n;
  TemplateMissing = 0;
  if (resuming_) {
    resuming_ = false;
    RestartRun = QStringLiteral("0");
    RestartNotice = 1;
    Frame2.setVisible(false);
    Start_Click();
  }
}

// The table from the records read (rows 1 on) and List7 from the first `listed` of them.
void RandomForm1::fillStopSetRows(const QList<records::TemplateRecord>& read, int listed) {
  StopSetTable = QList<StopSetRow>(1);
  QStringList ids;
  for (const records::TemplateRecord& r : read) {
    StopSetRow row;
    row.EntryId = r.EntryId;
    row.ItemText1 = r.EntryText;
    if (row.EntryId.isEmpty()) row.EntryId = row.ItemText1 = QStringLiteral("EMPTY!!!");
    if (ids.size() < listed) ids << row.EntryId;
    StopSetTable.append(row);
  }
  List7.AddItems(ids);
}

// ---------------------------------------------------------------------------------------
// The walk through a due stop set: one entry per call of PlayNext.

RandomForm1::Outcome RandomForm1::walkStopSet() {
  using records::EntryKind;
  ++StopSetIndex;
  MMControl1.setCommand(QStringLiteral("Close"));
  MMControl1.setCommand(QStringLiteral("Close"));

  // The set ends at the next local break or the end of the list; nothing starts here, and
  // the monitor's next tick, finding the channels closed, starts the next choice.
  const auto endOfSet = [this] {
    StopSetDue = 0;
    StopSetIndex = 0;
    return Outcome::Done;
  };
  if (StopSetIndex > List7.ListCount() - 1) return endOfSet();
  const QString entry = List7.List(StopSetIndex);
  const EntryKind kind = records::entryKindOf(entry);
  if (kind == EntryKind::LocalBreak) return endOfSet();

  StopSetRow none;
  StopSetRow& row = StopSetIndex < StopSetTable.size() ? StopSetTable[StopSetIndex] : none;
  const auto yellowLines = [this] {
    for (int i = 0; i <= 3; ++i) CurrLabel[i].setForeColor(ui::qbColor(14));
  };

  if (kind == EntryKind::Pause) {
    row.ItemText1.clear();
    row.LengthSeconds.clear();
    row.ItemText2 = QStringLiteral("Audio is Paused");
    Text7.setText(QStringLiteral("STOP-SET PLAYING"));
    Text1.setText(QString(22, u' ') + QStringLiteral("Audio Paused... Press <Begin Next> to Resume."));
    CurrentLengthText =
        PauseOverrideSeconds == 0 ? QStringLiteral("[Override is OFF]") : records::Str(PauseOverrideSeconds);
    // The pause begins now; Continue and Begin Next measure it from here.
    ItemStartClock = platform::time::clock().secondsSinceMidnight();
    PauseStartClock = ItemStartClock;
    PausedFlag = 1;
    yellowLines();
    CurrLabel[0].setCaption(u' ' + entry + QStringLiteral("  "));
    CurrLabel[1].setCaption(QStringLiteral(" "));
    CurrLabel[2].setCaption(QStringLiteral(" Length:   ") + CurrentLengthText);
    CurrLabel[3].setCaption(QStringLiteral(" Elapsed: "));
    // The console's Pause finds the player paused already and leaves the pause text as it
    // is. The monitor's pause override or the operator's Begin Next ends the pause.
    return Outcome::Done;
  }

  if (kind == EntryKind::Time) {
    // The announcement of this minute; none recorded for it: the entry is passed by unheard.
    const QTime now = platform::time::clock().now().time();
    const QString file = paths::timeAnnouncementPath(now);
    bool present = false;
    try {
      present = fs::fileExists(file);
    } catch (const fs::FileError&) {
    }
    if (!present) return Outcome::Skipped;
    MMControl1.setCommand(QStringLiteral("Close"));
    row.ItemText1.clear();
    row.LengthSeconds.clear();
    row.ItemText2 = QStringLiteral("Playing Current Time");
    Text7.setText(QStringLiteral("STOP-SET PLAYING"));
    CurrLabel[0].setCaption(QStringLiteral("Playing Current Time"));
    CurrLabel[1].setCaption(records::timeHhmmAmPm(now).left(4));
    CurrLabel[2].setCaption(QStringLiteral(" "));
    QTime started;
    if (!startFile(MMControl1, 1, file, started)) return Outcome::Skipped;
    // A time announcement never reaches the day log.
    finishStart();
    return Outcome::Done;
  }

  // A catalogue item, or anything else: what cannot be found or read is passed by.
  const QString file = itemAudioFile(row.AudioDrive, entry);
  MMControl1.setFileName(file);
  bool present = false;
  try {
    present = fs::fileExists(records::catalogueRecordPath(entry));
  } catch (const fs::FileError&) {
  }
  if (!present) return Outcome::Skipped;
  records::CatalogueRecord record;
  try {
    records::readCatalogueRecord(entry, records::SpotField::KillDate, record);
  } catch (const fs::FileError&) {
  }
  // Played or refused, the entry keeps its "*" until the template is loaded again.
  List7.setList(StopSetIndex, entry + u'*');
  if ((entry.startsWith(u'S') || entry.startsWith(u's')) && spotRefused(entry, record)) return Outcome::Skipped;
  Text7.setText(QStringLiteral("STOP-SET PLAYING"));

  // The "*" stays in the id shown and logged.
  ChosenItem = randomplayer::ChosenItem{};
  ChosenItem.RecordId = List7.List(StopSetIndex);
  ChosenItem.AudioDrive = row.AudioDrive;
  ChosenItem.ItemText1 = row.ItemText1;
  ChosenItem.ItemText2 = row.ItemText2;
  ChosenItem.LengthSeconds = row.LengthSeconds;
  ChosenItem.HasLength = true;
  CurrentLengthText = row.LengthSeconds;
  yellowLines();
  CurrLabel[0].setCaption(u' ' + ChosenItem.RecordId + QStringLiteral("  ") + ChosenItem.ItemText1);
  CurrLabel[1].setCaption(u' ' + ChosenItem.ItemText2);
  CurrLabel[2].setCaption(QStringLiteral(" Length:   ") + CurrentLengthText);
  CurrLabel[3].setCaption(QStringLiteral(" Elapsed: "));

  QTime started;
  if (!startFile(MMControl1, 1, file, started)) return Outcome::Skipped;
  Text1.setText(playbackText(StopSetDue, 39));
  logStarted(started);
  finishStart();
  return Outcome::Done;
}

// ---------------------------------------------------------------------------------------
// The monitor's part

void RandomForm1::midnightSwitch(const QDate& today) {
  const QDate previous = PreviousTickDate.isValid() ? PreviousTickDate : today;
  PreviousTickDate = today;
  if (today == previous || !isDayTemplate(StopSetTemplate)) return;
  // A template chosen for another day than the one ending keeps waiting for its own day.
  const QString day = records::weekdayAbbrevUpper(today);
  if (day == StopSetTemplate.left(3)) return;
  StopSetTemplate = day + QStringLiteral(".TPD");
  // A record that cannot be written (told in the error list) must not keep the new day's stop
  // sets from loading.
  writeRunRecord();
  const bool inStopSet = StopSetDue == 1;
  StopSetDue = 1;  // tells the load it is the midnight reload
  LoadSatTemp();
  // A stop set in hand ends with the list it came from: it stays due, past the end of the
  // new list, so that a pause of it keeps its override and the next call ends the set.
  if (inStopSet) {
    StopSetDue = 1;
    StopSetIndex = List7.ListCount();
  }
}

bool RandomForm1::dayNotice(const QDate& today) {
  if (!isDayTemplate(StopSetTemplate)) return false;
  const QString day = records::weekdayAbbrevUpper(today);
  if (day != StopSetTemplate.left(3)) {
    Text7.setText(QStringLiteral("WAITING UNTIL MIDNIGHT"));
    Label9.setVisible(true);
    Label9.setCaption(QStringLiteral(" NO SCHEDULED PLAYBACK WILL TAKE PLACE TODAY. THE CURRENT DAY DOES NOT MATCH "
                                     "THE TEMPLATE IN USE.  TEMPLATE IN USE = ") +
                      StopSetTemplate.left(3) + QStringLiteral(", WHILE TODAY = ") + day +
                      QStringLiteral(". LOADING OF THE NEXT DAY WILL BE ATTEMPTED AT MIDNIGHT!"));
    return true;
  }
  if (TemplateMissing == 0) Label9.setVisible(false);
  return false;
}

void RandomForm1::scanStopSets() {
  // Only a local break's id reads as a clock time; a matched entry gets a "*" and so plays
  // once per load of the template. Two entries of one minute are both marked, the later due.
  const QString now = records::timeHhMmAmPm(platform::time::clock().now().time());
  const bool scanning = StopSetDue != 1 && StopSetCount >= 1;
  QString status = scanning ? QStringLiteral("SCANNING STOP SETS") : QString();
  bool marked = false;
  const int listed = List7.ListCount();
  for (int i = 1; i <= StopSetCount && i < listed; ++i) {
    const QString entry = List7.List(i);
    if (entry != now) continue;
    status = entry + QStringLiteral(" Break Up Next");
    List7.setList(i, entry + u'*');
    StopSetDue = 1;
    StopSetIndex = i;
    marked = true;
  }
  if (scanning) Text7.setVisible(true);
  if (!status.isEmpty()) {
    Text7.setText(status);
    Text7.Refresh();
  }
  if (marked) List7.Refresh();
}
