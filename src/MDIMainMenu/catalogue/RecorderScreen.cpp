#include "MDIMainMenu/catalogue/RecorderScreen.h"

#include <QApplication>
#include <QStyle>
#include <utility>

#include "MDIMainMenu/catalogue/EntryScreen.h"
#include "platform/audio/RecorderWindow.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "records/Catalogue.h"
#include "records/Numbers.h"
#include "records/Paths.h"

namespace catalogue {

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;
using records::Value;
using Recorder = platform::audio::WaveRecorder;

namespace {

// Layout, in twips.
constexpr int kRowStep = 390;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 1250;
constexpr int kBoxLeft = 1500;
constexpr int kBoxHeight = 300;
constexpr int kDatePart = 420;
constexpr int kRight = 4450;

// A take that runs until "S&top" (the recorder's limit is never 0 here).
constexpr qint64 kUntilStopped = 10000000;

const QString kStatusAtOpen =
    QStringLiteral("Click 'Start' to Begin Recording.  Select Audio Format by Clicking 'Settings'.");
const QString kFileSaved =
    QStringLiteral("File Saved: Click 'Exit' for New File, 'Start' to Re-Record, 'Audition' to Listen.");
const QString kErrorTitle = QStringLiteral("Zedra Recorder");

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The spot's limit from its RequestedLength; the label text, or a null string to leave it.
// A value that is no whole number of seconds from 1 to 10000 records until stopped.
qint64 spotLimit(const QString& requested, QString& label) {
  label = QString();
  if (requested == QLatin1String("30") || requested == QLatin1String("60") || requested == QLatin1String("90")) {
    label = QStringLiteral("out of ") + requested + QStringLiteral(" Secs.");
    return requested.toLongLong() * 1000;
  }
  if (!allDigits(requested)) return kUntilStopped;
  const qint64 seconds = requested.size() > 6 ? 0 : requested.toLongLong();
  if (seconds < 1 || seconds > 10000) return kUntilStopped;
  label = QStringLiteral("out of ") + requested + QStringLiteral(" Secs.");
  return seconds * 1000;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Design

RecorderScreen::RecorderScreen(RecorderKind kind) : kind_(kind) {
  platform::audio::connectRecorderEvents(WaveRecorder, *this,
                                         {[this] { WaveRecorder_OnStart(); }, [this] { WaveRecorder_OnData(); },
                                          [this] { WaveRecorder_OnStop(); },
                                          [this](const QString& message) { WaveRecorder_Fault(message); }});
}

RecorderScreen::~RecorderScreen() = default;

void RecorderScreen::build() {
  switch (kind_) {
    case RecorderKind::Spot: setCaption(QStringLiteral("Spot Record")); break;
    case RecorderKind::Music: setCaption(QStringLiteral("Music Record")); break;
    case RecorderKind::Liner: setCaption(QStringLiteral("Liner Record")); break;
  }

  int top = 240;
  buildRecordBoxes(top);

  // The recording.
  Label13.create(*this, QStringLiteral("Seconds Recorded:"), kRight, 270, 2000, 255);
  Text1.create(*this, 6550, 240, 1200, kBoxHeight);
  Text1.setLocked(true);
  if (isSpot()) Label17.create(*this, QString(), 6550, 600, 1950, 255);
  Label14.create(*this, QStringLiteral("L"), kRight, 990, 200, 255);
  Label15.create(*this, QStringLiteral("R"), kRight, 1350, 200, 255);
  MMWaveLevelX1 = new platform::audio::WaveLevel(containerWidget());
  MMWaveLevelX1->setGeometry(ui::twipsToPixels(4700), ui::twipsToPixels(960), ui::twipsToPixels(3700),
                             ui::twipsToPixels(270));
  MMWaveLevelX1->setRecorder(&WaveRecorder, platform::audio::WaveLevel::Left);
  MMWaveLevelX1->show();
  MMWaveLevelX2 = new platform::audio::WaveLevel(containerWidget());
  MMWaveLevelX2->setGeometry(ui::twipsToPixels(4700), ui::twipsToPixels(1320), ui::twipsToPixels(3700),
                             ui::twipsToPixels(270));
  MMWaveLevelX2->setRecorder(&WaveRecorder, platform::audio::WaveLevel::Right);
  MMWaveLevelX2->show();
  Label16.create(*this, QStringLiteral("Current Recording Setting:"), kRight, 1770, 3900, 255);
  Label5.create(*this, QString(), kRight, 2040, 3900, 255);
  Label5.setFontBold(true);

  // The audition.
  MMControl1Transport = new platform::audio::MediaTransport(&MMControl1, containerWidget());
  MMControl1Transport->setGeometry(ui::twipsToPixels(kRight), ui::twipsToPixels(2430), ui::twipsToPixels(1800),
                                   ui::twipsToPixels(420));
  MMControl1Transport->show();
  PlayPos.create(*this, QString(), 6350, 2520, 2000, 255);

  Picture1.create(*this, kRight, 3000, 600, 600);
  Picture1.setPicture(platform::audio::microphonePicture(ui::twipsToPixels(600)));
  OLE1.create(*this, 5250, 3060, 480, 480);
  OLE1.setPicture(QApplication::style()->standardIcon(QStyle::SP_MediaVolume).pixmap(28, 28));
  OLE1.setToolTipText(QStringLiteral("Volume Control"));

  const int statusTop = std::max(top, 3750) + 150;
  Text6.create(*this, kLabelLeft, statusTop, 8300, 700, true);
  Text6.setLocked(true);

  const int row1 = statusTop + 800;
  const int row2 = row1 + 450;
  RecordBtn.create(*this, QStringLiteral("&Start"), kLabelLeft, row1, 1950, 375);
  StopBtn.create(*this, QStringLiteral("S&top"), kLabelLeft + 2100, row1, 1950, 375);
  Command1.create(*this, QStringLiteral("&Audition"), kLabelLeft + 4200, row1, 1950, 375);
  changesettingsButton.create(*this, QStringLiteral("S&ettings"), kLabelLeft + 6300, row1, 2000, 375);
  SaveSettingsButton.create(*this, QStringLiteral("S&ave Settings"), kLabelLeft, row2, 1950, 375);
  CancelButton.create(*this, QStringLiteral("&Cancel/Erase"), kLabelLeft + 2100, row2, 1950, 375);
  NowExit.create(*this, QStringLiteral("&Exit"), kLabelLeft + 6300, row2, 2000, 375);
  // Leaving needs a stop action first (or the close box).
  Command1.setEnabled(false);
  NowExit.setEnabled(false);
  CancelButton.setEnabled(false);
  setSize(8640, row2 + 375 + 240);

  Timer1.create(0, true);
  Timer2.create(0, true);

  RecordBtn.onClick = [this] { RecordBtn_Click(); };
  StopBtn.onClick = [this] { StopBtn_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  changesettingsButton.onClick = [this] { changesettingsButton_Click(); };
  SaveSettingsButton.onClick = [this] { SaveSettingsButton_Click(); };
  CancelButton.onClick = [this] { CancelButton_Click(); };
  NowExit.onClick = [this] { NowExit_Click(); };
  OLE1.onClick = [this] { OLE1_Click(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Timer2.onTimer = [this] { Timer2_Timer(); };
}

void RecorderScreen::buildRecordBoxes(int& top) {
  auto label = [this](ui::Label& l, const QString& caption, int y) {
    l.create(*this, caption, kLabelLeft, y + 30, kLabelWidth, 255);
  };
  auto box = [this](ui::TextBox& b, int left, int y, int width) {
    b.create(*this, left, y, width, kBoxHeight);
    b.setFontName(QStringLiteral("Terminal"));
    b.setFontSize(9);
    b.setLocked(true);
  };
  auto row = [&](ui::Label& l, const QString& caption, ui::TextBox& b, int width) {
    label(l, caption, top);
    box(b, kBoxLeft, top, width);
    top += kRowStep;
  };
  int separator = 0;
  auto dateRow = [&](ui::Label& l, const QString& caption, ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy) {
    label(l, caption, top);
    const int step = kDatePart + 165;
    box(mm, kBoxLeft, top, kDatePart);
    Label11.add(separator++).create(*this, QStringLiteral("-"), kBoxLeft + kDatePart + 30, top + 30, 120, 255);
    box(dd, kBoxLeft + step, top, kDatePart);
    Label11.add(separator++).create(*this, QStringLiteral("-"), kBoxLeft + step + kDatePart + 30, top + 30, 120, 255);
    box(yy, kBoxLeft + 2 * step, top, kDatePart);
    top += kRowStep;
  };

  // Id row; the prefix label stands before the box (spot, liner).
  const QString idCaption = isSpot() ? QStringLiteral("Spot I.D.:") : isMusic() ? QStringLiteral("Music I.D.:")
                                                                                : QStringLiteral("Liner I.D.:");
  label(Label1, idCaption, top);
  if (!isMusic()) {
    Label12.create(*this, isSpot() ? QStringLiteral("S") : QStringLiteral("L"), kBoxLeft - 210, top + 30, 195, 255);
    Label12.setFontName(QStringLiteral("Terminal"));
    Label12.setFontBold(true);
  }
  box(Text2, kBoxLeft, top, 1100);
  top += kRowStep;
  row(Label2, QStringLiteral("Drive:"), Text10, 450);
  row(Label3, QStringLiteral("Length:"), Text4, 1100);

  switch (kind_) {
    case RecorderKind::Spot:
      row(Label4, QStringLiteral("Account:"), Text3, 2500);
      row(Label6, QStringLiteral("Title:"), Text5, 2500);
      dateRow(Label7, QStringLiteral("Start:"), StartMM, StartDD, StartYY);
      dateRow(Label8, QStringLiteral("Kill:"), KillMM, KillDD, KillYY);
      row(Label9, QStringLiteral("Product:"), Text8, 420);
      row(Label10, QStringLiteral("Announcer:"), Text9, 420);
      break;
    case RecorderKind::Music:
      row(Label4, QStringLiteral("Artist:"), Text3, 2500);
      row(Label6, QStringLiteral("Title:"), Text5, 2500);
      dateRow(Label7, QStringLiteral("Start:"), StartMM, StartDD, StartYY);
      row(Label8, QStringLiteral("From Year:"), FromYear, 700);
      row(Label9, QStringLiteral("Rotation:"), Text8, 420);
      break;
    case RecorderKind::Liner:
      row(Label4, QStringLiteral("Title:"), Text3, 2500);
      row(Label9, QStringLiteral("Announcer:"), Text8, 420);
      row(Label10, QStringLiteral("Type:"), Text9, 420);
      dateRow(Label7, QStringLiteral("Start:"), StartMM, StartDD, StartYY);
      dateRow(Label8, QStringLiteral("Kill:"), KillMM, KillDD, KillYY);
      break;
  }
}

// ---------------------------------------------------------------------------------
// Load and close

QString RecorderScreen::item(int n) const {
  return n >= 1 && n <= HandOff.size() ? HandOff[n - 1].toString() : QString();
}

void RecorderScreen::Form_Load() {
  HandOff.clear();
  for (int i = 0; i < 10; ++i) HandOff.append(Value::neverSet());
  TakePath.clear();
  takeRunning_ = false;
  lengthPending_ = false;
  takeSaved_ = false;
  showWritten_ = false;
  failure_.clear();
  takeDrive_ = QChar();
  WaveRecorder.setFileName(QString());
  WaveRecorder.setHoldTake(true);
  Text6.setText(isMusic() ? QString() : kStatusAtOpen);

  // Each step is passed over when it fails.
  fillFromHandOff();
  // A take of this item a crash cut short: the audio it would have replaced is whole.
  try {
    Recorder::removeLeftoverTake(records::audioFileName(itemDrive(), item(2), QStringLiteral(".WAV")));
  } catch (const FileError&) {
  }
  // What the takes of this opening are put over.
  try {
    seen_ = lookNow();
  } catch (const FileError&) {
    seen_ = {};
  }
  WaveRecorder.setDeviceID(-1);
  loadFormat();
  Label5.setCaption(WaveRecorder.InputFormat());
}

void RecorderScreen::fillFromHandOff() {
  // A short, missing or unreadable hand-over leaves the values it lacks empty.
  HandOff = records::readRecorderHandOff();
  showHandOff();
}

void RecorderScreen::showHandOff() {
  switch (kind_) {
    case RecorderKind::Spot:
      Text2.setMaxLength(6);
      Text2.setText(item(2));
      if (!item(3).isEmpty()) {
        Text10.setEnabled(false);
        Text10.setText(item(3));
      }
      Text3.setEnabled(true);
      Text4.setEnabled(false);
      Text4.setText(item(1));
      for (ui::TextBox* b : {&Text5, &Text8, &Text9, &StartMM, &StartDD, &StartYY, &KillMM, &KillDD, &KillYY})
        b->setEnabled(true);
      Label12.setVisible(false);
      Text3.setText(item(4));
      Text5.setText(item(5));
      showDate(item(6), StartMM, StartDD, StartYY);
      showDate(item(7), KillMM, KillDD, KillYY);
      Text8.setText(item(8));
      Text9.setText(item(9));
      break;
    case RecorderKind::Liner:
      Text2.setEnabled(false);
      Text2.setMaxLength(6);
      Text2.setText(item(2));
      if (!item(3).isEmpty()) {
        Text10.setEnabled(false);
        Text10.setText(item(3));
      }
      Text3.setEnabled(true);
      Text4.setEnabled(false);
      Text4.setText(item(1));
      for (ui::TextBox* b : {&Text8, &Text9, &StartMM, &StartDD, &StartYY, &KillMM, &KillDD, &KillYY})
        b->setEnabled(true);
      Label12.setVisible(false);
      Text3.setText(item(4));
      showDate(item(7), StartMM, StartDD, StartYY);
      showDate(item(8), KillMM, KillDD, KillYY);
      Text8.setText(item(5));
      Text9.setText(item(6));
      break;
    case RecorderKind::Music:
      Text10.setText(item(3));
      Text4.setText(item(1));
      Text2.setText(item(2));
      Text3.setText(item(4));
      Text5.setText(item(5));
      showDate(item(7), StartMM, StartDD, StartYY);
      FromYear.setText(item(8));
      Text8.setText(item(6));
      break;
  }
}

// "MM-DD-YY": the first two characters, the fourth and fifth, the last two.
void RecorderScreen::showDate(const QString& date, ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy) {
  mm.setText(date.mid(0, 2));
  dd.setText(date.mid(3, 2));
  yy.setText(date.right(2));
}

void RecorderScreen::Form_Unload(int& /*Cancel*/) {
  // Closing ends a take in progress but never keeps it: a window closed is not a save. The
  // take is dropped, so the item keeps its audio with the length its record holds (a new
  // item stays without audio); nothing is written. The box says so, or, when another window
  // wrote the item meanwhile, says that. The take's watch goes first: ticking under the
  // box, it would run the stop action and show "File Saved".
  Timer2.setEnabled(false);
  Timer1.setEnabled(false);
  WaveRecorder.Stop();
  takeRunning_ = false;
  if (WaveRecorder.takeHeld()) {
    std::optional<Seen> now;
    try {
      now = lookNow();
    } catch (const FileError&) {
    }
    WaveRecorder.discardTake();
    const QString id = item(2);
    if (now && *now != seen_) {
      dialogs().MsgBox(id + QStringLiteral(" was changed in another window while it was being recorded here.\n"
                                           "The take was not kept."),
                       platform::vbOKOnly + platform::vbExclamation, id + QStringLiteral(".dat Was Changed"));
    } else {
      dialogs().MsgBox(QStringLiteral("The take was not kept: the recorder was closed before it was saved.\n") + id +
                           QStringLiteral(" stays as it was before the take."),
                       platform::vbOKOnly + platform::vbInformation, kErrorTitle);
    }
  }
  MMControl1.setCommand(QStringLiteral("Close"));
}

QString RecorderScreen::itemDrive() const {
  if (!item(3).isEmpty()) return item(3).left(1).toUpper();
  return QString(takeDrive_.isNull() ? fs::currentDrive() : takeDrive_);
}

RecorderScreen::Seen RecorderScreen::lookNow() const {
  Seen now;
  try {
    now.record = fs::readAll(records::catalogueRecordPath(item(2)));
  } catch (const FileError& e) {
    if (e.number() != fs::FileNotFound) throw;
  }
  now.drive = itemDrive();
  now.audio = audioVersion(now.drive, item(2));
  return now;
}

// ---------------------------------------------------------------------------------
// Recording

void RecorderScreen::RecordBtn_Click() {
  Timer1.setEnabled(false);
  Timer2.setInterval(1000);
  Timer2.setEnabled(true);
  PlayPos.setCaption(QString());
  MMControl1.setCommand(QStringLiteral("Close"));
  for (ui::CommandButton* b : {&Command1, &NowExit, &changesettingsButton, &CancelButton}) b->setEnabled(false);

  // Where the take goes: <AudioDrive>:\ZDWAVE (the current drive when the record names none).
  const QString id = item(2);
  const QString fileName = id + QStringLiteral(".WAV");
  if (!records::isRecordId(fileName) || id.isEmpty()) {
    startFailed(QStringLiteral("The record's I.D. \"%1\" cannot name an audio file.").arg(id), true);
    return;
  }
  QString path;
  try {
    if (!item(3).isEmpty()) fs::ChDrive(item(3));
    const QString waveDir = QString(fs::currentDrive()) + QStringLiteral(":") + paths::WaveFolder();
    // A drive that exists gets its audio folder when it lacks one.
    if (!fs::dirExists(waveDir)) fs::MkDir(waveDir);
    path = platform::audio::enterTakeFolder(QString(fs::currentDrive()), paths::WaveFolder(), fileName);
  } catch (const FileError& e) {
    // Never to another drive than the record names: the entry screens' drive box, and no take.
    const QString drive = item(3).isEmpty() ? QString(fs::currentDrive()) : item(3).left(1).toUpper();
    startFailed(QStringLiteral("The audio folder %1:%2 cannot be used (%3).")
                    .arg(drive, paths::WaveFolder(), fs::errorText(e.number())),
                false);
    driveNotReadyBox(drive, e.number());
    return;
  }
  WaveRecorder.setFileName(fileName);
  TakePath = path;
  takeDrive_ = fs::currentDrive();
  // A record that names no drive has its audio wherever the take goes: what the take is
  // compared with at its stop is the audio there.
  if (seen_.drive != itemDrive()) {
    seen_.drive = itemDrive();
    seen_.audio = audioVersion(seen_.drive, item(2));
  }

  // A take is always recorded in the stored format.
  loadFormat();
  if (isSpot()) {
    QString label;
    WaveRecorder.setMaxRecordTime(spotLimit(item(10), label));
    if (!label.isNull()) Label17.setCaption(label);
  } else {
    WaveRecorder.setMaxRecordTime(kUntilStopped);
  }
  WaveRecorder.Recording();
  if (!WaveRecorder.isRecording()) {
    // The recorder reports why through its fault event.
    takeRunning_ = false;
    startFailed(WaveRecorder.lastError(), false);
    return;
  }
  takeRunning_ = true;
  failure_.clear();
  Text6.setText(QStringLiteral("Currently Recording ") + WaveRecorder.FileName());
}

void RecorderScreen::startFailed(const QString& message, bool showBox) {
  Timer2.setEnabled(false);
  enableAfterTake();
  failure_ = message;
  Text6.setText(message);
  if (!showBox) return;
  dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, kErrorTitle);
}

void RecorderScreen::enableAfterTake() {
  for (ui::CommandButton* b : {&NowExit, &Command1, &changesettingsButton, &CancelButton}) b->setEnabled(true);
}

void RecorderScreen::WaveRecorder_OnStart() {
  RecordBtn.setEnabled(false);
  StopBtn.setEnabled(true);
  if (isSpot() && WaveRecorder.State() == Recorder::StateClosed) StopAction();
}

void RecorderScreen::WaveRecorder_OnData() {
  // The stop action shows the take's end itself (or nothing, for a take not saved).
  if (!takeRunning_) return;
  Text1.setText(platform::audio::secondsText(WaveRecorder.Position()));
}

void RecorderScreen::WaveRecorder_OnStop() {
  RecordBtn.setEnabled(true);
  StopBtn.setEnabled(false);
}

void RecorderScreen::WaveRecorder_Fault(const QString& message) {
  dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, kErrorTitle);
}

void RecorderScreen::Timer2_Timer() {
  if (WaveRecorder.State() != Recorder::StateClosed) return;
  Timer2.setEnabled(false);
  StopAction();
}

void RecorderScreen::StopBtn_Click() { StopAction(); }

void RecorderScreen::StopAction() {
  if (inStopAction_) return;
  inStopAction_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inStopAction_};

  // However the take ends, it is saved once.
  Timer2.setEnabled(false);
  WaveRecorder.Stop();
  const bool tookNow = takeRunning_;
  takeRunning_ = false;
  MMControl1.setAutoEnable(true);
  MMControl1.setCommand(QStringLiteral("Close"));
  if (tookNow) {
    if (!WaveRecorder.takeHeld()) {
      // The take failed (its fault event has said why) and the old audio stayed: the record
      // keeps the length that belongs to that audio.
      takeFailed(WaveRecorder.lastError());
      return;
    }
    takeLength_ = records::measuredLengthText(static_cast<double>(WaveRecorder.FileLength()) / 1000.0);
    Text1.setText(platform::audio::secondsText(WaveRecorder.FileLength()));
  }

  QString error;
  if (WaveRecorder.takeHeld()) {
    Seen now;
    try {
      now = lookNow();
    } catch (const FileError& e) {
      error = QStringLiteral("%1 could not be read (%2), so the take was not yet put in place; it is kept aside. "
                             "Click 'Stop' to try again.")
                  .arg(records::catalogueRecordPath(item(2)), fs::errorText(e.number()));
    }
    if (error.isEmpty()) {
      if (!keepTake(now)) {
        enableAfterTake();
        Command1.setEnabled(takeSaved_);
        Text1.setText(QString());
        failure_ = QStringLiteral("The take was dropped: ") + item(2) +
                   QStringLiteral(" stays as the other window left it.");
        Text6.setText(failure_);
        return;
      }
      if (!WaveRecorder.saveTake()) {
        takeFailed(WaveRecorder.lastError());
        return;
      }
      takeSaved_ = true;
      lengthPending_ = true;
      failure_.clear();
    }
  }

  // With no take since the screen opened the record stays as it was handed over.
  if (error.isEmpty() && lengthPending_) {
    Text6.setText(QStringLiteral("Writing Data file to Disk"));
    Text6.Refresh();
    error = writeLength();
    if (error.isEmpty()) {
      // After a "Was Changed" box the boxes show the record as it was written: the take's
      // length and the other window's data.
      if (std::exchange(showWritten_, false)) showHandOff();
      removeOlderMp3();
      try {
        seen_ = lookNow();
      } catch (const FileError&) {
        seen_ = {};
      }
    }
  }
  MMControl1.setCommand(QStringLiteral("Close"));
  enableAfterTake();
  if (!error.isEmpty()) {
    Text6.setText(error);
    // "S&top" stays usable to try again, also after the take's OnStop has come.
    QMetaObject::invokeMethod(
        &WaveRecorder,
        [this] {
          if (isLoaded()) ui::runHandler([this] { StopBtn.setEnabled(lengthPending_ || WaveRecorder.takeHeld()); });
        },
        Qt::QueuedConnection);
    dialogs().MsgBox(error, platform::vbOKOnly + platform::vbCritical, kErrorTitle);
    return;
  }
  // A failure told since the last take stands: nothing was saved after it.
  Text6.setText(failure_.isEmpty() ? kFileSaved : failure_);
}

void RecorderScreen::takeFailed(const QString& why) {
  enableAfterTake();
  // Only a take of this opening that is in place can be auditioned.
  Command1.setEnabled(takeSaved_);
  Text1.setText(QString());
  failure_ = why.isEmpty() ? QStringLiteral("The take was not saved; the earlier file stays as it was.") : why;
  Text6.setText(failure_);
}

bool RecorderScreen::keepTake(const Seen& now) {
  if (now == seen_) return true;
  const QString id = item(2);
  const QString text =
      now.record ? id + QStringLiteral(" was changed in another window while it was being recorded here.\n"
                                       "Do you want to put the new take in its place?  Its other data stay as "
                                       "they are now.\n"
                                       "[Click 'NO' to drop the take and leave it as it is now]")
                 : id + QStringLiteral(" was erased in another window while it was being recorded here.\n"
                                       "Do you want to keep the new take and write it again with this data?\n"
                                       "[Click 'NO' to drop the take]");
  const int answer =
      dialogs().MsgBox(text, platform::vbYesNo + platform::vbQuestion, id + QStringLiteral(".dat Was Changed"));
  if (answer == platform::vbYes) {
    showWritten_ = true;
    return true;
  }
  WaveRecorder.discardTake();
  // The next take goes over the item as the other window left it, and the boxes show it so.
  if (now.record) {
    adoptRecord(*now.record);
    showHandOff();
  }
  seen_ = now;
  takeSaved_ = false;  // the audio in place is no longer a take of this screen
  return false;
}

void RecorderScreen::adoptRecord(const QByteArray& bytes) {
  const int n = isSpot() ? 10 : 8;
  records::CatalogueRecord now;
  records::TextReader(bytes).read(n, now.fields);
  for (int i = 1; i <= n; ++i) HandOff[i - 1] = Value(now.field(i));
}

QString RecorderScreen::writeLength() {
  const QString path = records::catalogueRecordPath(item(2));
  try {
    // Under the record's lock: a record another window changed since the screen looked keeps
    // that window's data, with the take's length.
    fs::rewriteFromCurrent(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
      if (current && current != seen_.record) adoptRecord(*current);
      HandOff[0] = Value(takeLength_);
      return records::TextWriter().values(recordValues()).bytes();
    });
  } catch (const FileError& e) {
    return QStringLiteral("The length of the take could not be stored in %1 (%2). The take is kept in %3; "
                          "click 'Stop' to try again.")
        .arg(paths::DataDir() + QStringLiteral("\\") + item(2) + QStringLiteral(".DAT"), fs::errorText(e.number()),
             TakePath);
  }
  lengthPending_ = false;
  return {};
}

records::Record RecorderScreen::recordValues() const {
  records::Record values;
  // Spot: ten texts. Music and liner: the eight fields as texts, then items 9 and 10
  // as read (never set for an eight-line hand-over); a liner ends with a null.
  const int texts = isSpot() ? 10 : 8;
  for (int n = 1; n <= texts; ++n) values.append(Value(item(n)));
  if (!isSpot()) {
    values.append(HandOff[8]);
    values.append(HandOff[9]);
  }
  if (isLiner()) values.append(Value::null());
  return values;
}

// The old audio goes only now that the new take has replaced <id>.WAV and the record
// holds its length: an imported <id>.MP3 beside the new take would be played instead of
// it by a player that prefers the .MP3.
void RecorderScreen::removeOlderMp3() {
  QString mp3;
  try {
    mp3 = records::audioFileName(QString(takeDrive_), item(2), QStringLiteral(".MP3"));
    if (fs::fileExists(mp3)) fs::Kill(mp3);
  } catch (const FileError& e) {
    const QString message = QStringLiteral("The older file %1 could not be deleted (%2); a player may play it "
                                           "instead of the new take.")
                                .arg(mp3, fs::errorText(e.number()));
    dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, kErrorTitle);
  }
}

// ---------------------------------------------------------------------------------
// Audition, settings, leaving

void RecorderScreen::Command1_Click() {
  MMControl1.setFileName(TakePath);
  MMControl1.setCommand(QStringLiteral("Open"));
  Timer1.setInterval(100);
  Timer1.setEnabled(true);
}

void RecorderScreen::Timer1_Timer() {
  PlayPos.setCaption(platform::audio::positionText(MMControl1.Position()));
}

void RecorderScreen::loadFormat() { platform::audio::loadStoredFormat(WaveRecorder); }

void RecorderScreen::changesettingsButton_Click() {
  loadFormat();
  WaveRecorder.SelectFormat();
}

void RecorderScreen::SaveSettingsButton_Click() {
  platform::audio::storeFormat(WaveRecorder);
  loadFormat();
  Label5.setCaption(WaveRecorder.InputFormat());
  Label5.Refresh();
}

void RecorderScreen::CancelButton_Click() {
  const QString id = Text2.Text();
  const int answer = dialogs().MsgBox(QStringLiteral("You are about to erase ") + id +
                                          QStringLiteral(" and\nall data associated with this file.  "
                                                         "Do you wish to continue?"),
                                      platform::vbOKCancel + platform::vbCritical, QStringLiteral("Erase File?"));
  if (answer != platform::vbOK) return;
  Text6.setText(QStringLiteral("Erasing File"));
  // Each deletion is passed over when its file is missing; a name that is not exactly
  // one file name deletes nothing.
  try {
    if (records::isRecordId(id)) fs::Kill(records::catalogueRecordPath(id));
  } catch (const FileError&) {
  }
  // Only a take saved since the screen opened: the item's earlier audio stays when the
  // operator erases before a take was saved.
  try {
    if (takeSaved_ && !TakePath.isEmpty()) fs::Kill(TakePath);
  } catch (const FileError&) {
  }
  unload();
  openEntryScreen();
}

void RecorderScreen::NowExit_Click() {
  openEntryScreen();
  unload();
}

void RecorderScreen::OLE1_Click() {
  platform::launch::Shell(platform::launch::programs::VolumeControl(), {}, platform::launch::vbNormalFocus);
}

}  // namespace catalogue
