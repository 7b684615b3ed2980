#include "MDIMainMenu/cattools/RecordTimes.h"

#include <QApplication>
#include <QStyle>

#include "MDIMainMenu/cattools/AutoTime.h"
#include "platform/audio/RecorderWindow.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "records/Paths.h"
#include "records/ToolFiles.h"

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace audio = platform::audio;
namespace paths = records::paths;
using Recorder = platform::audio::WaveRecorder;

namespace {

const QString kReady =
    QStringLiteral("Click 'Start' to Begin Recording.  Select Audio Format by Clicking 'Settings'.");
const QString kFileSaved =
    QStringLiteral("File Saved: Click 'Exit' for New File, 'Start' to Re-Record, 'Audition' to Listen.");
const QString kErrorTitle = QStringLiteral("Time Record");

// A take runs until "Stop" (2 h 46 min 40 s at most).
constexpr qint64 kMaxRecordTime = 10000000;

}  // namespace

RecordTimes::RecordTimes() : ui::Form(ui::FormKind::Normal) {
  platform::audio::connectRecorderEvents(WaveRecorder, *this,
                                         {[this] { WaveRecorder_OnStart(); }, [this] { WaveRecorder_OnData(); },
                                          [this] { WaveRecorder_OnStop(); },
                                          [this](const QString& message) { WaveRecorder_Fault(message); }});
}

RecordTimes::~RecordTimes() = default;

void RecordTimes::build() {
  setCaption(QStringLiteral("Time Record"));
  Label1.create(*this, QStringLiteral("Time File:"), 120, 270, 1250, 255);
  Text2.create(*this, 1400, 240, 1500, 300);
  Text2.setFontName(QStringLiteral("Terminal"));
  Text2.setFontSize(9);
  Text2.setMaxLength(9);
  Text2.setLocked(true);
  Label4.create(*this, QStringLiteral("The time to be recorded"), 120, 690, 2800, 300);
  Label4.setFontBold(true);
  Label4.setFontSize(12);

  Label13.create(*this, QStringLiteral("Seconds Recorded:"), 3300, 270, 1900, 255);
  Text1.create(*this, 5250, 240, 1200, 300);
  Text1.setLocked(true);
  Label14.create(*this, QStringLiteral("L"), 3300, 750, 200, 255);
  Label15.create(*this, QStringLiteral("R"), 3300, 1110, 200, 255);
  MMWaveLevelX1 = new audio::WaveLevel(containerWidget());
  MMWaveLevelX1->setGeometry(ui::twipsToPixels(3550), ui::twipsToPixels(720), ui::twipsToPixels(3700),
                             ui::twipsToPixels(270));
  MMWaveLevelX1->setRecorder(&WaveRecorder, audio::WaveLevel::Left);
  MMWaveLevelX1->show();
  MMWaveLevelX2 = new audio::WaveLevel(containerWidget());
  MMWaveLevelX2->setGeometry(ui::twipsToPixels(3550), ui::twipsToPixels(1080), ui::twipsToPixels(3700),
                             ui::twipsToPixels(270));
  MMWaveLevelX2->setRecorder(&WaveRecorder, audio::WaveLevel::Right);
  MMWaveLevelX2->show();
  Label16.create(*this, QStringLiteral("Current Recording Setting:"), 3300, 1500, 3900, 255);
  Label5.create(*this, QString(), 3300, 1770, 3900, 255);
  Label5.setFontBold(true);

  MMControl1Transport = new audio::MediaTransport(&MMControl1, containerWidget());
  MMControl1Transport->setGeometry(ui::twipsToPixels(120), ui::twipsToPixels(1200), ui::twipsToPixels(1800),
                                   ui::twipsToPixels(420));
  MMControl1Transport->show();
  PlayPos.create(*this, QString(), 1500, 1860, 1750, 255);

  Picture1.create(*this, 120, 1740, 600, 600);
  Picture1.setPicture(audio::microphonePicture(ui::twipsToPixels(600)));
  OLE1.create(*this, 900, 1800, 480, 480);
  OLE1.setPicture(QApplication::style()->standardIcon(QStyle::SP_MediaVolume).pixmap(28, 28));
  OLE1.setToolTipText(QStringLiteral("Volume Control"));

  Text6.create(*this, 120, 2500, 7200, 700, true);
  Text6.setLocked(true);
  Text6.setText(kReady);

  const int row1 = 3350;
  const int row2 = row1 + 450;
  RecordBtn.create(*this, QStringLiteral("&Start"), 120, row1, 1700, 375);
  StopBtn.create(*this, QStringLiteral("Stop"), 1920, row1, 1700, 375);
  Command1.create(*this, QStringLiteral("&Audition"), 3720, row1, 1700, 375);
  changesettingsButton.create(*this, QStringLiteral("&Settings"), 5520, row1, 1800, 375);
  SaveSettingsButton.create(*this, QStringLiteral("S&ave Settings"), 120, row2, 1700, 375);
  CancelButton.create(*this, QStringLiteral("&Cancel/Erase"), 1920, row2, 1700, 375);
  NowExit.create(*this, QStringLiteral("&Exit"), 5520, row2, 1800, 375);
  Command1.setEnabled(false);
  CancelButton.setEnabled(false);
  NowExit.setEnabled(false);
  setSize(7560, row2 + 375 + 600);

  Timer1.create(0, false);

  RecordBtn.onClick = [this] { RecordBtn_Click(); };
  StopBtn.onClick = [this] { StopBtn_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  changesettingsButton.onClick = [this] { changesettingsButton_Click(); };
  SaveSettingsButton.onClick = [this] { SaveSettingsButton_Click(); };
  CancelButton.onClick = [this] { CancelButton_Click(); };
  NowExit.onClick = [this] { NowExit_Click(); };
  OLE1.onClick = [this] { OLE1_Click(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
}

void RecordTimes::Form_Load() {
  TakeName.clear();
  TakePath.clear();
  WaveRecorder.setFileName(QString());
  // A missing or short hand-over leaves the labels as they are.
  records::TimeRecordRequest request;
  int read = 0;
  try {
    read = records::readTimeRecordRequest(request);
  } catch (const FileError&) {
  }
  if (read >= 1) {
    TakeName = request.FileName;
    Text2.setText(TakeName);
  }
  if (read >= 3) Label4.setCaption(request.Hour + QStringLiteral(":") + request.Minute);
  WaveRecorder.setDeviceID(-1);
  audio::loadStoredFormat(WaveRecorder);
  Label5.setCaption(WaveRecorder.InputFormat());
}

void RecordTimes::Form_Unload(int& /*Cancel*/) {
  // A take in progress is saved under its name.
  WaveRecorder.Stop();
  Timer1.setEnabled(false);
  MMControl1.setCommand(QStringLiteral("Close"));
}

// ---- Recording ----

void RecordTimes::RecordBtn_Click() {
  Timer1.setEnabled(false);
  PlayPos.setCaption(QString());
  MMControl1.setCommand(QStringLiteral("Close"));
  for (ui::CommandButton* b : {&Command1, &NowExit, &changesettingsButton, &CancelButton}) b->setEnabled(false);

  if (!AutoTime::isTakeName(TakeName)) {
    startFailed(QStringLiteral("Invalid file name: ") + TakeName);
    return;
  }
  QString path;
  try {
    path = audio::enterTakeFolder(QStringLiteral("C"), QStringLiteral("\\ZDTIME"), TakeName);
  } catch (const FileError& e) {
    startFailed(QStringLiteral("The folder %1 cannot be used (%2).").arg(paths::TimeDir(), fs::errorText(e.number())));
    return;
  }
  // A new take replaces an earlier announcement of that name once it is saved.
  WaveRecorder.setFileName(TakeName);
  audio::loadStoredFormat(WaveRecorder);
  WaveRecorder.setMaxRecordTime(kMaxRecordTime);
  WaveRecorder.Recording();
  if (!WaveRecorder.isRecording()) {
    // The recorder's fault event shows why in a box.
    startFailed(WaveRecorder.lastError());
    return;
  }
  TakePath = path;
  Text6.setText(QStringLiteral("Currently Recording ") + WaveRecorder.FileName());
}

void RecordTimes::startFailed(const QString& message) {
  enableAfterTake();
  Text6.setText(message);
}

void RecordTimes::enableAfterTake() {
  for (ui::CommandButton* b : {&NowExit, &Command1, &changesettingsButton, &CancelButton}) b->setEnabled(true);
}

void RecordTimes::WaveRecorder_OnStart() {
  RecordBtn.setEnabled(false);
  StopBtn.setEnabled(true);
}

void RecordTimes::WaveRecorder_OnData() { Text1.setText(audio::secondsText(WaveRecorder.Position())); }

void RecordTimes::WaveRecorder_OnStop() {
  RecordBtn.setEnabled(true);
  StopBtn.setEnabled(false);
}

void RecordTimes::WaveRecorder_Fault(const QString& message) {
  dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, kErrorTitle);
}

void RecordTimes::StopBtn_Click() {
  WaveRecorder.Stop();
  MMControl1.setAutoEnable(true);
  MMControl1.setCommand(QStringLiteral("Close"));
  enableAfterTake();
  // A take that could not be saved (its fault box said why) is not called saved.
  if (!TakePath.isEmpty() && !WaveRecorder.takeSaved() && !WaveRecorder.lastError().isEmpty()) {
    Text6.setText(QStringLiteral("The take was not saved: ") + WaveRecorder.lastError());
    return;
  }
  Text6.setText(kFileSaved);
}

// ---- Audition, settings, leaving ----

void RecordTimes::Command1_Click() {
  if (TakePath.isEmpty()) return;  // no take in this opening
  MMControl1.setFileName(TakePath);
  MMControl1.setCommand(QStringLiteral("Open"));
  Timer1.setInterval(100);
  Timer1.setEnabled(true);
}

void RecordTimes::Timer1_Timer() { PlayPos.setCaption(audio::positionText(MMControl1.Position())); }

void RecordTimes::changesettingsButton_Click() {
  audio::loadStoredFormat(WaveRecorder);
  WaveRecorder.SelectFormat();
}

void RecordTimes::SaveSettingsButton_Click() {
  audio::storeFormat(WaveRecorder);
  audio::loadStoredFormat(WaveRecorder);
  Label5.setCaption(WaveRecorder.InputFormat());
  Label5.Refresh();
}

void RecordTimes::CancelButton_Click() {
  const int answer =
      dialogs().MsgBox(QStringLiteral("You are about to erase ") + WaveRecorder.FileName() +
                           QStringLiteral(" and\nall data associated with this file.  Do you wish to continue?"),
                       platform::vbOKCancel + platform::vbCritical, QStringLiteral("Erase File?"));
  if (answer != platform::vbOK) return;
  Text6.setText(QStringLiteral("Erasing File"));
  Timer1.setEnabled(false);
  MMControl1.setCommand(QStringLiteral("Close"));
  // Only the take of this opening, by its exact name; a missing file is passed over.
  try {
    if (!TakePath.isEmpty() && AutoTime::isTakeName(TakeName) && fs::fileExists(TakePath)) fs::Kill(TakePath);
  } catch (const FileError&) {
  }
  backToChooser();
}

void RecordTimes::NowExit_Click() { backToChooser(); }

void RecordTimes::backToChooser() {
  AutoTime& chooser = forms::get<AutoTime>();
  chooser.load();
  chooser.show();
  unload();
}

void RecordTimes::OLE1_Click() {
  platform::launch::Shell(platform::launch::programs::VolumeControl(), {}, platform::launch::vbNormalFocus);
}
