#include "MDIMainMenu/cattools/ImportWin.h"


#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/cattools/ImportShared.h"
#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace {

namespace fs = platform::fs;
namespace paths = records::paths;
using platform::dialogs;

const QString kChooseSource = QStringLiteral("Now, choose the file to import by double clicking or pressing <enter>...");
const QString kClickImportNow = QStringLiteral("Click 'Import Now' to select the highlighted file");
const QString kAudioPattern = QStringLiteral("*.WAV;*.MP3");

}  // namespace

ImportWin::ImportWin() : ui::Form(ui::FormKind::Normal) {}

void ImportWin::build() {
  setCaption("Import Recording");
  setSize(10500, 5700);
  Label1.create(*this, "Existing Data Files:", 240, 120, 2175, 255);
  // The lists are filled as the window opens, beside the window thread.
  File1.create(*this, 240, 400, 2175, 3180, ui::FirstList::Later);
  Label2.create(*this, "Drive to Import From:", 3000, 120, 2895, 255);
  Drive1.create(*this, 3000, 400, 2895, 315);
  Label3.create(*this, "Directory to Import From:", 3000, 840, 2895, 255);
  Dir1.create(*this, 3000, 1120, 2895, 2460, ui::FirstList::Later);
  Dir1.setListBeside(true);
  Label4.create(*this, "File to Import:", 6480, 120, 2535, 255);
  File2.create(*this, 6480, 400, 2535, 3180, ui::FirstList::Later);
  Picture1.add(0).create(*this, 2520, 1600, 375, 375);
  Picture1[0].setToolTipText("Select a file from this list first");
  Picture1[0].setPicture(cattools::hintArrow(false));
  Picture1.add(1).create(*this, 9120, 1600, 375, 375);
  Picture1[1].setToolTipText("Pick a .WAV file to import");
  Picture1[1].setPicture(cattools::hintArrow(true));
  Command1.create(*this, "&Import Now", 9120, 3900, 1215, 495);
  Command1.setToolTipText("Click to Import Selected File");
  Command3.create(*this, "&Restart", 9120, 4440, 1215, 495);
  Command3.setToolTipText("Cancel and Start Over");
  Command2.create(*this, "&Quit", 9120, 4980, 1215, 495);
  Command2.setToolTipText("End Session");
  Label5.create(*this, "", 240, 3780, 8655, 495);
  Label5.setWordWrap(true);
  Text1.create(*this, 240, 4440, 8655, 375);

  File1.onDblClick = [this] { File1_DblClick(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Drive1.onLostFocus = [this] { Drive1_LostFocus(); };
  Dir1.onChange = [this] { Dir1_Change(); };
  Dir1.onClick = [this] { Dir1_Click(); };
  Dir1.onKeyUp = [this](int& k, int shift) { Dir1_KeyUp(k, shift); };
  Dir1.onLostFocus = [this] { Dir1_LostFocus(); };
  File2.onClick = [this] { File2_Click(); };
  File2.onDblClick = [this] { File2_DblClick(); };
  File2.onKeyPress = [this](int& k) { File2_KeyPress(k); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void ImportWin::Form_Activate() {
  if (SetUpDone) return;
  SetUpDone = true;
  Drive1.setEnabled(false);
  Dir1.setEnabled(false);
  Picture1[1].setVisible(false);
  PresetId.clear();
  TargetDrive.clear();
  ImportKindCode.clear();
  using cattools::passOver;
  // The source lists show the current folder, on air the audio folder of the item playing,
  // and the record list the catalogue folder: both folders of many thousand names, listed
  // beside the window thread. Until the records are listed nothing here acts: the record
  // list is empty and the source lists are off.
  passOver([&] { File2.listBeside(File2.Path(), kAudioPattern); });
  File2.setEnabled(false);
  Dir1.RefreshBeside();

  passOver([&] {
    records::ImportRequest request;
    records::readImportRequest(request);
    PresetId = request.RecordId;
    TargetDrive = request.AudioDrive;
    ImportKindCode = request.ImportKindCode;
  });
  Text1.setForeColor(QColor(18, 11, 0));
  Text1.setText("Select the DATA file in which to Import a recording...");
  try {
    File1.listBeside(paths::DataDir(), QStringLiteral("*.DAT"), [this] { recordsListed(); });
  } catch (const fs::FileError&) {
    recordsListed();  // no catalogue folder: an empty list
  }
}

void ImportWin::recordsListed() {
  if (PresetId.isEmpty()) return;
  cattools::passOver([&] { File1.setFileName(PresetId + QStringLiteral(".DAT")); });
  Label5.setCaption(QStringLiteral("File will be imported to ") + File1.FileName() + QStringLiteral(" on Drive ") +
                    TargetDrive + QStringLiteral("..."));
  File1.setEnabled(false);
  Text1.setText(kChooseSource);
  showSourceLists();
}

void ImportWin::showSourceLists() {
  Drive1.setEnabled(true);
  Dir1.setEnabled(true);
  File2.setEnabled(true);
  Picture1[1].setVisible(true);
  Picture1[0].setVisible(false);
}

void ImportWin::File1_DblClick() { chooseRecord(); }

void ImportWin::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) chooseRecord();
}

void ImportWin::chooseRecord() {
  if (cattools::importBusy() || !File1.Enabled()) return;
  const QString dataFile = File1.FileName();
  if (dataFile.isEmpty()) return;
  File1.setEnabled(false);
  // A record with fewer than three fields, or one removed since the list was read, leaves
  // the drive empty: the import then stops at "Path Not Found" with nothing touched.
  TargetDrive.clear();
  try {
    records::CatalogueRecord record;
    records::readCatalogueFile(paths::DataDir() + QLatin1Char('\\') + dataFile, 3, record);
    TargetDrive = record.AudioDrive();
  } catch (const fs::FileError&) {
  }
  Label5.setCaption(QStringLiteral("File will be imported to ") + dataFile + QStringLiteral(" on Drive ") + TargetDrive);
  Text1.setText(kChooseSource);

  using cattools::passOver;
  QString folder;
  passOver([&] { folder = records::readImportPath(); });
  if (!folder.isEmpty()) {
    passOver([&] {
      Drive1.setDrive(folder.left(3));
      Drive1.Refresh();
    });
    passOver([&] { fs::ChDrive(folder.left(3)); });
    passOver([&] { Dir1.setPath(folder); });
    passOver([&] { fs::ChDir(folder); });
    passOver([&] { Dir1.Refresh(); });
  }
  showSourceLists();
}

void ImportWin::Drive1_Change() {
  if (cattools::importBusy()) return;
  Drive1.SetFocus();
  try {
    Dir1.setPath(Drive1.Drive());
  } catch (const fs::FileError& e) {
    if (e.number() != fs::DeviceUnavailable) return;
    cattools::driveUnavailable(Drive1);
  }
}

void ImportWin::Drive1_LostFocus() { cattools::passOver([&] { Dir1.Refresh(); }); }

void ImportWin::Dir1_Change() {
  // Another folder (a drive's current folder may be the on-air audio folder) is listed beside
  // the window thread.
  cattools::passOver([&] { File2.listBeside(Dir1.Path(), kAudioPattern); });
}

// The folder shown, listed here: a click that moves the focus to the file list lands on
// the rows it shows.
void ImportWin::Dir1_Click() { cattools::passOver([&] { File2.setFolder(Dir1.Path(), kAudioPattern); }); }

void ImportWin::Dir1_KeyUp(int& /*KeyCode*/, int /*Shift*/) {
  cattools::passOver([&] { fs::ChDir(Dir1.Path()); });
}

void ImportWin::Dir1_LostFocus() {
  Dir1_Click();
  File2.SetFocus();
}

void ImportWin::File2_Click() {
  File2.SetFocus();
  Text1.setText(kClickImportNow);
}

void ImportWin::File2_DblClick() { Text1.setText(kClickImportNow); }

void ImportWin::File2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) Text1.setText(kClickImportNow);
}

void ImportWin::writeImPath() { records::writeImportPath(Dir1.Path()); }

void ImportWin::rememberFolder() {
  cattools::rememberForNextTime(paths::ImPathDta(), [&] { writeImPath(); },
                                QStringLiteral("the import folder ") + Dir1.Path() +
                                    QStringLiteral(" is not remembered for the next import"));
}

void ImportWin::Command1_Click() {
  if (cattools::importBusy()) return;
  if (File2.FileName().isEmpty()) return;
  // A preset record whose file is gone selects no data file: nothing to import into.
  const QString dataFile = File1.FileName();
  if (dataFile.isEmpty()) return;
  // Only the folder remembered for next time: logged when lost, and a C:\ZEDRA that cannot
  // take it is told at the mark.
  rememberFolder();
  File2.SetFocus();
  File2.setEnabled(false);
  Dir1.setEnabled(false);
  Drive1.setEnabled(false);
  SourceName = File2.FileName();
  TargetId = dataFile.left(dataFile.size() - 4);
  Text1.setText(SourceName);
  const QString question = QStringLiteral("About to Create ") + TargetId + QStringLiteral(" From ") + SourceName;
  const int answer = dialogs().MsgBox(QStringLiteral("Continuing will Overwrite any existing file named ") + TargetId +
                                          QStringLiteral(" on ") + TargetDrive + QStringLiteral(":\\ZDWAVE"),
                                      platform::vbOKCancel + platform::vbExclamation, question);
  const QString folder = Dir1.Path();
  auto backToSource = [&] {
    File2.setEnabled(true);
    Dir1.setEnabled(true);
    Drive1.setEnabled(true);
  };
  if (answer != platform::vbOK) {
    backToSource();
    Drive1.SetFocus();
    return;
  }
  if (!cattools::isUsableName(TargetId)) {
    dialogs().MsgBox(TargetId + QStringLiteral(" cannot be used as a record name."), platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("Invalid File Name"));
    backToSource();
    File2.SetFocus();
    return;
  }
  if (cattools::isSameFile(TargetDrive, TargetId, folder, SourceName)) {
    Text1.setText((TargetId + SourceName.right(4) + QLatin1Char(' ') + SourceName + QStringLiteral("  ") + TargetDrive +
                   QStringLiteral("  ") + QStringLiteral(":\\ZDWAVE") + QStringLiteral("  ") + folder)
                      .toUpper());
    dialogs().MsgBox(QStringLiteral("You are trying to copy the same file over itself. \n"
                                    "I think we can both agree that really doesn't\n"
                                    "make a lot of sense. We'll excuse you this time."),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Cannot Copy File Onto Itself"));
    backToSource();
    File2.SetFocus();
    return;
  }

  // The mark names the item until its record and audio agree, so that the start after a crash
  // gives the record the length of the audio it has then: no import without it.
  try {
    cattools::runOffWindowThread([&] { records::writeImportMark({dataFile, TargetDrive, SourceName.right(4)}); });
  } catch (const fs::FileError& e) {
    notSaved(e, paths::ZedraDir());
    backToSource();
    return;
  }
  cattools::importStep("marked");
  const QString recordPath = paths::DataDir() + QLatin1Char('\\') + dataFile;
  const QString labelBefore = Label5.Caption();
  // The record takes the new length before the new audio replaces the old: a catalogue folder
  // that cannot be written to leaves the old audio with its old record.
  QString oldLength;
  QString writtenLength;
  bool writingRecord = false;
  bool recordWritten = false;
  const auto writeRecordFirst = [&](const QString& length) {
    writingRecord = true;
    records::CatalogueRecord record;
    records::readCatalogueFile(recordPath, 1, record);
    oldLength = record.field(1);
    records::rewriteImportedLength(dataFile, length);
    writingRecord = false;
    recordWritten = true;
    writtenLength = length;
    cattools::importStep("length written");
  };
  cattools::CopyResult copied;
  try {
    copied = cattools::CopyAndMeasure({Label5, Text1}, TargetDrive, TargetId, folder, SourceName, nullptr,
                                      writeRecordFirst);
  } catch (const fs::FileError& e) {
    // The new audio is not in place: the item keeps its old audio, and its record its old length.
    if (recordWritten) {
      try {
        cattools::runOffWindowThread([&] { records::rewriteImportedLength(dataFile, oldLength); });
      } catch (const fs::FileError&) {
        // The mark stays: the next start gives the record the length of the old audio.
        NewLength = writtenLength;
        importFailed(e, false);
        return;
      }
    }
    cattools::runOffWindowThread([] { records::removeImportMark(); });
    if (writingRecord && (e.number() == fs::PermissionDenied || e.number() == fs::DiskFull)) {
      Label5.setCaption(labelBefore);
      notSaved(e, paths::DataDir());
      backToSource();
      return;
    }
    importFailed(e, true);
    return;
  }
  cattools::runOffWindowThread([] { records::removeImportMark(); });
  if (!copied.measured) {
    dialogs().MsgBox(SourceName + QStringLiteral(" could not be read as audio: ") + copied.whyNot +
                         QStringLiteral(".\nNothing was changed."),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Import Failed"));
    SetUpDone = false;
    unload();
    return;
  }
  // Record and audio are both written: the box only tells the length (a program ending at it
  // loses nothing).
  NewLength = copied.lengthText;
  dialogs().MsgBox(QStringLiteral("New File Length is: ") + NewLength + QStringLiteral(" Seconds"),
                   platform::vbOKOnly + platform::vbInformation, QStringLiteral("Updating Data File"));
  PresetId.clear();
  openEntryScreen();
  SetUpDone = false;
  unload();
}

void ImportWin::notSaved(const fs::FileError& e, const QString& folderMeant) {
  const QString path = cattools::failedWinPath(e);
  const QString folder = path.isEmpty() ? folderMeant : path.left(path.lastIndexOf(QLatin1Char('\\')));
  const QString why = cattools::cannotBeWrittenText(folder, e.number());
  Text1.setText(why);
  dialogs().MsgBox(why + QStringLiteral("\nNothing was imported: ") + TargetId +
                       QStringLiteral(" keeps its audio and its record as they were.  Press 'Import Now' again once "
                                      "that is put right."),
                   platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Not Saved"));
}

void ImportWin::importFailed(const fs::FileError& e, bool nothingChanged) {
  const int number = e.number();
  const cattools::ImportFailure failure = cattools::describeFailure(e, Dir1.Path(), SourceName, TargetDrive);
  // The destination's path: a source gone or misnamed is told below as the source's failure.
  if (number == fs::PathNotFound && !failure.aboutSource) {
    dialogs().MsgBox(cattools::pathNotFoundText(TargetDrive, File1.FileName()), platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("Path Not Found"));
    SetUpDone = false;
    unload();
    if (ImportKindCode == QLatin1String("1") || ImportKindCode == QLatin1String("2") ||
        ImportKindCode == QLatin1String("3")) {
      openEntryScreen();
    } else if (ImportKindCode.isEmpty()) {
      load();
      show();
    }
    return;
  }
  // Nothing ends here. A failure that changed nothing is told as it is; one that left the
  // record with the new length over the old audio says the next start puts it right.
  QString text;
  if (nothingChanged) {
    text = failure.words.isEmpty() ? cattools::abnormalErrorText() : failure.words + QStringLiteral("\nNothing was changed.");
  } else {
    const QString dataFile = File1.FileName();
    text = (failure.words.isEmpty() ? fs::errorText(number) + QLatin1Char('.') : failure.words) +
           QStringLiteral("\n") + SourceName + QStringLiteral(" was not imported: ") + TargetId +
           QStringLiteral(" keeps its old audio, but ") + dataFile + QStringLiteral(" holds the new length (") +
           NewLength + QStringLiteral(" seconds) until the next start of the program puts it right.");
  }
  dialogs().MsgBox(text, platform::vbOKOnly + platform::vbCritical,
                   QStringLiteral("An Error Has Occurred: Err = ") + QString::number(number));
  SetUpDone = false;
  unload();
}

void ImportWin::openEntryScreen() {
  ui::Form* screen = nullptr;
  if (ImportKindCode == QLatin1String("1")) screen = &forms::get<RecordSpot>();
  else if (ImportKindCode == QLatin1String("2")) screen = &forms::get<RecordASong>();
  else if (ImportKindCode == QLatin1String("3")) screen = &forms::get<RecordLiner>();
  if (!screen) return;
  screen->load();
  screen->show();
}

void ImportWin::Command2_Click() {
  if (cattools::importBusy()) return;
  rememberFolder();
  openEntryScreen();
  SetUpDone = false;
  unload();
}

void ImportWin::Command3_Click() {
  if (cattools::importBusy()) return;
  rememberFolder();
  SetUpDone = false;
  unload();
  load();
  show();
}

void ImportWin::Form_QueryUnload(int& Cancel, int UnloadMode) {
  // The close box waits while a file is being copied and measured.
  if (cattools::importBusy() && UnloadMode == ui::vbFormControlMenu) Cancel = 1;
}

void ImportWin::Form_Unload(int& /*Cancel*/) {
  SetUpDone = false;
  MMControl1.setCommand(QStringLiteral("Close"));
}
