#include "MDIMainMenu/cattools/ImportWinAuto.h"

#include <QMap>
#include <memory>

#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/cattools/ImportShared.h"
#include "platform/fs/Background.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Catalogue.h"
#include "records/DateText.h"
#include "records/ImportFiles.h"
#include "records/Paths.h"

namespace {

namespace fs = platform::fs;
namespace paths = records::paths;
using cattools::passOver;
using platform::dialogs;

const QString kPattern = QStringLiteral("*.WAV;*.MP3");
const QString kClickImport = QStringLiteral("Click the Import button to create the new file(s)..");

QString helpText() {
  return QStringLiteral(
             "Select one file to import by clicking on the file in the far right file list.  To select multiple "
             "files in a range, Press the SHIFT key while moving the cursor up or down.  When you have selected all "
             "files, press IMPORT.  You can choose to have the Zedra file name be Alphabetic M + first three letters "
             "of file name + 2 numeric (01 - 99), or numeric, in which the first available number will be used - "
             "such as M1, M2, through M9999.  To automatically import many files without having to press any keys, "
             "un-check the 'ask before importing each file' box.  You can edit the ARTIST, TITLE, and FROM YEAR for "
             "each selection only if the 'ask before importing' selection IS checked.  Otherwise, the first 20 "
             "digits of any filename becomes the ARTIST, and the second 20 digits becomes the TITLE.  The from year "
             "will be the current year.  The source file will not be altered in any way.") +
         QStringLiteral("  Import only recordings your station holds the rights to broadcast: copying a file into "
                        "the catalogue does not license it for airplay.");
}

}  // namespace

ImportWinAuto::ImportWinAuto() : ui::Form(ui::FormKind::Normal) {}

void ImportWinAuto::build() {
  setCaption("Fast Song Importer ");
  setSize(11400, 7200);
  Label1.create(*this, "Drive to Import To:", 240, 120, 2175, 255);
  Drive2.create(*this, 240, 400, 2175, 315);
  Label2.create(*this, "Existing Data Files:", 240, 840, 2175, 255);
  // The lists are filled as the window opens, the large folders beside the window thread.
  File1.create(*this, 240, 1120, 2175, 3180, ui::FirstList::Later);
  Label3.create(*this, "Drive to Import From:", 2760, 120, 2895, 255);
  Drive1.create(*this, 2760, 400, 2895, 315);
  Label4.create(*this, "Directory to Import From:", 2760, 840, 2895, 255);
  Dir1.create(*this, 2760, 1120, 2895, 3180, ui::FirstList::Later);
  Dir1.setListBeside(true);
  Label6.create(*this, "File to Import:", 6000, 120, 3255, 255);
  File2.create(*this, 6000, 400, 3255, 3900, ui::FirstList::Later);
  File2.setMultiSelect(ui::MultiSelect::Extended);
  Check1.create(*this, "Ask Before Importing Each Selected File", 240, 4440, 4095, 315);
  Check1.setToolTipText("Copies all other files automatically in the directory after the file that is highlighted");
  Frame1.create(*this, "File Name Convention:", 4560, 4440, 2775, 735);
  Option1.create(Frame1, "Alphabetic", 120, 300, 1395, 315);
  Option1.setToolTipText("Uses first 3 letters of file name");
  Option2.create(Frame1, "Numeric", 1560, 300, 1095, 315);
  Label7.create(*this, "Artist:", 240, 5400, 1000, 255);
  Text2.create(*this, 1320, 5340, 2775, 315);
  Text2.setMaxLength(20);
  Text2.setToolTipText("Overwrite Artist Here");
  Label8.create(*this, "Title:", 240, 5800, 1000, 255);
  Text3.create(*this, 1320, 5740, 2775, 315);
  Text3.setMaxLength(20);
  Text3.setToolTipText("Overwrite Title Here");
  Label9.create(*this, "From year:", 4320, 5400, 1000, 255);
  Text4.create(*this, 5400, 5340, 735, 315);
  Text4.setMaxLength(4);
  Text4.setToolTipText("Overwrite Year Here");
  Command1.create(*this, "&Import", 9600, 400, 1455, 495);
  Command3.create(*this, "&Restart", 9600, 1080, 1455, 495);
  Command2.create(*this, "&Quit", 9600, 1760, 1455, 495);
  Command4.create(*this, "Help", 9600, 2440, 1455, 495);
  Label5.create(*this, "", 240, 6180, 10815, 375);
  Label5.setWordWrap(true);
  Text1.create(*this, 240, 6600, 10815, 375);

  Drive2.onChange = [this] { Drive2_Change(); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Drive1.onLostFocus = [this] { Drive1_LostFocus(); };
  Dir1.onChange = [this] { Dir1_Change(); };
  Dir1.onClick = [this] { Dir1_Click(); };
  Dir1.onKeyUp = [this](int& k, int shift) { Dir1_KeyUp(k, shift); };
  Dir1.onLostFocus = [this] { Dir1_LostFocus(); };
  File2.onClick = [this] { File2_Click(); };
  File2.onDblClick = [this] { File2_Click(); };
  File2.onKeyPress = [this](int& k) { File2_KeyPress(k); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
}

void ImportWinAuto::Form_Activate() {
  // Clicking back into the window during a run leaves its ask mode as the run started it.
  if (!running_) Check1.setValue(1);
  if (SetUpDone) return;
  SetUpDone = true;
  records::FastImportSettings saved;
  passOver([&] { saved = records::readFastImportSettings(); });
  if (saved.alphabetic.trimmed() == QLatin1String("1")) Option1.setValue(true);
  else Option2.setValue(true);
  if (saved.askEach.trimmed() == QLatin1String("1")) Check1.setValue(1);
  else if (saved.askEach.trimmed() == QLatin1String("0") || saved.askEach.trimmed().isEmpty()) Check1.setValue(0);

  passOver([&] {
    Drive2.setDrive(saved.destinationDrive);
    Drive2.Refresh();
  });
  // The saved source folder is listed beside the window thread (Dir1_Change lists its files).
  // When it is gone the lists show the current folder, which on air is the audio folder of the
  // item playing.
  passOver([&] { Dir1.setPath(saved.sourceFolder); });
  passOver([&] {
    Drive1.setDrive(saved.sourceDrive);
    Drive1.Refresh();
  });
  if (File2.Path().compare(Dir1.Path(), Qt::CaseInsensitive) != 0 || File2.Pattern() != kPattern) {
    Dir1.RefreshBeside();
    passOver([&] { File2.listBeside(Dir1.Path(), kPattern); });
  }
  // The catalogue folder, one pass beside the window thread; the list is only shown.
  passOver([&] { File1.listBeside(QStringLiteral("c:\\zddata"), QStringLiteral("*.DAT")); });
  Text1.setForeColor(QColor(18, 11, 0));
  const QString first = Drive2.Drive().left(1);
  TargetDrive = first.toUpper();
  Label5.setCaption(QStringLiteral("File will be imported to Drive ") + first + QStringLiteral("..."));
  Text1.setText("Choose file to import by clicking the .MP3 or .WAV file or pressing <enter>...");
  Drive1.setEnabled(true);
  Dir1.setEnabled(true);
  File2.setEnabled(true);
  Drive1.SetFocus();
}

void ImportWinAuto::Drive2_Change() {
  if (cattools::importBusy()) return;
  TargetDrive = Drive2.Drive().left(1);
  Label5.setCaption(QStringLiteral("File will be imported to Drive ") + TargetDrive + QStringLiteral("..."));
}

void ImportWinAuto::Drive1_Change() {
  if (cattools::importBusy()) return;
  try {
    Drive1.Refresh();
    Dir1.setPath(Drive1.Drive().left(3));  // lists the folder once (and Dir1_Change its files)
    Drive1.SetFocus();
  } catch (const fs::FileError& e) {
    if (e.number() == fs::DeviceUnavailable) cattools::driveUnavailable(Drive1);
  }
}

void ImportWinAuto::Drive1_LostFocus() { passOver([&] { Dir1.Refresh(); }); }

void ImportWinAuto::Dir1_Change() {
  // Another folder (a drive's current folder may be the on-air audio folder) is listed beside
  // the window thread. Dir1_Click lists the folder shown here: the click that moves the focus
  // to the file list lands on the rows it shows.
  passOver([&] { File2.listBeside(Dir1.Path(), kPattern); });
  Dir1.SetFocus();
}

void ImportWinAuto::Dir1_Click() {
  passOver([&] { File2.setFolder(Dir1.Path(), kPattern); });
}

void ImportWinAuto::Dir1_KeyUp(int& /*KeyCode*/, int /*Shift*/) {
  passOver([&] { fs::ChDir(Dir1.Path()); });
}

void ImportWinAuto::Dir1_LostFocus() {
  Dir1_Click();
  File2.SetFocus();
}

void ImportWinAuto::File2_Click() {
  Text1.setText(kClickImport);
  File2.SetFocus();
}

void ImportWinAuto::File2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) File2_Click();
}

void ImportWinAuto::rememberSettings() {
  const records::FastImportSettings settings{Drive2.Drive(), Dir1.Path(), Drive1.Drive(),
                                             Check1.Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                                             Option1.Value() ? QStringLiteral("1") : QString()};
  cattools::rememberForNextTime(paths::FastImpDta(), [&] { records::writeFastImportSettings(settings); },
                                QStringLiteral("the fast importer's drives, source folder ") + Dir1.Path() +
                                    QStringLiteral(" and options are not remembered for its next opening"));
}

void ImportWinAuto::enableLists(bool on) {
  File2.setEnabled(on);
  Dir1.setEnabled(on);
  Drive1.setEnabled(on);
  Drive2.setEnabled(on);
  Command1.setEnabled(on);
}

QString ImportWinAuto::freeId(const QString& sourceName, bool alphabetic, QSet<QString>& taken) {
  for (;;) {
    const QString id = nextId(sourceName, alphabetic, taken);
    if (id.isEmpty() || !fs::fileExists(paths::DataDir() + QLatin1Char('\\') + id + QStringLiteral(".DAT"))) return id;
    taken.insert(id.toLower() + QStringLiteral(".dat"));
  }
}

QString ImportWinAuto::notImportedLine(const QString& lead, const QStringList& skipped) {
  return skipped.isEmpty() ? QString() : QStringLiteral("\n") + lead + skipped.join(QStringLiteral(", "));
}

void ImportWinAuto::seriesExhausted(bool alphabetic, const QStringList& skipped) {
  dialogs().MsgBox(QStringLiteral("Sorry, you have reached the highest # in this \n"
                                  "series (999) please rename the original file or import manually.") +
                       notImportedLine(QStringLiteral("Also not imported: "), skipped),
                   platform::vbOKOnly + platform::vbCritical,
                   alphabetic ? QStringLiteral("Reached last in series") : QStringLiteral("Reached last in series (9999)"));
}

namespace {

// A series of ids: its prefix and last number.
QString seriesPrefix(const QString& sourceName, bool alphabetic) {
  return alphabetic ? QStringLiteral("M") + sourceName.left(3) : QStringLiteral("M");
}

int seriesLast(bool alphabetic) { return alphabetic ? 999 : 9999; }

}  // namespace

QSet<QString> ImportWinAuto::namesOfSeries(const QStringList& recordFiles, const QStringList& sourceNames,
                                           bool alphabetic) {
  QSet<QString> prefixes;
  for (const QString& source : sourceNames) prefixes.insert(seriesPrefix(source, alphabetic).toLower());
  const qsizetype longestNumber = QString::number(seriesLast(alphabetic)).size();
  const QLatin1StringView extension(".dat");
  QSet<QString> names;
  for (const QString& file : recordFiles) {
    const QString lower = file.toLower();
    if (!lower.endsWith(extension)) continue;
    const QStringView stem = QStringView(lower).chopped(extension.size());
    // The number is a run of digits at the stem's end; a prefix may end in digits itself.
    qsizetype digits = 0;
    while (digits < stem.size() && digits < longestNumber && stem[stem.size() - 1 - digits].isDigit()) ++digits;
    for (qsizetype n = 1; n <= digits; ++n) {
      if (prefixes.contains(stem.chopped(n).toString())) {
        names.insert(lower);
        break;
      }
    }
  }
  return names;
}

QString ImportWinAuto::nextId(const QString& sourceName, bool alphabetic, const QSet<QString>& taken) {
  const QString prefix = seriesPrefix(sourceName, alphabetic);
  const int last = seriesLast(alphabetic);
  for (int n = 1; n <= last; ++n) {
    const QString candidate = prefix + QString::number(n);
    if (!taken.contains(candidate.toLower() + QStringLiteral(".dat"))) return candidate;
  }
  return QString();
}

void ImportWinAuto::Command1_Click() {
  if (cattools::importBusy()) return;
  FastImportRun();
}

void ImportWinAuto::FastImportRun() {
  if (File2.FileName().isEmpty()) {
    dialogs().MsgBox(QStringLiteral("Select a File to Import Before Continuing!"));
    return;
  }
  if (TargetDrive.isEmpty()) {
    dialogs().MsgBox(QStringLiteral("Select a Drive to Import to Before Continuing!"));
    return;
  }
  rememberSettings();
  enableLists(false);
  running_ = true;
  struct RunEnd {
    bool& running;
    ~RunEnd() { running = false; }
  } runEnd{running_};

  // The catalogue is listed once per run, keeping the names of the series the selected
  // files' ids come from; each id written is added to them, and each id is looked for in the
  // folder again before it is used (another window may make records meanwhile).
  // A catalogue of a hundred thousand names is listed beside the window thread, and the
  // names of the folders the run looks ids up in are read there too.
  const bool alphabetic = Option1.Value();
  // The selected files as the run starts (the list is disabled while it runs).
  QStringList sources;
  for (int i = 0; i < File2.ListCount(); ++i)
    if (File2.Selected(i)) sources << File2.List(i);
  // A name that would put a separator or wildcard into the id is not imported.
  const auto usable = [&](const QString& source) { return !alphabetic || cattools::isUsableName(source.left(3)); };
  // The ids of the next two files to import are proposed beside the window thread in the
  // trip that goes there anyway (the listing below, then the one that writes a record): a
  // file costs no trip of its own for it. They are only proposed (the second as if the first
  // were taken): each record is written under the id free then.
  using Proposals = QMap<int, QString>;  // index in `sources` -> id
  Proposals proposals;
  QSet<QString> taken;  // touched only beside the window thread, by one trip at a time
  const auto proposeAfter = [&](int index, Proposals& into) {
    into.clear();
    for (int next = index + 1; next < sources.size() && into.size() < 2; ++next) {
      if (!usable(sources[next])) continue;
      const QString id = freeId(sources[next], alphabetic, taken);
      if (id.isEmpty()) break;
      into.insert(next, id);
      taken.insert(id.toLower() + QStringLiteral(".dat"));  // for the second one only
    }
    for (const QString& id : into) taken.remove(id.toLower() + QStringLiteral(".dat"));
  };
  cattools::runOffWindowThread([&] {
    passOver([&] { taken = namesOfSeries(fs::listFiles(paths::DataDir(), QStringLiteral("*.DAT")), sources, alphabetic); });
    fs::prepareNameIndex(paths::DataDir());
    fs::prepareNameIndex(TargetDrive + QStringLiteral(":\\ZDWAVE"));
    proposeAfter(-1, proposals);
  });
  const QString folder = Dir1.Path();
  QStringList skipped;

  // A file's record: its id made sure of as the record is written, beside the window thread.
  // A record made meanwhile in another window (the music entry screen works during a run),
  // or audio of the id that came meanwhile, keeps its id, and the file goes on to the next
  // free one.
  struct Claim {
    QString sourceName;
    QStringList fields;  // the record's values; its id (field 1) is set when written
    qsizetype skipAt = 0;  // where its line goes among `skipped` when it is passed over
    std::unique_ptr<cattools::AudioReplacement> audio;
    QString id;  // the id the file went to; empty, or the source's own, when none could be
    bool claimed = false;
    Proposals next;  // for the two files after it
    std::unique_ptr<fs::BackgroundTask> task;  // last: it ends before what it uses goes
  };
  const auto writeRecord = [&, alphabetic, folder, drive = TargetDrive](int index, Claim& c) {
    for (;;) {
      c.id = freeId(c.sourceName, alphabetic, taken);
      if (c.id.isEmpty()) return;
      if (cattools::isSameFile(drive, c.id, folder, c.sourceName)) break;
      records::CatalogueRecord record;
      record.fields = c.fields;
      record.fields[1] = c.id;
      c.claimed = c.audio->claim(c.id, [&](const std::function<void()>& beforeCommit) {
        return records::createCatalogueRecord(record, records::RecordForm::EntryScreen, beforeCommit);
      });
      taken.insert(c.id.toLower() + QStringLiteral(".dat"));
      if (c.claimed) break;
    }
    proposeAfter(index, c.next);
  };
  // Without asking, a file's record is written while the next file is copied: one at a time,
  // each done (its record and audio on disk, or its failure known) before the next record is
  // written and before the run tells how it ended. A failure of an earlier file is the one
  // told, and a copy made meanwhile goes with the run's end.
  std::unique_ptr<Claim> writing;
  // Waits for the record being written and takes what became of it: false when the series is
  // exhausted (the run ends), the FileError of its failure thrown as its own.
  const auto settle = [&]() -> bool {
    if (!writing) return true;
    const std::unique_ptr<Claim> c = std::move(writing);
    try {
      cattools::runOffWindowThread([&] { c->task->wait(); });
    } catch (const fs::FileError&) {
      SourceName = c->sourceName;
      throw;
    }
    proposals = c->next;
    if (c->id.isEmpty()) return false;
    if (!c->claimed)
      skipped.insert(c->skipAt, c->sourceName + QStringLiteral(" (the audio of ") + c->id + QStringLiteral(" itself)"));
    return true;
  };
  try {
    for (int i = 0; i < sources.size(); ++i) {
      // File > Exit meanwhile: the run ends with the file in hand.
      platform::stopIfEnding();
      SourceName = sources[i];
      Text2.setText(SourceName.left(20));
      Text3.setText(SourceName.mid(20, 20));
      Text4.setText(QString::number(platform::time::clock().now().date().year()));

      if (!usable(SourceName)) {
        skipped << SourceName + QStringLiteral(" (name not usable)");
        continue;
      }
      // The id is looked for in the catalogue folder beside the window thread: a folder of
      // a hundred thousand names that changes during a run may have to be read again. One
      // the operator is asked about is looked for as the asking begins.
      const bool asking = Check1.Value() == 1;
      if (asking || !proposals.contains(i)) {
        if (!settle()) {
          seriesExhausted(alphabetic, skipped);
          return;
        }
      }
      if (!asking && proposals.contains(i)) NewId = proposals.value(i);
      else cattools::runOffWindowThread([&] { NewId = freeId(SourceName, alphabetic, taken); });
      if (NewId.isEmpty()) {
        seriesExhausted(alphabetic, skipped);
        return;  // locked until "&Restart" or "&Quit"
      }
      // The source that is itself the destination audio file would be deleted by the copy.
      if (cattools::isSameFile(TargetDrive, NewId, folder, SourceName)) {
        skipped << SourceName + QStringLiteral(" (the audio of ") + NewId + QStringLiteral(" itself)");
        continue;
      }
      Label5.setCaption(QStringLiteral("File will be imported to ") + NewId + QStringLiteral(" on Drive ") + TargetDrive +
                        QStringLiteral("..."));

      if (Check1.Value() == 1) {
        const QString title = QStringLiteral("About to Create ") + NewId + QStringLiteral(" From ") + SourceName;
        Text2.setText(dialogs().InputBox(
            QStringLiteral("Edit the ARTIST if necessary [20 char. max.], then press OK or Enter"), title, Text2.Text()));
        Text2.Refresh();
        Text3.setText(dialogs().InputBox(
            QStringLiteral("Edit the TITLE if necessary [20 char. max.], then press OK or Enter"), title, Text3.Text()));
        Text3.Refresh();
        Text4.setText(dialogs().InputBox(
            QStringLiteral("Edit the FROM YEAR if necessary [4 char. max.], then press OK or Enter"), title,
            Text4.Text()));
        Text4.Refresh();
        Text1.setText(SourceName);
        const int answer = dialogs().MsgBox(QStringLiteral("Continuing will Overwrite any existing file named ") + NewId +
                                                QStringLiteral(" on ") + TargetDrive + QStringLiteral(":\\ZDWAVE"),
                                            platform::vbOKCancel + platform::vbExclamation, title);
        if (answer != platform::vbOK) {
          enableLists(true);
          passOver([&] { File2.Refresh(); });
          Drive1.SetFocus();
          // The run ends without its closing box; what it passed over is still told.
          if (!skipped.isEmpty()) dialogs().MsgBox(notImportedLine(QStringLiteral("Not imported: "), skipped).mid(1));
          return;
        }
      }
      Text2.setEnabled(false);
      Text3.setEnabled(false);
      Text4.setEnabled(false);

      // The measured copy waits under a name of its own until its id is made sure of.
      auto audio = std::make_unique<cattools::AudioReplacement>();
      cattools::CopyResult copied;
      try {
        copied = cattools::CopyAndMeasure({Label5, Text1}, TargetDrive, NewId, folder, SourceName, audio.get());
      } catch (const fs::FileError& e) {
        // This source alone (its name, gone, unreadable): named at the end, the run goes on.
        // Only a failure of the audio folder or the catalogue ends the run.
        const cattools::ImportFailure failure = cattools::describeFailure(e, folder, SourceName, TargetDrive);
        if (!failure.aboutSource) throw;
        skipped << SourceName + QStringLiteral(" (") + failure.reason + QLatin1Char(')');
        continue;
      }
      if (!copied.measured) {
        skipped << SourceName + QStringLiteral(" (") + copied.whyNot + QLatin1Char(')');
        continue;
      }
      NewLength = copied.lengthText;
      auto claim = std::make_unique<Claim>();
      claim->sourceName = SourceName;
      const QString today = records::dateMmDdYy(platform::time::clock().now().date());
      claim->fields = QStringList{NewLength, QString(),  TargetDrive, Text2.Text().left(20), Text3.Text().left(20),
                                  QString(), today, Text4.Text().left(4)};
      claim->audio = std::move(audio);
      // The record before this one is done first.
      if (!settle()) {
        seriesExhausted(alphabetic, skipped);
        return;
      }
      claim->skipAt = skipped.size();
      if (!asking) {
        Claim& c = *claim;
        c.task = std::make_unique<fs::BackgroundTask>([&writeRecord, &c, i] { writeRecord(i, c); });
        writing = std::move(claim);
        continue;
      }
      cattools::runOffWindowThread([&] { writeRecord(i, *claim); });
      proposals = claim->next;
      if (claim->id.isEmpty()) {
        seriesExhausted(alphabetic, skipped);
        return;
      }
      if (!claim->claimed) {
        skipped << SourceName + QStringLiteral(" (the audio of ") + claim->id + QStringLiteral(" itself)");
        continue;
      }
      if (claim->id != NewId) {
        NewId = claim->id;
        Label5.setCaption(QStringLiteral("File will be imported to ") + NewId + QStringLiteral(" on Drive ") +
                          TargetDrive + QStringLiteral("..."));
      }
      dialogs().MsgBox(QStringLiteral("New File Length is: ") + NewLength + QStringLiteral(" Seconds"),
                       platform::vbOKOnly + platform::vbInformation, QStringLiteral("Import Successful"));
    }
    if (!settle()) {
      seriesExhausted(alphabetic, skipped);
      return;
    }
  } catch (const fs::FileError& e) {
    // The record being written is done first: its failure is the earlier one, and told.
    try {
      if (!settle()) {
        seriesExhausted(alphabetic, skipped);
        return;
      }
    } catch (const fs::FileError& earlier) {
      runFailed(earlier, folder, skipped);
      return;
    }
    runFailed(e, folder, skipped);
    return;
  }

  for (ui::TextBox* box : {&Text2, &Text3, &Text4}) {
    box->setText(QString());
    box->setEnabled(true);
  }
  Label5.setCaption(QString());
  enableLists(true);
  File2.SetFocus();
  passOver([&] { File2.Refresh(); });
  dialogs().MsgBox(QStringLiteral("Done Importing!") + notImportedLine(QStringLiteral("Not imported: "), skipped));
}

void ImportWinAuto::runFailed(const fs::FileError& e, const QString& folder, const QStringList& skipped) {
  const int number = e.number();
  // The sources passed over before the failure are told with it: the run ends here.
  const QString also = notImportedLine(QStringLiteral("Also not imported: "), skipped);
  if (number == fs::PathNotFound) {
    dialogs().MsgBox(cattools::pathNotFoundText(TargetDrive, File1.FileName()) + also,
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Path Not Found"));
    SetUpDone = false;
    unload();
    load();
    show();
    return;
  }
  // The file in hand got no record and left no copy; the files before it are imported.
  const cattools::ImportFailure failure = cattools::describeFailure(e, folder, SourceName, TargetDrive);
  const QString text = failure.words.isEmpty() ? cattools::abnormalErrorText()
                                               : failure.words + QStringLiteral("\n") + SourceName +
                                                     QStringLiteral(" and the files after it were not imported.");
  dialogs().MsgBox(text + also, platform::vbOKOnly + platform::vbCritical,
                   QStringLiteral("An Error Has Occurred: Err = ") + QString::number(number));
  SetUpDone = false;
  unload();
}

void ImportWinAuto::Command2_Click() {
  if (cattools::importBusy()) return;
  rememberSettings();
  SetUpDone = false;
  unload();
}

void ImportWinAuto::Command3_Click() {
  if (cattools::importBusy()) return;
  rememberSettings();
  SetUpDone = false;
  unload();
  load();
  show();
}

void ImportWinAuto::Command4_Click() {
  dialogs().MsgBox(helpText(), platform::vbOKOnly + platform::vbQuestion, QStringLiteral("How to use the Fast Importer"));
}

void ImportWinAuto::Form_QueryUnload(int& Cancel, int UnloadMode) {
  if (cattools::importBusy() && UnloadMode == ui::vbFormControlMenu) Cancel = 1;
}

void ImportWinAuto::Form_Unload(int& /*Cancel*/) {
  SetUpDone = false;
  MMControl1.setCommand(QStringLiteral("Close"));
}
