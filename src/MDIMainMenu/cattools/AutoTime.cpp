#include "MDIMainMenu/cattools/AutoTime.h"

#include "MDIMainMenu/cattools/RecordTimes.h"
#include "platform/audio/RecorderWindow.h"
#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/Paths.h"
#include "records/ToolFiles.h"

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;

namespace {

const QString kChoose = QStringLiteral("Select a Time to Record, Hour first, then Minute");
const QString kReRecordTip = QStringLiteral("Double Click to Re-Record Existing");
const QString kAuditionTip = QStringLiteral("Double Click to Audition");

}  // namespace

AutoTime::AutoTime() : ui::Form(ui::FormKind::Normal) {}

bool AutoTime::isTakeName(const QString& name) { return name.size() == 9 && records::isRecordId(name); }

void AutoTime::build() {
  setCaption(QStringLiteral("AutoTime Record"));
  Label1.create(*this, QStringLiteral("Hour:"), 240, 240, 900, 255);
  List1.create(*this, 240, 520, 900, 2400);
  Label2.create(*this, QStringLiteral("Min:"), 1320, 240, 900, 255);
  List2.create(*this, 1320, 520, 900, 2400);
  Label3.create(*this, QStringLiteral("Existing:"), 2520, 240, 2000, 255);
  File1.create(*this, 2520, 520, 2000, 2400);
  File1.setToolTipText(kReRecordTip);
  Label4.create(*this, QString(), 240, 3060, 4700, 300);
  Text1.create(*this, 240, 3420, 4700, 300);
  Text1.setLocked(true);
  MMControl1Transport_ = new platform::audio::MediaTransport(&MMControl1, containerWidget());
  MMControl1Transport_->setGeometry(ui::twipsToPixels(240), ui::twipsToPixels(3840), ui::twipsToPixels(1800),
                                    ui::twipsToPixels(420));
  MMControl1Transport_->show();
  Command1.create(*this, QStringLiteral("&Record"), 240, 4440, 1000, 375);
  Command3.create(*this, QStringLiteral("&Audition"), 1320, 4440, 1000, 375);
  Command4.create(*this, QStringLiteral("&Done"), 2400, 4440, 1000, 375);
  Command2.create(*this, QStringLiteral("&Quit"), 3480, 4440, 1000, 375);
  setSize(5200, 5300);

  List1.onClick = [this] { List1_Click(); };
  List2.onClick = [this] { List2_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
}

void AutoTime::Form_Load() {
  ChosenName.clear();
  AuditionOn = false;
  startChoosing();
}

void AutoTime::startChoosing() {
  Text1.setText(kChoose);
  Command4.setEnabled(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Command1, &Command2, &Command3, &File1, &List1, &List2})
    c->setEnabled(true);
  if (List1.ListCount() == 0)
    for (int h = 1; h <= 12; ++h) List1.AddItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
  if (List2.ListCount() == 0)
    for (int m = 0; m <= 59; ++m) List2.AddItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));

  // C:\ZDTIME is made by the first-use set-up; without it the window still chooses and
  // hands over, and the status says why no announcement is listed.
  try {
    fs::ChDir(paths::TimeDir());
    File1.setPath(QStringLiteral("c:\\zdtime"));
    File1.setPattern(QStringLiteral("t*.WAV"));
  } catch (const FileError& e) {
    Text1.setText(QStringLiteral("C:\\ZDTIME cannot be used (%1).").arg(fs::errorText(e.number())));
  }

  // The time last handed over is chosen again; a missing or short file leaves what it lacks empty.
  records::TimeRecordRequest last;
  try {
    records::readTimeRecordRequest(last);
  } catch (const FileError&) {
  }
  ChosenName = last.FileName;
  // Each selection rebuilds the name, also when the list already showed that entry.
  List1.setText(last.Hour);
  if (!last.Hour.isEmpty() && List1.Text() == last.Hour) List1_Click();
  List2.setText(last.Minute);
  if (!last.Minute.isEmpty() && List2.Text() == last.Minute) List2_Click();
}

void AutoTime::Form_Activate() { refreshFiles(); }

void AutoTime::refreshFiles() {
  try {
    File1.Refresh();
  } catch (const FileError&) {
  }
}

void AutoTime::Form_Unload(int& /*Cancel*/) {
  MMControl1.setCommand(QStringLiteral("Stop"));
  MMControl1.setCommand(QStringLiteral("Close"));
}

void AutoTime::showChosenName() {
  Label4.setFontSize(10);
  Label4.setCaption(QStringLiteral("Recording Name = ") + ChosenName);
}

void AutoTime::List1_Click() {
  ChosenName = QStringLiteral("T") + List1.Text() + List2.Text() + QStringLiteral(".WAV");
  showChosenName();
}

void AutoTime::List2_Click() { List1_Click(); }

void AutoTime::Command1_Click() {
  if (!isTakeName(ChosenName)) {
    dialogs().MsgBox(QStringLiteral("You must choose an hour and minute to record.\n"
                                    "For example, selecting Hour 01 and Min. 22 will\n"
                                    "make a time recording for 01:22 AM or PM."),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Invalid Time"));
    return;
  }
  try {
    records::writeTimeRecordRequest({ChosenName, List1.Text(), List2.Text()});
  } catch (const FileError& e) {
    const QString message = QStringLiteral("The chosen time could not be handed to the recorder: %1 cannot be "
                                           "written (%2).")
                                .arg(paths::TimeRecordDta(), fs::errorText(e.number()));
    Text1.setText(message);
    dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, QStringLiteral("AutoTime Record"));
    return;
  }
  RecordTimes& recorder = forms::get<RecordTimes>();
  recorder.load();
  recorder.show();
  unload();
}

void AutoTime::Command2_Click() { unload(); }

void AutoTime::Command3_Click() {
  AuditionOn = true;
  Text1.setText(QStringLiteral("Double Click an Existing File To Audition"));
  Command4.setEnabled(true);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Command1, &Command2, &List1, &List2})
    c->setEnabled(false);
}

void AutoTime::File1_DblClick() {
  if (File1.ListIndex() < 0) return;
  ChosenName = File1.FileName();
  showChosenName();
  File1.setEnabled(false);
  if (!AuditionOn) {
    Command1_Click();
    return;
  }
  MMControl1.setAutoEnable(true);
  MMControl1.setDeviceType(QStringLiteral("WaveAudio"));
  MMControl1.setFileName(paths::TimeDir() + QStringLiteral("\\") + ChosenName);
  MMControl1.setCommand(QStringLiteral("Open"));
  Text1.setText(QStringLiteral("Length = ") + platform::audio::secondsText(MMControl1.Length()) +
                QStringLiteral("  [Press DONE to re-start]"));
  MMControl1.setCommand(QStringLiteral("Play"));
  Command3.setEnabled(false);
  Command4.setEnabled(true);
  AuditionOn = false;
}

void AutoTime::Command4_Click() {
  MMControl1.setCommand(QStringLiteral("Stop"));
  MMControl1.setCommand(QStringLiteral("Close"));
  MMControl1.setAutoEnable(false);
  File1.setToolTipText(kAuditionTip);
  AuditionOn = false;
  startChoosing();
}
