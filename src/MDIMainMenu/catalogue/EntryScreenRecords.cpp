// The entry screens' ways into existing records: the record list and its load,
// "Edit &Data", "&Import File", "Re-Record &Last" and the audition.
#include "MDIMainMenu/catalogue/EntryScreen.h"

#include "platform/fs/Fs.h"
#include "records/Numbers.h"
#include "records/Paths.h"

namespace catalogue {

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;

namespace {

const QString& chooseFromListPrompt() {
  static const QString s = QStringLiteral("Enter ID, then 'OK', or 'Cancel' to choose from list..");
  return s;
}

// An id typed into an input box becomes part of a file name: it must name one file
// inside the catalogue and hold none of the characters the id box refuses.
bool usableTypedId(const QString& id) {
  if (!records::isRecordId(id) || id.contains(QLatin1String(".."))) return false;
  for (QChar c : refusedIdCharacters())
    if (id.contains(c)) return false;
  return true;
}

QString notFoundTitle(const QString& id) { return id + QStringLiteral(".dat Was Not Found"); }
QString notFoundText() { return QStringLiteral("Check to make sure the file exists, then try again."); }

// Milliseconds as seconds, unrounded, as the length and position texts show them.
QString seconds(qint64 ms) { return records::CStr(static_cast<double>(ms) / 1000.0); }

}  // namespace

records::CatalogueRecord EntryScreen::heldFields() {
  // The spot and music screens keep the fields they read; the liner screen keeps none.
  records::CatalogueRecord record = isLiner() ? records::CatalogueRecord{} : LoadedFields;
  record.setField(records::SpotField::AudioDrive, AudioDrive);
  return record;
}

// ---------------------------------------------------------------------------------
// The record list

void EntryScreen::File1_Click() {
  Text1.setText(QStringLiteral("Move Up/Down, Then Double Click your selection to continue..."));
}

void EntryScreen::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) listChosen();
}

void EntryScreen::listChosen() {
  // The list is enabled again only by a reload, so a re-record-last flag still set here
  // was left by a window closed with its close box: the operator's choice is the record
  // to load, not the last id (whose old audio "&Record Now" would remove).
  ReRecordLast = 0;
  dropStaleModes();
  File1_DblClick();
}

void EntryScreen::File1_DblClick() {
  const bool reRecord = ReRecordLast == 1 && CurrentId.startsWith(k_.prefix);
  if (!reRecord && File1.ListIndex() < 0) return;

  if (ReRecordLast == 0) {
    const QString name = File1.FileName();
    if (k_.listStatusAlways || EditMode != 0)
      Text1.setText(name + QStringLiteral(" is the selected file.  Edit data if needed, then ") + k_.listStatusEnd);
    CurrentId = name.left(std::max(0, static_cast<int>(name.size()) - 4));
    if (AuditionMode != 0) {
      AuditionRecord();
      // A failed audition has already reset or closed the screen: nothing more to load.
      if (AuditionMode == 0 || !isLoaded()) return;
    }
  }

  records::CatalogueRecord record = heldFields();
  try {
    // A record shorter than the screen reads keeps what the screen held for the rest.
    readShownRecord(CurrentId, record);
  } catch (const FileError& e) {
    // The record is gone (or the entry names none): nothing is loaded, and the screen
    // stays as it was, so that a stale re-record id never shadows the list again.
    ReRecordLast = 0;
    Text1.setText(QStringLiteral("C:\\ZDDATA\\") + CurrentId + QStringLiteral(".DAT cannot be read (") +
                  fs::errorText(e.number()) + QStringLiteral(")."));
    return;
  }

  AudioDrive = record.AudioDrive();
  if (isSpot()) {
    for (int n = 3; n <= 10; ++n) LoadedFields.setField(n, record.field(n));
  } else if (isMusic()) {
    LoadedFields.setField(1, record.field(1));
    for (int n = 3; n <= 8; ++n) LoadedFields.setField(n, record.field(n));
  }
  NewDataFile = 0;
  showLoadedRecord(record, CurrentId);

  if (k_.lengthChoice) {
    if (AuditionMode == 0 && EditMode == 0 && ImportMode == 0) enableLengthChoice(true);
    showRequestedLength(record.field(records::SpotField::RequestedLength));
  }
}

// ---------------------------------------------------------------------------------
// "Edit &Data", "&Import File", "Re-Record &Last"

void EntryScreen::Command4_Click() {
  dropStaleModes();
  // Each id that names no record of this screen asks again, until one loads or the
  // operator cancels to the list.
  for (;;) {
    setModeColour(editModeColour());
    setCommandsEnabled(false);
    Command9.setEnabled(false);
    Text1.setText(QStringLiteral("Edit Data for an Existing Recording..."));
    Command9.setCaption(QStringLiteral("&Save"));
    EditMode = 1;
    Text2.setMaxLength(6);

    const QString answer = dialogs().InputBox(chooseFromListPrompt() + u'\n' + k_.editPromptLine,
                                              QStringLiteral("Edit Data"), k_.prefix);
    if (answer.isEmpty()) {
      setIdText(answer);
      File1.setEnabled(true);
      File1_Click();
      return;
    }
    // Only a record of this screen's kind: "&Save" writes it in this screen's layout.
    if (!usableTypedId(answer) || !answer.startsWith(k_.prefix, Qt::CaseInsensitive)) {
      dialogs().MsgBox(notFoundText(), platform::vbOKOnly + platform::vbExclamation, notFoundTitle(answer));
      continue;
    }
    setIdText(answer);
    editIdAgain_ = false;
    IdLookup();
    if (!editIdAgain_) return;
  }
}

void EntryScreen::Command5_Click() {
  dropStaleModes();
  setModeColour(importModeColour());
  setCommandsEnabled(false);
  Command9.setEnabled(false);
  Command9.setCaption(QStringLiteral("I&mport Now"));

  const int answer = dialogs().MsgBox(QStringLiteral("Is this a new DATA file?  [Click 'NO'\n"
                                                     " to select from the list of existing files]"),
                                      platform::vbYesNo + platform::vbQuestion, QStringLiteral("Import Recording"));
  ImportMode = 1;
  if (answer != platform::vbYes) {
    File1.SetFocus();
    return;
  }
  // A new record: the boxes of "&New Recording", without the spot's length choice.
  Text2.setEnabled(true);
  Text4.setText(records::NewLengthText());
  Drive1.setVisible(true);
  Drive1.setEnabled(true);
  for (ui::TextBox* b : dataBoxes()) b->setEnabled(true);
  Label12.setVisible(true);
  File1.setEnabled(false);
  Text2.SetFocus();
  Command9.setEnabled(true);
}

void EntryScreen::Command6_Click() {
  dropStaleModes();
  if (!fs::fileExists(paths::TempSpotDat())) {
    dialogs().MsgBox(QStringLiteral("Sorry, There is no previous file to re-record!"),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Can't Re-Record Last"));
    Command8_Click();
    return;
  }
  ReRecordLast = 1;
  try {
    QString last = CurrentId;
    if (records::readLastRecordedId(last) > 0) CurrentId = last;
  } catch (const FileError&) {
    // An unreadable file leaves the current id as it was.
  }
  if (!CurrentId.startsWith(k_.prefix)) {
    dialogs().MsgBox(k_.reRecordRefusal, platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("Can't Re-Record Last"));
    Command8_Click();
    return;
  }
  File1_DblClick();
}

// ---------------------------------------------------------------------------------
// The audition

void EntryScreen::Command2_Click() {
  dropStaleModes();
  setCommandsEnabled(false);
  Command9.setEnabled(false);
  Text1.setText(QStringLiteral("Audition an Existing Recording..."));
  AuditionMode = 1;
  Text2.setMaxLength(6);
  CurrentId = dialogs().InputBox(
      chooseFromListPrompt() + QStringLiteral("\n[Make sure you include 'S' 'M' or 'L' as the first digit.]"),
      QStringLiteral("Audition Recording"), k_.prefix);
  if (CurrentId.isEmpty()) {
    File1.setEnabled(true);
    return;
  }
  // An answer that cannot name a record inside the catalogue names none.
  if (!usableTypedId(CurrentId)) {
    auditionNotFound();
    return;
  }
  AuditionRecord();
}

void EntryScreen::AuditionRecord() {
  if (isMusic())
    Command9.setCaption(QStringLiteral("&Done"));
  else
    Command9.setVisible(false);
  Label10.setVisible(false);
  Drive1.setVisible(false);
  Text1.setText(CurrentId);
  Text2.setMaxLength(6);
  setIdText(CurrentId);
  const QString id = Text2.Text();

  // Fields the record lacks keep what the screen held, on the spot screen too.
  records::CatalogueRecord record = heldFields();
  if (!isMusic()) record.setField(records::SpotField::RecordId, CurrentId);
  try {
    readShownRecord(id, record);
  } catch (const FileError& e) {
    if (e.number() == fs::FileNotFound || e.number() == fs::BadFileName)
      auditionNotFound();
    else
      auditionFailed(e.number());
    return;
  }

  AudioDrive = record.AudioDrive();
  if (isSpot()) {
    CurrentId = record.RecordId();
    for (int n = 4; n <= 10; ++n) LoadedFields.setField(n, record.field(n));
    RequestedLength = record.field(records::SpotField::RequestedLength);
  } else if (isMusic()) {
    LoadedFields.setField(1, record.field(1));
    for (int n = 4; n <= 8; ++n) LoadedFields.setField(n, record.field(n));
  } else {
    CurrentId = record.RecordId();
  }

  Text2.setEnabled(false);
  Text10.setEnabled(false);
  Text10.setText(AudioDrive);
  Text4.setText(record.LengthSeconds());
  Label12.setVisible(false);
  File1.setEnabled(false);
  fillFieldBoxes(record);

  QString extension = QStringLiteral(".wav");
  if (isMusic()) {
    Text6.setVisible(true);
    const QString found = records::findAudioFile(AudioDrive, id, records::AudioLookup::WavThenMp3);
    if (found.endsWith(QLatin1String(".wav"))) {
      Text6.setBackColor(ui::rgb(0, 255, 255));
    } else if (found.endsWith(QLatin1String(".mp3"))) {
      Text6.setText(QStringLiteral("wait..."));
      Text6.setBackColor(ui::rgb(0, 255, 0));
      Text6.Refresh();  // opening an MP3 scans the whole file
      extension = QStringLiteral(".mp3");
    } else {
      extension.clear();
    }
  } else {
    MMControl1.setDeviceType(QStringLiteral("WaveAudio"));
  }

  const QString path = records::audioPath(AudioDrive, id, extension);
  MMControl1.setFileName(path);
  MMControl1.setCommand(QStringLiteral("Open"));
  Text1.setText(path);
  Text4.setText(seconds(MMControl1.ExactLength()));
  Timer1.setInterval(350);
  Timer1.setEnabled(true);
  if (isMusic()) Text6.setText(id + extension);
  MMControl1.setCommand(QStringLiteral("Play"));
}

void EntryScreen::auditionNotFound() {
  dialogs().MsgBox(notFoundText(), platform::vbOKOnly + k_.auditionNotFoundIcon, notFoundTitle(CurrentId));
  AuditionMode = 0;
  IdleSetUp();
  Command9.setCaption(QStringLiteral("&Record Now"));
  Command9.setVisible(true);
}

void EntryScreen::auditionFailed(int number) {
  dialogs().MsgBox(QStringLiteral("Some problem has occured.  Try re-booting the system\n"
                                  "or re-installing your Zedra Software."),
                   platform::vbOKOnly + platform::vbCritical, QStringLiteral("Abnormal Error # %1").arg(number));
  AuditionMode = 0;
  if (isMusic()) {
    ReRecordLast = 0;
    NewRecordingMode = 0;
    EditMode = 0;
    ImportMode = 0;
  }
  unload();
}

void EntryScreen::Timer1_Timer() {
  if (AuditionMode == 0) return;
  Text1.setText(QStringLiteral("Playback Position = ") + seconds(MMControl1.Position()) + QStringLiteral(" Seconds"));
}

}  // namespace catalogue
