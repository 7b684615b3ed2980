#include "MDIMainMenu/picklist/PickListForm1.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "MDIMainMenu/players/NotesPicture.h"
#include "MDIMainMenu/players/OnAir.h"
#include "MDIMainMenu/players/PlayerLog.h"
#include "MDIMainMenu/players/RunEnd.h"
#include "MDIMainMenu/players/StartRule.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "platform/time/Clock.h"
#include "records/Catalogue.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace paths = records::paths;
using platform::audio::MediaPlayer;
using platform::dialogs;
using records::Val;

namespace {

// A step whose file failure the window passes over: the station keeps running.
template <class F>
void passOver(F step) {
  try {
    step();
  } catch (const fs::FileError&) {
  }
}

void changeDirectory(const QString& dir) {
  passOver([&] { fs::ChDir(dir); });
}

QString readyText() { return QStringLiteral("Ready to Begin Playback.  Press START to begin, or QUIT to Exit"); }

using players::statusGreen;

void saveSwitch(records::PlayerSwitch which, const QString& value) {
  passOver([&] { records::writeSwitch(which, value); });
}

void appendErrorLog(const QString& message) {
  passOver([&] { records::appendErrorLog('P', platform::time::clock().now(), message); });
}

QString emptyEntry() { return QStringLiteral("EMPTY!!!"); }

// Adds the time of a step to its sum.
class StepTimer {
 public:
  explicit StepTimer(qint64& sum) : sum_(sum) { t_.start(); }
  ~StepTimer() { sum_ += t_.nsecsElapsed(); }
  StepTimer(const StepTimer&) = delete;
  StepTimer& operator=(const StepTimer&) = delete;

 private:
  qint64& sum_;
  QElapsedTimer t_;
};
enum Step { RestartStep, ReadStep, AudioStep, LogStep };

}  // namespace

PickListForm1::PickListForm1() : ui::Form(ui::FormKind::Normal) {
  // The window's own setting of its first two channels, kept for the life of the program.
  MMControl1.setShareable(true);
  MMControl2.setShareable(true);
  for (auto* mm : {&MMControl1, &MMControl2, &MMControl3, &MMControl4}) mm->setDeviceType("WaveAudio");
  int n = 1;
  for (auto* mm : {&MMControl1, &MMControl2, &MMControl3, &MMControl4}) {
    QObject::connect(mm, &MediaPlayer::Done, mm, [this, n](int) { MMControl_Done(n); });
    QObject::connect(mm, &MediaPlayer::PlayClick, mm, [this, n] { MMControl_PlayClick(n); });
    ++n;
  }
  // A lost sound card is told once; the run goes on on the engine's silent clock.
  outputWatch_ = std::make_unique<players::OutputWatch>([this](const QString& line) {
    if (isLoaded()) reportError(line.mid(1));
  });
  // Any end, this window's or the program's, holds its air before it asks anything.
  players::nameAir(players::Player::PickList, channels(), busy_);
}

PickListForm1::~PickListForm1() {
  players::forgetAir(players::Player::PickList, busy_);
  players::runOffAir(players::Player::PickList);
}

// ---------------------------------------------------------------------------------------
// Design

void PickListForm1::build() {
  setCaption("Pick-List Playback Mode [V.4X]");
  setSize(12300, 8700);

  // Left: the lineup and the settings made before a run.
  Label7.create(*this, "", 120, 90, 4200, 255);
  Label7.setFontBold(true);
  Label4.create(*this, "Immediate Playback", 120, 360, 4200, 255);
  List1.create(*this, 120, 660, 4200, 3900);
  List3.create(*this, 120, 660, 4200, 3900);
  List3.setVisible(false);
  Label1.create(*this, "Set First Event: (1)", 120, 4650, 2400, 255);
  Label5.create(*this, "Overlap (Seconds):", 120, 5010, 1800, 255);
  List2.create(*this, 1950, 5010, 615, 900);
  Command3.create(*this, "Sa&ve", 2700, 5010, 960, 360);
  Command3.setEnabled(false);
  Command3.setToolTipText("Saves the Overlap Setting");
  Label2.create(*this, "Start Time: (MANUAL)", 120, 6060, 2700, 255);
  Command4.create(*this, "Set Start &Time", 120, 6375, 1800, 375);

  // Middle: what plays.
  EventLbl.create(*this, "", 4500, 90, 3900, 255);
  EventLbl.setFontBold(true);
  Next2Frame.create(*this, "Next Up #2", 4500, 390, 3900, 960);
  for (int i = 0; i <= 2; ++i) Next2Label.add(i).create(Next2Frame, "", 90, 225 + i * 240, 3720, 240);
  Next1Frame.create(*this, "Next Up #1", 4500, 1410, 3900, 960);
  for (int i = 0; i <= 2; ++i) Next1Label.add(i).create(Next1Frame, "", 90, 225 + i * 240, 3720, 240);
  CurrFrame.create(*this, "Currently Playing", 4500, 2430, 3900, 1440);
  for (int i = 0; i <= 4; ++i) CurrLabel.add(i).create(CurrFrame, "", 90, 225 + i * 240, 3720, 240);
  LastFrame.create(*this, "Last Played", 4500, 3930, 3900, 720);
  for (int i = 0; i <= 1; ++i) LastLabel.add(i).create(LastFrame, "", 90, 225 + i * 240, 3720, 240);
  Remaining.create(*this, "Total Remaining:", 4500, 4740, 1890, 1020);
  for (int i = 0; i <= 2; ++i) TotalRemain.add(i).create(Remaining, "", 90, 225 + i * 240, 1710, 240);
  Lineup.create(*this, "Total in Lineup:", 6510, 4740, 1890, 1020);
  for (int i = 0; i <= 2; ++i) TotalLineup.add(i).create(Lineup, "", 90, 225 + i * 240, 1710, 240);
  ChannelFrame.create(*this, "Channel Activity:", 4500, 5850, 3900, 900);
  const char* channels[] = {"Channel # 1", "Channel  # 2", "Channel # 3", "Channel # 4"};
  for (int i = 0; i <= 3; ++i)
    Label6.add(i).create(ChannelFrame, channels[i], 90 + (i % 2) * 1890, 255 + (i / 2) * 285, 1800, 255);

  // Right: the buttons and switches.
  Start.create(*this, "&START", 8580, 390, 1680, 495);
  Start.setFontBold(true);
  Command2.create(*this, "&QUIT", 10380, 390, 1680, 495);
  PauseCommand.create(*this, "&Pause", 8580, 975, 1680, 405);
  ContinueCommand.create(*this, "&Continue", 10380, 975, 1680, 405);
  BeginNextCommand.create(*this, "&Begin Next", 8580, 1470, 1680, 405);
  RequeueCommand.create(*this, "   Re-&Queue           Current", 10380, 1470, 1680, 600);
  GoLive.create(*this, "Go &Live Next", 8580, 1965, 1680, 405);
  GoLive.setVisible(false);
  EndRunCommand.create(*this, "&End Run", 10380, 2160, 1680, 405);
  Check1.create(*this, "Repeat:", 8580, 2700, 3480, 255);
  Check2.create(*this, "Verification Log: ", 8580, 2985, 3480, 255);
  Check3.create(*this, " 'Begin Next' Pause", 8580, 3270, 3480, 255);
  Check4.create(*this, "Spot Date Check:", 8580, 3555, 3480, 255);
  List6.create(*this, 8580, 3930, 3480, 1830);
  List6.setToolTipText("Empty File/Error Log");
  Command1.create(*this, "", 8580, 5850, 900, 330);
  Command1.setToolTipText("Notes");
  Command1.setPicture(players::notesPicture());
  Text4.create(*this, 8580, 6240, 3480, 510, true);
  Text4.setVisible(false);
  VolumeCommand.create(*this, "Volume", 11160, 5850, 900, 330);
  Picture1.create(*this, 9570, 5850, 1500, 330);
  Label3.create(*this, "Pick-List", 9600, 5880, 1440, 255);

  // Bottom: the status, the date line and the logging warning.
  Text1.create(*this, 120, 6900, 11940, 360);
  Text1.setLocked(true);
  Text1.setBackColor(statusGreen());
  Text2.create(*this, 120, 7350, 5880, 315);
  Text2.setLocked(true);
  Text2.setVisible(false);
  Text3.create(*this, 6180, 7350, 5880, 315);
  Text3.setLocked(true);
  Text3.setVisible(false);

  // The start-time panel, over the left column while it is open.
  TimeFrame2.create(*this, "Set Start Time", 120, 4560, 4200, 2250);
  TimeFrame2.setVisible(false);
  TimeLabel1.create(TimeFrame2,
                    "Enter the time for startup HH:MM A/P.          Click the Done Button to Activate.", 90, 225,
                    4020, 480);
  TimeLabel1.setWordWrap(true);
  TimeLabel2.create(TimeFrame2, "Hour", 90, 735, 720, 240);
  TimeLabel4.create(TimeFrame2, "Min.", 900, 735, 720, 240);
  TimeLabel5.create(TimeFrame2, "AM/PM", 1710, 735, 810, 240);
  TimeList1.create(TimeFrame2, 90, 975, 720, 900);
  TimeList2.create(TimeFrame2, 900, 975, 720, 900);
  TimeList3.create(TimeFrame2, 1710, 975, 810, 900);
  TimeLabel6.create(TimeFrame2, "Selected =", 90, 1920, 2430, 240);
  TimeCommand1.create(TimeFrame2, "&Done", 2700, 975, 1320, 375);
  TimeCommand2.create(TimeFrame2, "&Cancel", 2700, 1440, 1320, 375);

  Timer1.create(0, true);
  Timer2.create(0, true);
  Timer3.create(0, true);

  Start.onClick = guarded([this] { Start_Click(); });
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = guarded([this] { Command2_Click(); });
  EndRunCommand.onClick = guarded([this] { EndRunCommand_Click(); });
  PauseCommand.onClick = guarded([this] { PauseCommand_Click(); });
  ContinueCommand.onClick = guarded([this] { ContinueCommand_Click(); });
  BeginNextCommand.onClick = guarded([this] { BeginNextCommand_Click(); });
  RequeueCommand.onClick = guarded([this] { RequeueCommand_Click(); });
  GoLive.onClick = guarded([this] { GoLive_Click(); });
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  for (ui::ListBox* l : {&TimeList1, &TimeList2, &TimeList3}) l->onClick = [this] { TimeList_Click(); };
  TimeCommand1.onClick = [this] { TimeCommand1_Click(); };
  TimeCommand2.onClick = [this] { TimeCommand2_Click(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Timer2.onTimer = [this] { Timer2_Timer(); };
  Timer3.onTimer = [this] { Timer3_Timer(); };
  List1.onClick = [this] { List1_Click(); };
  List2.onClick = [this] { List2_Click(); };
  Check1.onClick = [this] { Check1_Click(); };
  Check2.onClick = [this] { Check2_Click(); };
  Check3.onClick = [this] { Check3_Click(); };
  Check4.onClick = [this] { Check4_Click(); };
  VolumeCommand.onClick = [] {
    platform::launch::Shell(platform::launch::programs::VolumeControl(), {}, platform::launch::vbNormalFocus);
  };
}

void PickListForm1::Form_Load() {
  // The lineup loads at the first activation, and also once the window is on screen when
  // it never gets the focus (a resume at program start, behind the splash): a station left
  // alone must not wait for an operator to click the window.
  QMetaObject::invokeMethod(
      widget(), ui::handler([this] {
        if (isLoaded()) LineupLoad();
      }),
      Qt::QueuedConnection);
}

void PickListForm1::Form_Activate() { LineupLoad(); }

// ---------------------------------------------------------------------------------------
// Lineup loading

bool PickListForm1::MarkerEvent(const QString& id) {
  static const QStringList markers = {">P", ">p", ">L", ">l", ">I", ">i", ">M", ">m", ">T", ">t", "EM"};
  return markers.contains(id.left(2));
}

QString PickListForm1::LineupEventLine(int event) const {
  return QString::number(event) + " " + EventIds.at(event) + " " + EventTitles.at(event).left(8);
}

void PickListForm1::resetRunState() {
  Paused = SwitchValue();
  LiveBreakPending = SwitchValue();
  RequeuePending = SwitchValue();
  OverlapRequested = SwitchValue();
  CurrentChannel = SwitchValue();
  HandBackPending = SwitchValue();
  PauseAfterBeginNext = SwitchValue();
  CountedByBeginNext = SwitchValue();
  liveBreakTaken_ = false;
  stoppedForNothing_ = false;
  currentEventSeconds_ = 0;
  ExpiredSkipCount = 0;
  ElapsedSeconds = 0;
}

bool PickListForm1::unattended() const { return RestartPending == 1 || NextDayLoad == 1; }

void PickListForm1::LineupLoad() {
  if (ActivationGuard == 1) return;
  ActivationGuard = 1;
  EventIndex = 1;
  SecondsThroughCurrent = 0;
  SecondsBeforeCurrent = 0;
  RestartPending = 0;
  FirstEvent = 0;
  LineupSeconds = records::CInt(LineupTotalSeconds);
  const bool rollOver = NextDayLoad == 1;
  if (!rollOver) resetRunState();

  // The restart record. A roll-over has just written its own: it is no run to resume.
  restartTemplate_.clear();
  resumeIntoLiveBreak_ = false;
  if (!rollOver && fs::fileExists(paths::ResetDta())) {
    records::RestartRecord r;  // lines the file lacks read empty
    int lines = 0;
    passOver([&] { lines = records::readRestartRecord(r); });
    // A random run's record names its own stop-set template: this player neither resumes it
    // nor takes that name for its lineup, its boxes or its own record.
    if (!r.isRandomRun()) {
      TemplateName = r.RestartTemplate;
      restartTemplate_ = r.RestartTemplate;
    }
    // A record cut short names no event to resume at. With Auto-Restart disabled a crash
    // resumes nothing: the lineup the operator hands over plays.
    if (r.isPickListRun() && lines >= 4 && records::autoRestartEnabled()) {
      FirstEvent = records::CInt(Val(r.RestartEvent));
      RestartPending = 1;
      resumeIntoLiveBreak_ = r.isLiveBreakHeld();
    }
    if (!r.isRandomRun() && TemplateName == "X") LineupMode = "1";
  }

  if (!rollOver) {
    // Set-up of the screen and the channels.
    for (auto* mm : {&MMControl1, &MMControl2}) mm->setAutoEnable(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &PauseCommand, &ContinueCommand, &BeginNextCommand, &EndRunCommand, &RequeueCommand, &TotalRemain[0],
             &TotalRemain[1], &Remaining, &TotalLineup[0], &TotalLineup[1], &Lineup})
      c->setVisible(false);
    Timer2.setEnabled(true);
    MMControl1.setCommand("close");
    MMControl2.setCommand("close");
    EventLbl.setVisible(false);

    // The switches; a box checked here writes its value back through its click.
    if (!fs::fileExists(paths::SpotDrStDta())) {
      Check4.setCaption("Spot Date Check: ?");
    } else {
      const bool on = records::readSwitch(records::PlayerSwitch::SpotDateCheck).value_or(QString()) == "1";
      Check4.setValue(on ? 1 : 0);
      Check4.setCaption(on ? "Spot Date Check: ON" : "Spot Date Check: OFF");
    }
    changeDirectory(paths::ZedraDir());
    {
      // A missing file leaves the value as it was; never set reads as on.
      if (auto v = records::readSwitch(records::PlayerSwitch::PickListLog)) VerificationLogSwitch = *v;
      if (VerificationLogSwitch == 0) {
        VerificationLogState = "ON";
        Check2.setCaption("Verification Log: ON");
        Check2.setValue(1);
      } else if (VerificationLogSwitch == 1) {
        VerificationLogState = "OFF";
        Check2.setCaption("Verification Log: OFF");
        Check2.setValue(0);
      }
    }
    {
      if (auto v = records::readSwitch(records::PlayerSwitch::BeginNextPause)) BeginNextPause = *v;
      if (BeginNextPause == 1) Check3.setValue(1);
      else if (BeginNextPause == 0) Check3.setValue(0);
      Check3.Refresh();
    }
  }

  int count = 0;
  if (readLineup(count) == LoadOutcome::Closed) return;

  EventCount = std::min(count, MaxEvents);
  changeDirectory(paths::DataDir());
  {
    fs::FolderReader data(paths::DataDir());
    for (int j = 1; j <= EventCount; ++j) {
      catalogueFields(j, data);
      addLength(EventLengths[j]);
    }
  }
  LineupTotalSeconds = LineupSeconds;

  for (int j = 1; j <= EventCount; ++j) List1.AddItem(LineupEventLine(j));

  changeDirectory(paths::ZedraDir());
  for (int i = 0; i <= 9; ++i) List2.AddItem(QString::number(i));
  OverlapValue = records::readSwitch(records::PlayerSwitch::OverlapSeconds).value_or(QString());
  if (OverlapValue.isEmpty()) OverlapValue = "0";
  List2.setText(OverlapValue);

  {
    if (auto v = records::readSwitch(records::PlayerSwitch::PickListRepeat)) RepeatSwitch = *v;
    if (RepeatSwitch == 0) {
      Check1.setCaption("Repeat: OFF");
      Check1.setValue(0);
    } else if (RepeatSwitch == 1) {
      Check1.setCaption("Repeat: ON");
      Check1.setValue(1);
    }
  }

  if (EventCount == 1) {
    OverlapValue = "0";
    List2.setText("0");
    List2.Refresh();
    List2.setEnabled(false);
    Command3.setVisible(false);
    Label5.setCaption("[Can't Overlap]");
  }

  List6.AddItem("-- error log --");
  Text1.setText(readyText());

  if (NextDayLoad == 1) Start_Click();

  if (RestartPending == 1) {
    RestartPending = 0;
    const QString line = records::autoRestartText(platform::time::clock().now());
    List6.AddItem(line);
    appendErrorLog(u' ' + line);
    // Held in a live break at the crash: the presenter is live, so the run comes back into
    // the break, the event after it waiting for Continue as before.
    if (resumeIntoLiveBreak_) LiveBreakPending = 1;
    Start_Click();
  }
}

PickListForm1::LineupSource PickListForm1::lineupSourceOfResume() {
  if (RestartPending != 1 || NextDayLoad == 1) return LineupSource::HandOver;
  // While a run plays, the menus, the editor and the chooser rewrite the hand-over files for
  // the player's next opening, and the editor and the erase window the template itself: a
  // resume plays what was on air, not what they hold now.
  const auto run = records::readPickListRun();
  if (!restartTemplate_.isEmpty() && restartTemplate_ != "X") {
    LineupMode = "0";
    if (run && run->mode == records::PickTemplateMode && run->templateName == restartTemplate_ && run->lineupKept) {
      lineupOnAir_ = run->ids;
      return LineupSource::OnAirKept;
    }
    // No lineup kept of this run (a file from before the player kept a template's): the
    // template as it is now.
    if (run && run->mode == records::PickTemplateMode && run->templateName == restartTemplate_)
      return LineupSource::OnAirTemplate;
    // The copy is damaged, or is another run's: the template as it is now may have been
    // edited since START (an item played twice, or one passed over), or erased. Said either way.
    const QString lost = QStringLiteral("the lineup on air was not found in PIKRUN.DTA");
    if (!fs::fileExists(records::templatePath(restartTemplate_))) {
      reportError("Auto-Restart Failed: " + lost + ", and " + restartTemplate_ + " is gone; nothing resumed");
      return LineupSource::Nothing;
    }
    reportError("Auto-Restart: " + lost + "; " + restartTemplate_ + " resumed at Event #: " +
                QString::number(std::max(FirstEvent, 1)) + " as the template is now, which may differ from what was on air");
    return LineupSource::OnAirTemplate;
  }
  if (restartTemplate_ == "X" && run && run->templateName == "X" &&
      (run->mode == records::ImmediateMode || run->mode == records::OnAirAssistMode)) {
    LineupMode = QString::number(run->mode);
    lineupOnAir_ = run->ids;
    return LineupSource::OnAirKept;
  }
  // A list run without its copy: only a list handed over can stand in for it.
  return LineupSource::HandOver;
}

PickListForm1::LoadOutcome PickListForm1::readLineup(int& count) {
  count = 0;
  // The hand-over file being read, named by a box when it fails: the template name held then
  // (a list's "X", an earlier lineup's) names a file that may well exist.
  QString reading;
  try {
    const LineupSource source = lineupSourceOfResume();
    if (source == LineupSource::Nothing) {
      EndRunAction();
      return LoadOutcome::Closed;
    }
    if (source == LineupSource::OnAirKept) {
      changeDirectory(paths::ZedraDir());
      const bool list = LineupMode != "0";
      TemplateName = list ? QStringLiteral("X") : restartTemplate_;
      if (!list) {
        LineupSeconds = 0;
        LineupTotalSeconds = 0;
        Label7.setCaption(TemplateName);
      }
      keepListIds(lineupOnAir_, count);
      return LoadOutcome::Loaded;
    }
    if (NextDayLoad != 1 && source == LineupSource::HandOver) {
      changeDirectory(paths::ZedraDir());
      Text1.setText("Loading data for PICKLIST.DTA...");
      reading = QStringLiteral("PIKMODE.DTA");
      LineupMode = records::readPickModeValue().toString();
      if (LineupMode == "1" || LineupMode == "4") {
        // An immediate list carries no template: it never inherits a day template's name,
        // its resume or its roll-over.
        TemplateName = "X";
        if (RestartPending == 1 && restartTemplate_ != "X") RestartPending = 0;
        reading = QStringLiteral("PICKLIST.DTA");
        readPickList(count);
        return LoadOutcome::Loaded;
      }
      if (RestartPending == 1 && restartTemplate_ == "X") {
        // A list was on air and its copy is gone or damaged, and no list is handed over: a
        // template played in its place would be another show. Nothing resumes.
        reportError("Auto-Restart Failed: the list on air was not found in PIKRUN.DTA; nothing resumed");
        EndRunAction();
        return LoadOutcome::Closed;
      }
      if (LineupMode != "0") return LoadOutcome::Loaded;
    }
    if (NextDayLoad == 1) {
      List3.Clear();
      Text1.setText("Loading data for Next Day");
    }
    changeDirectory(paths::ZedraDir());
    if (source == LineupSource::OnAirTemplate) {
      TemplateName = restartTemplate_;
    } else {
      reading = QStringLiteral("STOREPIK.DTA");
      records::readStorePik(TemplateName);
    }
    reading.clear();
    LineupSeconds = 0;
    LineupTotalSeconds = 0;
    Label7.setCaption(TemplateName);
    // A record of another template than the one handed over resumes the new one from its start.
    if (RestartPending == 1 && restartTemplate_ != TemplateName) FirstEvent = 1;
    changeDirectory(paths::TemplateDir());
    readTemplate(count);
  } catch (const fs::FileError& e) {
    if (!lineupFailed(e.number(), reading.isEmpty() ? TemplateName : reading)) return LoadOutcome::Closed;
  }
  return LoadOutcome::Loaded;
}

void PickListForm1::keepListIds(const QStringList& ids, int& count) {
  count = std::min<int>(ids.size(), MaxEvents);
  for (int k = 1; k <= count; ++k) EventIds[k] = ids.at(k - 1).isEmpty() ? emptyEntry() : ids.at(k - 1);
}

void PickListForm1::readPickList(int& count) {
  QStringList ids;
  try {
    records::readPickList(MaxEvents, ids);
  } catch (const fs::FileError&) {
    keepListIds(ids, count);
    throw;
  }
  keepListIds(ids, count);
}

void PickListForm1::readTemplate(int& count) {
  // One record more than the tables hold: a longer template loads its first 2000 entries.
  QList<records::TemplateRecord> entries;
  auto keep = [&] {
    count = std::min<int>(entries.size(), MaxEvents);
    for (int k = 1; k <= count; ++k) {
      const records::TemplateRecord& e = entries.at(k - 1);
      EventIds[k] = e.EntryId.isEmpty() ? emptyEntry() : e.EntryId;
      EventAccountArtist[k] = e.EntryId.isEmpty() ? emptyEntry() : e.EntryText;
    }
  };
  try {
    records::readTemplateToEnd(TemplateName, MaxEvents + 1, entries);
  } catch (const fs::FileError&) {
    keep();
    throw;
  }
  keep();
}

bool PickListForm1::lineupFailed(int number, const QString& name) {
  // A name the file layer refuses names no file that could exist.
  if (number == fs::BadFileName) number = fs::FileNotFound;
  if (number == fs::InputPastEnd) {
    loadBox("This template may contain data abnormalities! Loading will continue, but note\n"
            "that you may experience difficulty during playback. Make sure there are NO empty events in " +
                name + ".",
            platform::vbOKOnly + platform::vbInformation, "Possible Data Corruption in: " + name + " [Error 62]");
    return true;
  }
  if (number == fs::FileNotFound && NextDayLoad != 1) {
    // The player closes; the program (and a random player on air) goes on.
    loadBox("This template wasn't found.  The player will close.  Check to see if template exists.\n"
            "This program should not be run alone from the command line or Windows(tm) Explorer.",
            platform::vbOKOnly + platform::vbCritical, "File Doesn't Exist: " + name + " [Error 53]");
    closeKeepingFiles();
    return false;
  }
  loadBox("Note the error and check documentation.  You may need to recreate the template\nError = " +
              QString::number(number),
          platform::vbOKOnly + platform::vbExclamation, "There is a Problem with Template: " + name);
  return true;
}

void PickListForm1::loadBox(const QString& text, int style, const QString& title) {
  if (!unattended()) {
    dialogs().MsgBox(text, style, title);
    return;
  }
  QString line = title + " " + text;
  line.replace('\n', ' ');
  reportError(line);
}

void PickListForm1::reportError(const QString& line) { players::reportError(List6, 'P', line); }

void PickListForm1::catalogueFields(int j, fs::FolderReader& data) {
  if (MarkerEvent(EventIds[j])) {
    EventLengths[j] = "0";
    EventDrives[j].clear();
    EventAccountArtist[j].clear();
    EventTitles[j].clear();
    return;
  }
  records::CatalogueRecord r;
  passOver([&] { records::readCatalogueRecord(data, EventIds[j], 5, r); });
  EventLengths[j] = r.field(1).isEmpty() ? QStringLiteral("0") : r.field(1);
  EventDrives[j] = r.field(3);
  EventAccountArtist[j] = r.field(4).isEmpty() ? QStringLiteral("[Empty?]") : r.field(4);
  EventTitles[j] = r.field(5);
}

void PickListForm1::addLength(const QString& lengthText) {
  // A whole count of seconds, wide enough for a lineup of days (a 16-bit count stopped at
  // nine hours and showed a day-long template's total wrong).
  LineupSeconds = records::CInt(LineupSeconds + Val(lengthText));
}

// ---------------------------------------------------------------------------------------
// Switches, notes, first event, overlap list

void PickListForm1::Check1_Click() {
  const bool on = Check1.Value() == 1;
  RepeatSwitch = on ? 1 : 0;
  Check1.setCaption(on ? "Repeat: ON" : "Repeat: OFF");
  saveSwitch(records::PlayerSwitch::PickListRepeat, on ? "1" : "0");
}

void PickListForm1::Check2_Click() {
  const bool on = Check2.Value() == 1;
  VerificationLogState = on ? "ON" : "OFF";
  VerificationLogSwitch = on ? 0 : 1;
  Check2.setCaption(on ? "Verification Log: ON" : "Verification Log: OFF");
  saveSwitch(records::PlayerSwitch::PickListLog, on ? "0" : "1");
}

void PickListForm1::Check3_Click() {
  const bool on = Check3.Value() == 1;
  BeginNextPause = on ? 1 : 0;
  saveSwitch(records::PlayerSwitch::BeginNextPause, on ? "1" : "0");
}

void PickListForm1::Check4_Click() {
  const bool on = Check4.Value() == 1;
  saveSwitch(records::PlayerSwitch::SpotDateCheck, on ? "1" : "0");
  Check4.setCaption(on ? "Spot Date Check: ON" : "Spot Date Check: OFF");
}

void PickListForm1::Command1_Click() {
  if (NotesShown == 0) {
    Text4.setVisible(true);
    Text4.SetFocus();
    NotesShown = 1;
    Command1.setCaption("Hide");
    Command1.setPicture(QPixmap());  // the caption takes the button's room
  } else if (NotesShown == 1) {
    Text4.setVisible(false);
    Command1.setCaption("");
    Command1.setPicture(players::notesPicture());
    NotesShown = 0;
  }
}

void PickListForm1::List1_Click() {
  FirstEvent = records::CInt(Val(List1.Text().left(4)));
  Label1.setCaption("Set First Event: (" + QString::number(FirstEvent) + ")");
}

void PickListForm1::List2_Click() {
  Command3.setVisible(true);
  Command3.setEnabled(true);
}

// ---------------------------------------------------------------------------------------
// Starting a run

namespace {

// The totals of the run screen: "HHh MMm  SSs" as the lineup's hours, minutes and seconds texts.
QString lineupTotalText(int seconds) {
  const double m = seconds / 60.0;
  const double h = m / 60.0;
  const QString hours = records::Format(h, "00.0000");
  const QString hoursText = hours.left(2);
  const QString minutesText = records::CStr(records::Val(hours.right(4)) * 0.006).left(2);
  const QString fraction = records::Format(m, "0.00").trimmed().right(2);
  const QString cut = records::CStr(records::Val(fraction) * 60 / 100).left(3);
  const QString secondsText = records::Str(records::Val(records::Format(records::Val(cut), "0.")));
  return hoursText + "h " + minutesText + "m " + secondsText + "s";
}

}  // namespace

void PickListForm1::Start_Click() {
  // A start time set before, overtaken by this start, must not press START again mid-run.
  panel().disarm();
  // A second start by "Begin Next" of an earlier run is not repeated here: the run begins once.
  for (auto* mm : {&MMControl1, &MMControl2}) {
    mm->setNotify(true);
    mm->setWait(false);
  }
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Start, &Command2, &List1, &Label1, &Label2, &Command4})
    c->setVisible(false);
  List2.setEnabled(false);
  Command3.setEnabled(false);
  Command3.setVisible(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &PauseCommand, &ContinueCommand, &BeginNextCommand, &EndRunCommand, &RequeueCommand, &Remaining,
           &TotalRemain[0], &TotalRemain[1], &Lineup, &TotalLineup[0], &TotalLineup[1], &EventLbl, &GoLive})
    c->setVisible(true);

  TotalLineup[0].setCaption(QString::number(LineupSeconds) + " Seconds");
  TotalLineup[1].setCaption(lineupTotalText(LineupSeconds));
  TotalLineup[2].setCaption("");

  Text2.setVisible(true);
  List3.setVisible(true);
  List3.Clear();
  for (int j = 1; j <= EventCount; ++j) List3.AddItem(LineupEventLine(j));

  // A first event that names no event begins at the first.
  if (FirstEvent <= 0) FirstEvent = 1;
  EventIndex = FirstEvent;
  // The lineup time before the first event (a resume's, or one chosen in the list) is not
  // left to play.
  SecondsBeforeCurrent = 0;
  for (int j = 1; j < FirstEvent && j <= EventCount; ++j) SecondsBeforeCurrent += Val(EventLengths[j]);
  SecondsThroughCurrent = SecondsBeforeCurrent;
  // What is left is shown from the start, not from the first tick: a day roll-over's START
  // would show the last day's figure until then (and on, when the new item is paused at once).
  SecondsRemaining = LineupSeconds - SecondsThroughCurrent;
  showTotals(records::Format(SecondsRemaining, "0.0"));
  currentEventSeconds_ = 0;
  PassedWithoutStart = 0;

  // The lineup on air, kept for a resume: while it plays the menus may rewrite the hand-over
  // files for the next opening, and the editor's Save and the erase window the template itself.
  // Written before the first record names this run.
  const int mode = records::pickModeOf(records::Value(LineupMode.text()));
  if (mode == records::PickTemplateMode || mode == records::ImmediateMode || mode == records::OnAirAssistMode) {
    records::PickListRun run{mode, TemplateName, {}, true};
    for (int j = 1; j <= EventCount; ++j) run.ids << EventIds[j];
    try {
      records::writePickListRun(run);
    } catch (const fs::FileError& e) {
      // The copy of an earlier run (maybe of this same template) must not stand for this one:
      // without it a resume reads the lineup's files as they are then.
      passOver([] { fs::Kill(paths::PikRunDta()); });
      reportError("PIKRUN.DTA Not Written: Error " + QString::number(e.number()));
    }
  }
  recordEvent_ = 0;
  recordLive_ = false;
  recordChannel_ = 0;
  players::runOnAir(players::Player::PickList, [this] {
    if (recordEvent_ >= 1)
      players::writeRestartRecordOrThrow(
          List6, 'P', [this] { return records::writePickListRestartRecord(TemplateName, recordEvent_, recordLive_); });
  });
  // The monitor runs from the start: a run opening with a time announcement or an event that
  // starts nothing still moves on.
  Timer2.setInterval(players::PickListRules.monitorMs);
  PlayNext();
}

// ---------------------------------------------------------------------------------------
// PlayNext: one event

QString PickListForm1::idAt(int event) const {
  return event >= 1 && event <= MaxEvents ? EventIds[event] : QString();
}

namespace {

bool startsWithEither(const QString& id, const char* a, const char* b) {
  return id.startsWith(QLatin1String(a)) || id.startsWith(QLatin1String(b));
}
bool isSpotId(const QString& id) { return startsWithEither(id, "S", "s"); }

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

QString lengthLine(const QString& length, bool newIsUnknown) {
  if (length.isEmpty() || (newIsUnknown && length == records::NewLengthText())) return "Len:  N/A";
  return " Len: " + length + "(" + records::Format(records::Val(length) / 60, "0.00") + ")";
}

// The next day template after one that ended: the weekday after it; any other day template
// plays again.
QString nextDayTemplate(const QString& name) {
  static const QStringList days = {"MON.TPT", "TUE.TPT", "WED.TPT", "THU.TPT", "FRI.TPT", "SAT.TPT", "SUN.TPT"};
  const int i = days.indexOf(name);
  return i < 0 ? name : days[(i + 1) % days.size()];
}

}  // namespace

void PickListForm1::showEventLabels(ui::Label& id, ui::Label& title, int event) {
  id.setCaption(" " + EventIds[event] + "  " + EventAccountArtist[event]);
  title.setCaption(EventTitles[event].isEmpty() ? QString() : " " + EventTitles[event]);
}

void PickListForm1::showLastPlayed(int n) {
  if (n <= 1 || n - 1 > MaxEvents) return;
  LastLabel[0].setCaption(" " + EventIds[n - 1] + "  " + EventAccountArtist[n - 1]);
  LastLabel[1].setCaption(" " + EventTitles[n - 1] + "   Len: " + EventLengths[n - 1]);
}

void PickListForm1::showRunScreen(int n) {
  EventLbl.setCaption("Event #: " + QString::number(n) + " out of " + QString::number(EventCount));
  Text1.setText(blanks(50) + "Digital Audio Playback in Progress");
  showNextUp(n);
  CurrLabel[0].setCaption(" " + EventIds[n] + "  " + EventAccountArtist[n]);
  CurrLabel[1].setCaption(" " + EventTitles[n]);
  CurrLabel[2].setCaption(" Length:   " + EventLengths[n]);
  CurrLabel[3].setCaption(" Elapsed: ");
  showLastPlayed(n);
}

void PickListForm1::showNextUp(int n) {
  if (n + 2 <= EventCount) {
    showEventLabels(Next2Label[0], Next2Label[1], n + 2);
    Next2Label[2].setCaption(lengthLine(EventLengths[n + 2], false));
  } else {
    for (int i = 0; i <= 2; ++i) Next2Label[i].setCaption(" ");
  }
  if (n + 1 <= EventCount) {
    showEventLabels(Next1Label[0], Next1Label[1], n + 1);
    Next1Label[2].setCaption(lengthLine(EventLengths[n + 1], true));
  } else {
    for (int i = 0; i <= 2; ++i) Next1Label[i].setCaption(" ");
  }
}

void PickListForm1::showRemaining(const QString& lengthText) {
  SecondsThroughCurrent = SecondsBeforeCurrent + Val(lengthText);
  SecondsRemaining = LineupSeconds - SecondsThroughCurrent;
  showTotals(records::Format(SecondsRemaining, "0.0"));
}

void PickListForm1::showTotals(const QString& seconds) {
  const QString minutes = records::Format(Val(seconds) / 60, "0.0");
  const QString hours = records::Format(Val(minutes) / 60, "0.00");
  TotalRemain[0].setCaption(seconds + " Seconds");
  TotalRemain[1].setCaption(minutes + " Minutes");
  TotalRemain[2].setCaption(hours + " Hours");
}

void PickListForm1::lowerLineupSeconds(double seconds) {
  LineupSeconds -= records::CInt(seconds);
}

PickListForm1::SpotCheck PickListForm1::checkSpot(int n) {
  const QString id = EventIds[n];
  QString path;
  // The record as stored (C:\ZDDATA\<id>.DAT): names match ignoring case, and the exact name
  // is found without reading the folder.
  try {
    path = records::catalogueRecordPath(id);
  } catch (const fs::FileError&) {
    return SpotCheck::Skip;
  }
  if (!fs::fileExists(path)) return SpotCheck::Skip;
  records::CatalogueRecord r;
  passOver([&] { records::readCatalogueRecord(id, records::SpotField::KillDate, r); });
  const auto dateCheck = records::readSpotDateSwitch();
  if (dateCheck == records::SpotDateSwitch::Missing) {
    Check4.setCaption("Spot Date Check: ?");
    return SpotCheck::Plays;
  }
  if (dateCheck != records::SpotDateSwitch::On) return SpotCheck::Plays;
  const QString report = records::spotDateRefusal(id, r.field(records::SpotField::StartDate),
                                                  r.field(records::SpotField::KillDate),
                                                  platform::time::clock().now().date());
  if (report.isEmpty()) return SpotCheck::Plays;
  reportError(report);
  // Counted as played: the lineup's time goes on past it.
  ElapsedSeconds = Val(EventLengths[n]);
  currentEventSeconds_ = ElapsedSeconds;
  if (++ExpiredSkipCount <= 150) return SpotCheck::Skip;
  ExpiredSkipCount = 0;
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText("Endless Loop Aborted: This EXPIRED spot will not play. Press END RUN now!");
  return SpotCheck::Escape;
}

bool PickListForm1::passedWithoutStart(int n) {
  // Skips, markers and events with no drive: a lineup in which nothing can start must not
  // loop for ever across repeats and roll-overs.
  if (++PassedWithoutStart <= EventCount) return false;
  stopNothingPlayable(n);
  return true;
}

void PickListForm1::startedSomething() {
  PassedWithoutStart = 0;
  RollOversWithoutStart = 0;
  if (stoppedForNothing_) {
    stoppedForNothing_ = false;
    for (ui::CommandButton* b : {&PauseCommand, &RequeueCommand, &GoLive}) b->setEnabled(true);
  }
}

void PickListForm1::stopNothingPlayable(int n) {
  // The restart record stays: a restart tries again.
  EventIndex = n;
  MMControl1.setCommand("Close");
  MMControl2.setCommand("Close");
  MMControl3.setCommand("Close");
  Timer1.setInterval(0);
  Timer2.setInterval(0);
  Timer3.setInterval(0);
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText("Nothing Playable in Lineup: Playback Stopped. Press END RUN now!");
  // Nothing plays to pause, re-queue or go live after, and their status lines would hide that
  // the station is silent. Begin Next tries again; what it starts gives them back.
  for (ui::CommandButton* b : {&PauseCommand, &RequeueCommand, &GoLive}) b->setEnabled(false);
  stoppedForNothing_ = true;
  reportError("Nothing Playable: Run Stopped at Event #: " + QString::number(n));
  PassedWithoutStart = 0;
  RollOversWithoutStart = 0;
}

players::StartQuestion PickListForm1::startQuestion(const QString& id, players::StartPath path, double tailSeconds,
                                                   std::optional<double> secondsLeftOn2) {
  players::StartQuestion q;
  q.item = players::itemKindOfId(id);
  q.path = path;
  q.tailSeconds = tailSeconds;
  // The run has moved past channel 1's item once an overlap put the current item on channel 2,
  // and past channel 2's once the hand-back put it on channel 1.
  q.channels[0] = players::soundingOn(MMControl1, CurrentChannel == 2 || CurrentChannel == 99, std::nullopt);
  q.channels[1] = players::soundingOn(MMControl2, CurrentChannel != 2, secondsLeftOn2);
  return q;
}

bool PickListForm1::mustWait(int n) {
  // A live break due is taken instead: nothing starts.
  if (LiveBreakPending == 1) return false;
  // An overlap asked for had its time judged by the overlap tick that asked.
  const bool overlap = OverlapRequested == 1;
  return players::mayStartNow(startQuestion(idAt(n), overlap ? players::StartPath::Overlap : players::StartPath::Follow,
                                            overlap ? std::numeric_limits<double>::infinity() : 0)) ==
         players::StartAnswer::Wait;
}

void PickListForm1::PlayNext() {
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth{PlayNextDepth};
  MaxPlayNextDepth = std::max(MaxPlayNextDepth, PlayNextDepth);

  bool unchecked = false;  // the event after the 151st expired spot: no labels, record or check
  bool recordDeferred = false;  // an item of an earlier event plays out: named until this one starts
  waitingEvent_ = 0;
  for (;;) {
    if (EventIndex < 1) EventIndex = 1;
    int n = EventIndex;
    // An item that may not start now (a spot or a time announcement while another item sounds,
    // anything over the item on air with no overlap asked for) waits, nothing written, and the
    // monitor comes back to it when what sounds has ended.
    if (!unchecked && n <= EventCount && mustWait(n)) {
      leaveWaiting(n, n - 1);
      return;
    }
    if (!unchecked) {
      // The event the run moves past counts its lineup time once (not again for each event
      // passed over after it); Begin Next has counted it already.
      if (n > 1) SecondsBeforeCurrent += currentEventSeconds_;
      currentEventSeconds_ = 0;
      ElapsedSeconds = 0;
      if (n > EventCount) {
        const LineupEnd end = endOfLineup();
        if (end != LineupEnd::Repeat) return;  // rolled over, ended, or waiting for the item before
        n = EventIndex;
        if (mustWait(n)) {
          // The new pass begins once what sounds has ended.
          leaveWaiting(n, EventCount);
          return;
        }
      }
      if (LiveBreakPending == 1) {
        takeLiveBreak(n);
        return;
      }
      const QString id = EventIds[n];
      showRunScreen(n);
      // Before anything can be skipped: a crash from here on resumes at this event. An item of
      // the event the record names that still plays out (an overlap start from channel 1, a
      // hand-back from channel 2) is on air until this event's own item plays or holds the run:
      // the record names that one until then. An item that has ended is no longer on air,
      // whatever else still plays: a hand-back item shorter than the rest of the item on
      // channel 2 would be played and logged again by a resume.
      recordDeferred = recordItemPlays();
      if (!recordDeferred) writeRestartRecord(n, false);
      if (isSpotId(id)) {
        SpotCheck check;
        {
          StepTimer timed(StepNanos[ReadStep]);
          check = checkSpot(n);
        }
        if (check == SpotCheck::Skip) {
          if (passedWithoutStart(n)) return;
          EventIndex = n + 1;
          continue;
        }
        if (check == SpotCheck::Escape) {
          EventIndex = n + 1;
          n = EventIndex;
          unchecked = true;
          if (n <= EventCount && mustWait(n)) {
            leaveWaiting(n, n - 1);
            return;
          }
        }
      }
    }
    if (unchecked && n > EventCount) {
      // The escape ran past the last event: the end of the lineup takes over.
      unchecked = false;
      continue;
    }
    unchecked = false;
    ExpiredSkipCount = 0;
    const QString id = EventIds[n];

    if (startsWithEither(id, ">P", ">p")) {
      Text1.setText(blanks(22) + "Audio Paused... Press <Begin Next> to Resume.");
      Text1.Refresh();
      Paused = 1;
      if (recordDeferred) writeRestartRecord(n, false);
      // Held as a pause is: nothing plays to pause, re-queue or go live after (a live break
      // asked for here would replace the status line and hold the station silent).
      startedSomething();
      PauseCommand.setEnabled(false);
      RequeueCommand.setEnabled(false);
      GoLive.setEnabled(false);
      finishEvent();
      startPauseClock();
      return;
    }

    if (startsWithEither(id, ">T", ">t")) {
      const QString file = paths::timeAnnouncementPath(platform::time::clock().now().time());
      MMControl1.setFileName(file);
      MMControl1.setCommand("Open");
      if (MMControl1.Length() == 0) {
        reportError(file + " = Empty!!!");
        MMControl1.setCommand("Close");
        if (passedWithoutStart(n)) return;
        EventIndex = n + 1;
        continue;
      }
      CurrentChannel = 1;
      CurrLabel[2].setCaption(" Length:   " + records::CStr(MMControl1.Length() / 1000.0));
      CurrLabel[4].setCaption("(" + file + ")");
      CurrLabel[3].setCaption(" ");
      ItemStartTime = platform::time::clock().secondsSinceMidnight();
      MMControl1.setCommand("Play");
      if (recordDeferred) writeRestartRecord(n, false);
      recordStarted(n, 1);
      startedSomething();
      return;
    }

    QTime started;
    bool playing = false;
    if (!id.startsWith('>')) {
      // Channel 1 when it is free, else channel 2 for the overlap asked for.
      const bool overlap = MMControl1.Mode() == MediaPlayer::ModePlaying;
      if (EventDrives[n].isEmpty()) {
        // No record at load, or an empty entry: the monitor finds the channels closed and moves
        // on. The event takes no time: the clock of an item long gone must not count for it.
        // Reached while an item still plays (an overlap from channel 1, a hand-back from
        // channel 2), that item is on air and keeps its clock.
        if (!overlap && MMControl2.Mode() != MediaPlayer::ModePlaying)
          ItemStartTime = platform::time::clock().secondsSinceMidnight();
        // The monitor moves on from here, also when a stop for nothing playable had halted it
        // and Begin Next tries again.
        Timer2.setInterval(players::PickListRules.monitorMs);
        passedWithoutStart(n);
        return;
      }
      MediaPlayer& channel = overlap ? MMControl2 : MMControl1;
      QString file;
      {
        StepTimer timed(StepNanos[AudioStep]);
        file = audioFileOf(n);
        channel.setFileName(file);
        channel.setCommand("Open");
      }
      if (channel.Length() == 0) {
        reportError(file + " = Empty!!!");
        showRemaining(EventLengths[n]);
        lowerLineupSeconds(Val(EventLengths[n]));
        channel.setCommand("Close");
        if (overlap) {
          // The next event starts as an overlap or when channel 1's item ends.
          OverlapRequested = 0;
          return;
        }
        if (passedWithoutStart(n)) return;
        EventIndex = n + 1;
        continue;
      }
      channel.setCommand("Play");
      started = platform::time::clock().now().time();
      playing = true;
      currentEventSeconds_ = Val(EventLengths[n]);
      if (overlap) OverlapRequested = 0;
      if (recordDeferred) writeRestartRecord(n, false);
      recordStarted(n, overlap ? 2 : 1);
      CurrentChannel = overlap ? 2 : 1;
      CurrLabel[2].setCaption(" Length:   " + records::CStr(channel.Length() / 1000.0));
      CurrLabel[4].setCaption("(" + channel.FileName() + ")");
      // No overlap correction for a spot after a song: a spot is never started early, so the
      // lineup is not shortened there (the remaining time would end below zero).
      CountedByBeginNext = 0;
      startedSomething();
    }

    if (playing && VerificationLogState == "ON" && records::isPlayLogged(id)) {
      StepTimer timed(StepNanos[LogStep]);
      logPlay(n, started);
    }
    if (!playing && passedWithoutStart(n)) return;
    finishEvent();
    return;
  }
}

QString PickListForm1::audioFileOf(int n) {
  return records::playerAudioFile(EventDrives[n], EventIds[n], records::AudioLookup::LastFound);
}

void PickListForm1::logPlay(int n, const QTime& started) {
  // Playback goes on; the next logged item tries again.
  players::logStartedItem(List6, Text3, 'P', started, EventIds[n], EventAccountArtist[n], "[Empty?]");
}

void PickListForm1::finishEvent() {
  const QDateTime now = platform::time::clock().now();
  Text2.setText("Today is: " + records::weekdayAbbrev(now.date()) + ". " + records::dateMmDdYy(now.date()));
  Text2.Refresh();
  ItemStartTime = platform::time::clock().secondsSinceMidnight();
  Timer2.setInterval(players::PickListRules.monitorMs);
  if (List2.Text() != "0") Timer3.setInterval(1000);
  if (List2.Text().isEmpty()) List2.setText("0");
  if (List2.Text() == "0") Timer3.setInterval(0);
}

void PickListForm1::writeRestartRecord(int n, bool liveBreakHeld) {
  recordEvent_ = n;
  recordLive_ = liveBreakHeld;
  recordChannel_ = 0;
  StepTimer timed(StepNanos[RestartStep]);
  players::writeRestartRecord(List6, 'P', [&] { return records::writePickListRestartRecord(TemplateName, n, liveBreakHeld); });
}

void PickListForm1::leaveWaiting(int n, int eventIndex) {
  EventIndex = eventIndex;
  waitingEvent_ = n;
  // The day roll-over's START left the load's "Press START" line under a hidden START: the
  // new day's lineup starts by itself once the last day's item has played out.
  if (NextDayLoad == 1)
    Text1.setText(blanks(22) + "Next Day: " + TemplateName + " Starts When the Item on Air Ends");
  // The live break Continue has ended is over also while n waits for the tail of an item the
  // run has moved past: a crash meanwhile resumes at n, never into the break. (A record naming
  // an item that has ended moves past it at the tick, recordPastEndedItem.)
  if (recordLive_) writeRestartRecord(n, false);
}

void PickListForm1::recordStarted(int n, int channel) {
  if (recordEvent_ == n) recordChannel_ = channel;
}

bool PickListForm1::recordItemPlays() {
  MediaPlayer* channel = recordChannel_ == 1 ? &MMControl1 : recordChannel_ == 2 ? &MMControl2 : nullptr;
  return channel && channel->Mode() == MediaPlayer::ModePlaying;
}

void PickListForm1::takeLiveBreak(int n) {
  // The event before the break has ended: a crash from here on comes back into the break,
  // never into that event again.
  writeRestartRecord(n, true);
  console().showLiveBreak();
  // The screen as the break began, also when a resume comes back into it: the live colour,
  // the held event next up and the lineup time left.
  Text1.setBackColor(ui::qbColor(14));
  showNextUp(n - 1);
  showTotals(records::Format(LineupSeconds - SecondsBeforeCurrent, "0.0"));
  Paused = 1;
  liveBreakTaken_ = true;
  ItemStartTime = platform::time::clock().secondsSinceMidnight();
  startPauseClock();
  showLastPlayed(n);
}

void PickListForm1::startPauseClock() {
  // Continue measures the pause from here: never from an operator's pause long ago (the
  // item's start moved past the clock would read as a day ahead).
  PauseStartTime = ItemStartTime;
}

// ---------------------------------------------------------------------------------------
// The end of the lineup

PickListForm1::LineupEnd PickListForm1::endOfLineup() {
  if (RepeatSwitch != 1 && TemplateName.right(3) == "TPT") {
    if (rollOver()) return LineupEnd::RolledOver;
  }
  if (RepeatSwitch == 1 && EventCount >= 1) {
    EventIndex = 1;
    SecondsThroughCurrent = 0;
    LineupSeconds = records::CInt(LineupTotalSeconds);
    SecondsBeforeCurrent = 0;
    return LineupEnd::Repeat;
  }
  if (MMControl1.Mode() == MediaPlayer::ModePlaying || MMControl2.Mode() == MediaPlayer::ModePlaying) {
    // The last event has ended, or had nothing to play, while the item before it still plays
    // out on channel 2 (a hand-back): that one plays to its end, and the monitor ends the run
    // once nothing plays. The record keeps naming the item while it plays, as when an event
    // starts nothing, else it names no event left to play: a crash plays no ended item again.
    EventIndex = EventCount + 1;
    if (!recordItemPlays()) recordNothingLeft();
    return LineupEnd::Waiting;
  }
  MMControl1.setCommand("close");
  MMControl2.setCommand("close");
  MMControl3.setCommand("close");
  EndRunAction();
  return LineupEnd::Ended;
}

bool PickListForm1::rollOver() {
  if (++RollOversWithoutStart > 7) {
    stopNothingPlayable(EventIndex);
    return true;
  }
  QStringList tried;
  QString name = TemplateName;
  {
    for (;;) {
      name = nextDayTemplate(name);
      if (tried.contains(name)) return false;  // each day tried once: the run ends
      tried << name;
      changeDirectory(paths::ZedraDir());
      passOver([&] { records::writeStorePik(name); });
      bool found = false;
      try {
        found = fs::fileExists(records::templatePath(name));
      } catch (const fs::FileError&) {
      }
      if (found) {
        QString stored = name;
        passOver([&] { records::readStorePik(stored); });
        changeDirectory(paths::TemplateDir());
        try {
          fs::readAll(records::templatePath(stored));
        } catch (const fs::FileError& e) {
          if (e.number() == fs::FileNotFound || e.number() == fs::BadFileName) found = false;
        }
        if (found) {
          TemplateName = stored;
          break;
        }
      }
      List6.AddItem(name + " Not Found!");
      appendErrorLog(" " + name + " Not Found!");
    }
    EventIndex = 1;
    FirstEvent = 0;
    SecondsThroughCurrent = 0;
    SecondsBeforeCurrent = 0;
    BeginNextUsed = 0;
    NextDayLoad = 1;
    RepeatSwitch = 0;
    ActivationGuard = 0;
    // A running record of the new day: a crash during the reload resumes it at its first event.
    writeRestartRecord(1, false);
  }
  LineupLoad();  // presses START: the new day's first event starts and is logged once
  NextDayLoad = 0;
  return true;
}

void PickListForm1::Command2_Click() { EndRunAction(); }

void PickListForm1::EndRunCommand_Click() { EndRunAction(); }

void PickListForm1::Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}

void PickListForm1::Form_Unload(int& /*Cancel*/) { EndRunAction(); }

void PickListForm1::EndRunAction() { closeRun(true); }

// A lineup that could not be read closes the player as if the program had stopped there: the
// restart record and the hand-over files keep what they hold, so that the run still resumes (or
// the lineup still loads) once the missing file is back. End Run would empty them.
void PickListForm1::closeKeepingFiles() { closeRun(false); }

void PickListForm1::closeRun(bool endRun) {
  if (ending_) return;
  ending_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ending_};

  if (endRun) Text1.setText("Quitting on Event #: " + QString::number(EventIndex));
  // Nothing of this run plays or starts from here on, whichever way the window closes (the
  // close box too): a random run on air takes the record back, and one ending meanwhile
  // (while the box below is open) hands it to nothing of this run.
  players::AirHold held(players::Player::PickList);
  if (endRun) {
    const QString nextOpening =
        QStringLiteral("The next opening of the pick-list player may load the ended lineup again.");
    // A hand-over file that holds no lineup already (or is gone) needs no second try; one that
    // cannot be read may still hold one.
    const auto holdsLineup = [](const std::function<bool()>& read) {
      return [read] {
        try {
          return read();
        } catch (const fs::FileError& e) {
          return e.number() != fs::FileNotFound;
        }
      };
    };
    players::endRun(
        List6, 'P',
        {// START.TMP is read by nothing once the run has begun: its failure is logged, not asked about.
         {paths::StartTmp(), QStringLiteral("It keeps what it holds; nothing else follows."),
          [] { records::writeValues(paths::StartTmp(), {records::Value(QString())}); }, [] { return false; }},
         {paths::PickListDta(), nextOpening, [] { records::writePickList({}); }, holdsLineup([] {
            QStringList ids;
            records::readPickList(1000, ids);
            return std::any_of(ids.begin(), ids.end(), [](const QString& id) { return !id.isEmpty(); });
          })},
         {paths::StorePikDta(), nextOpening, [] { records::writeStorePik(QString()); }, holdsLineup([] {
            QString name;
            records::readStorePik(name, records::PastEnd::PassOver);
            return !name.isEmpty();
          })},
         players::endOfRunRecord(List6, 'P', players::Player::PickList)});
    if (LineupMode == "4") {
      changeDirectory(paths::ZedraDir());
      List3.Clear();
      // The operator builds the next on-air-assist list.
      forms::get<BuildTemplate1>().showForOnAirAssist();
    }
  }
  LineupSeconds = 0;
  LineupTotalSeconds = 0;
  List3.Clear();
  hide();
  ActivationGuard = 0;
  resetRunState();
  if (isLoaded()) unload();
}

// ---------------------------------------------------------------------------------------
// Monitor, overlap and timed start

std::function<void()> PickListForm1::guarded(std::function<void()> fn) {
  return [this, fn = std::move(fn)] {
    players::Busy busy(busy_);
    fn();
  };
}

players::Channels PickListForm1::channels() { return {&MMControl1, &MMControl2, &MMControl3, &MMControl4}; }

players::Console PickListForm1::console() {
  return {Text1, PauseCommand, ContinueCommand, BeginNextCommand, RequeueCommand, GoLive, CurrLabel, channels()};
}

players::StartTimePanel PickListForm1::panel() {
  return {TimeFrame2, TimeList1, TimeList2, TimeList3, TimeLabel6, Label2, Timer1, StartTimeText};
}

QString PickListForm1::currentId() const {
  return EventIndex >= 1 && EventIndex <= EventCount && EventIndex <= MaxEvents ? EventIds[EventIndex] : QString();
}

QString PickListForm1::nextId() const {
  const int n = EventIndex + 1;
  return n >= 1 && n <= EventCount && n <= MaxEvents ? EventIds[n] : QString();
}

void PickListForm1::showElapsed() {
  ElapsedSeconds = players::secondsBetween(ItemStartTime, TickTime);
  CurrLabel[3].setCaption(players::elapsedCaption(ElapsedSeconds));
}

// After a rule moved the run, the tick goes on only while the run plays: once it has ended,
// stopped, or paused (a live break begun, a pause event), a later rule of the same tick
// would pass over the event held for the operator.
bool PickListForm1::runGoesOn() { return isLoaded() && Timer2.Interval() != 0 && Paused != 1; }

void PickListForm1::Timer1_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;
  if (panel().due()) Start_Click();
}

void PickListForm1::Timer2_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;
  monitorTick();
}

void PickListForm1::monitorTick() {
  MMControl1.setNotify(true);
  players::showChannels(Label6, channels());
  if (PauseAfterBeginNext == 1) {
    PauseAfterBeginNext = 0;
    // A pause event is held already, and only Begin Next leaves it.
    if (!heldByPauseEvent()) {
      Paused = 0;
      PauseAction();
    }
  }
  TickTime = platform::time::clock().secondsSinceMidnight();
  if (Paused == 1) {
    // While paused only the length of the pause is counted.
    showElapsed();
    return;
  }
  if (Paused == 0) showElapsed();
  if (!startsWithEither(currentId(), ">T", ">t") && Paused == 0) {
    // The event on air counts at most its own lineup time.
    SecondsThroughCurrent = SecondsBeforeCurrent + std::min(ElapsedSeconds, currentEventSeconds_);
    SecondsRemaining = LineupSeconds - SecondsThroughCurrent;
    showTotals(records::Format(SecondsRemaining, "0.0"));
  }
  monitorEndRules();
}

void PickListForm1::monitorEndRules() {
  const auto mode = [](MediaPlayer& mm) { return mm.Mode(); };
  const auto advance = [this] {
    EventIndex = EventIndex + 1;
    PlayNext();
    return runGoesOn();
  };
  constexpr int closed = MediaPlayer::ModeNotOpen;
  constexpr int stopped = MediaPlayer::ModeStopped;
  constexpr int playing = MediaPlayer::ModePlaying;

  // R1: the outgoing item on channel 1 of an overlap has ended.
  if (mode(MMControl1) == stopped && CurrentChannel == 2 && OverlapRequested == 1) {
    MMControl1.setCommand("close");
    CurrentChannel = 99;
  }
  // R2: hand-back to channel 1 while the item on channel 2 plays out. Never on the last
  // event: the item plays to its end.
  if (LiveBreakPending != 1 && EventIndex < EventCount) {
    if (mode(MMControl2) == playing && mode(MMControl1) == closed && List2.Text() != "0" &&
        players::mayStartNow(startQuestion(nextId(), players::StartPath::Overlap, Val(List2.Text()) + 1,
                                           MMControl2.Length() / 1000.0 - ElapsedSeconds)) ==
            players::StartAnswer::Now) {
      HandBackPending = 1;
      CurrentChannel = 1;
      OverlapRequested = 0;
      MMControl1.setCommand("Close");
      if (!advance()) return;
    }
  }
  // R3
  if (mode(MMControl2) != playing && CurrentChannel == 99 && OverlapRequested == 1) {
    if (mode(MMControl2) == stopped && HandBackPending == 1) {
      MMControl2.setCommand("close");
      OverlapRequested = 0;
      HandBackPending = 0;
    }
    if (!advance()) return;
  }
  // R4
  if (mode(MMControl2) == stopped && CurrentChannel == 1 && OverlapRequested == 1) {
    MMControl2.setCommand("close");
    OverlapRequested = 0;
    if (!advance()) return;
  }
  // R5: the item on channel 2 has ended.
  if (mode(MMControl2) == stopped && CurrentChannel == 2) {
    OverlapRequested = 0;
    if (mode(MMControl1) == playing) {
      // Started early by the overlap, it ended before the item on channel 1 it overlapped:
      // that one plays to its end, and R8 and R10 move on once nothing plays.
      MMControl2.setCommand("close");
    } else {
      MMControl1.setCommand("Close");
      if (!advance()) return;
    }
  }
  // R6: the item on channel 1 has ended.
  if (mode(MMControl1) == stopped && CurrentChannel == 1) {
    MMControl1.setCommand("Close");
    OverlapRequested = 0;
    if (!advance()) return;
  }
  // R7: a spot has ended.
  if (isSpotId(currentId()) && mode(MMControl1) == stopped) {
    if (!advance()) return;
  }
  // R8, R9: a channel played to its length.
  for (MediaPlayer* mm : {&MMControl1, &MMControl2}) {
    if (mm->Command() == "Play" && mm->Position() >= mm->Length() && mm->Position() != 0) mm->setCommand("Close");
  }
  // R10: nothing open, and no pause event waiting for the operator.
  if (mode(MMControl2) == closed && mode(MMControl1) == closed && !currentId().startsWith(">P")) advance();
  recordPastEndedItem();
}

void PickListForm1::recordPastEndedItem() {
  // The current event's item has ended (or was aborted) while another item still plays out:
  // the run moves on once that one ends, and a crash meanwhile resumes at the next event,
  // never at the item that has ended.
  if (recordEvent_ == EventIndex && recordChannel_ != 0 && !recordItemPlays() &&
      (MMControl1.Mode() == MediaPlayer::ModePlaying || MMControl2.Mode() == MediaPlayer::ModePlaying))
    recordPastCurrent();
}

void PickListForm1::recordPastCurrent() {
  // After the last event a lineup that neither repeats nor rolls over has nothing left.
  if (EventIndex >= EventCount && RepeatSwitch != 1 && TemplateName.right(3) != "TPT")
    recordNothingLeft();
  else
    writeRestartRecord(EventIndex + 1, false);
}

void PickListForm1::recordNothingLeft() {
  // Only the tail of an item plays out: a crash now must replay nothing of this run. A random
  // run on air beside it takes the record, so that the crash resumes that one (a record naming
  // the slot after the last event would resume a run that ends at once, and the random one
  // with it); otherwise the record names that slot.
  recordEvent_ = EventCount + 1;
  recordLive_ = false;
  recordChannel_ = 0;
  bool handed = false;
  passOver([&] { handed = players::handRecordToOtherRun(players::Player::PickList); });
  if (!handed) writeRestartRecord(EventCount + 1, false);
}

void PickListForm1::Timer3_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;
  players::competingOverlapGuard(channels(), List6, players::PickListRules);
  recordPastEndedItem();

  if (Paused == 1 || EventIndex >= EventCount || List2.Text() == "0") return;
  const QString current = currentId();
  const QString next = nextId();
  // A pause event is never reached early.
  if (startsWithEither(next, ">P", ">p")) return;
  if (LiveBreakPending == 1 || MMControl2.Mode() != MediaPlayer::ModeNotOpen) return;
  // An id that follows itself plays again from its start, never early.
  if (next == current || OverlapRequested == 1) return;
  // Only from an item playing on channel 1: the way back from channel 2 is the monitor's.
  if (CurrentChannel != 1 || MMControl1.Mode() != MediaPlayer::ModePlaying) return;
  // Within the overlap of the end of the item on air, and never into or out of a spot or a
  // time announcement.
  if (players::mayStartNow(startQuestion(next, players::StartPath::Overlap, Val(List2.Text()))) !=
      players::StartAnswer::Now)
    return;
  OverlapRequested = 1;
  showTotals(records::Format(SecondsRemaining, "00.00"));
  EventIndex = EventIndex + 1;
  PlayNext();
}

// ---------------------------------------------------------------------------------------
// Console

void PickListForm1::PauseCommand_Click() { PauseAction(); }

void PickListForm1::ContinueCommand_Click() {
  if (!heldByPauseEvent()) ContinueAction();
}

void PickListForm1::recordHoldEnded() {
  if (LiveBreakPending == 1) {
    // A live break begun: its held event plays next (one only asked for holds nothing).
    if (liveBreakTaken_ && recordLive_) writeRestartRecord(recordEvent_, false);
    return;
  }
  // A pause event left: the run goes on at the event after it, at once or, while the item
  // before it still plays out, when that item ends.
  if (Paused == 1 && startsWithEither(currentId(), ">P", ">p") && recordEvent_ == EventIndex) recordPastCurrent();
}

bool PickListForm1::heldByPauseEvent() const {
  // ">P" (capital) holds the run until Begin Next: the monitor never moves past it, so
  // continuing there would leave the station silent under "Playback in Progress".
  return Paused == 1 && LiveBreakPending != 1 && !liveBreakTaken_ && currentId().startsWith(">P");
}

void PickListForm1::PauseAction() {
  if (!isVisible() || Paused != 0) return;
  // The clock, not the last tick: a pause pressed before the first tick of an item would
  // start before the item and put a day on its elapsed time at Continue.
  PauseStartTime = platform::time::clock().secondsSinceMidnight();
  Paused = 1;
  console().pause("  AUDIO PAUSED...  Click Continue or ALT+C to Resume " + currentId());
}

void PickListForm1::ContinueAction() {
  // The record first: the rest (the channels, the screen, the next event) may take a good part
  // of a second on a loaded machine, and a crash meanwhile must not come back into the hold
  // the operator has just ended.
  recordHoldEnded();
  if (currentId().startsWith(">P")) OverlapRequested = 0;
  if (Paused == 1) {
    // The pause ends now; the clock readings at both ends keep its length true.
    const double now = platform::time::clock().secondsSinceMidnight();
    ItemStartTime = players::resumedItemStart(ItemStartTime, PauseStartTime, now, RequeuePending == 1, now);
    RequeuePending = 0;
    console().resume(players::playingText(players::PickListRules));
    Paused = 0;
  }
  if (LiveBreakPending == 1) {
    const bool taken = liveBreakTaken_;
    LiveBreakPending = 0;
    Paused = 0;
    liveBreakTaken_ = false;
    console().endLiveBreak();
    // A live break asked for whose item still plays is dropped: the item plays on and the
    // run goes on at its end. Starting the next event now would start the playing one again.
    if (taken) {
      PlayNext();
      // The event after the break waits for the tail of the item before it (a spot, a time
      // announcement): the break is over, and the lines name that event meanwhile, as they
      // would had it started at once.
      if (waitingEvent_ != 0) showRunScreen(waitingEvent_);
    }
  }
}

void PickListForm1::BeginNextCommand_Click() {
  const bool liveBreak = LiveBreakPending == 1 && liveBreakTaken_;
  // Out of a live break the record first, as Continue writes it: a crash while the channels
  // close and the screen changes must not come back into the break just ended.
  if (liveBreak) recordHoldEnded();
  // A pause (the operator's, a re-queue's, a pause event's) ends first, also while a live
  // break is asked for and not begun: Continue drops that request, and the run goes on.
  if (Paused == 1 && !liveBreak) ContinueAction();
  // The event left counts its lineup time once, as if it had played out (an item overlapped
  // out before it was counted when the next one started; a time announcement, a pause or a
  // live break hold none).
  CountedByBeginNext = 1;
  SecondsBeforeCurrent += currentEventSeconds_;
  SecondsThroughCurrent = SecondsBeforeCurrent;
  currentEventSeconds_ = 0;
  if (MMControl1.Mode() != MediaPlayer::ModeNotOpen) MMControl1.setCommand("Close");
  if (MMControl2.Mode() != MediaPlayer::ModeNotOpen) {
    MMControl2.setCommand("Close");
    OverlapRequested = 0;
  }
  if (MMControl3.Mode() != MediaPlayer::ModeNotOpen) MMControl3.setCommand("Close");
  if (liveBreak) {
    // The held event starts: the live break ends as Continue ends it, and only this start
    // plays it.
    Paused = 0;
    liveBreakTaken_ = false;
    console().endLiveBreak();
  } else {
    EventIndex = EventIndex + 1;
    BeginNextUsed = 1;
    if (LiveBreakPending == 1) {
      // Asked for, not begun: dropped, so that the next event is not held.
      GoLive.setCaption("Go &Live Next");
      Text1.setBackColor(statusGreen());
    }
  }
  LiveBreakPending = 0;
  RequeueCommand.setEnabled(true);
  BeginNextCommand.setEnabled(true);
  // The box as it stands at this click: a pause asked for by an earlier click is not left over.
  PauseAfterBeginNext = Check3.Value() == 1 ? 1 : 0;
  PlayNext();
}

void PickListForm1::RequeueCommand_Click() {
  // The current event's item goes back to its start; the item of the event before, still
  // sounding on the other channel, ends here.
  const bool closed = console().requeue(CurrentChannel == 2 || CurrentChannel == 99 ? 2 : 1);
  // The record still named the closed item while the current event started nothing of its
  // own (an event with no audio): a crash now must not play it again.
  if (closed && recordEvent_ != EventIndex && recordEvent_ != EventIndex + 1) {
    if (EventIndex > EventCount) recordNothingLeft();
    else writeRestartRecord(EventIndex, false);
  }
  RequeuePending = 1;
  PauseAction();
}

void PickListForm1::GoLive_Click() { LiveBreakPending = console().toggleGoLive(LiveBreakPending == 1) ? 1 : 0; }

void PickListForm1::MMControl_Done(int channel) {
  players::Busy busy(busy_);
  if (!busy || !isLoaded() || channel == 4) return;
  // An item has played to its end: the monitor moves on now, not up to a tick later, so that
  // the record never names an ended item (a power cut then would play and log it again).
  const bool itemEnded = (channel == 1 || channel == 2) && Timer2.Interval() != 0;
  const bool held = LiveBreakPending == 1 || RequeuePending == 1 || heldByPauseEvent();
  if (!held && !(channel != 3 && Paused == 1)) ContinueAction();
  if (itemEnded && isLoaded()) monitorTick();
}

void PickListForm1::MMControl_PlayClick(int channel) {
  players::Busy busy(busy_);
  if (!busy || !isLoaded() || channel == 4 || heldByPauseEvent()) return;
  ContinueAction();
}

// ---------------------------------------------------------------------------------------
// Start time and the overlap setting

void PickListForm1::Command4_Click() { panel().open(); }

void PickListForm1::TimeList_Click() { panel().listClick(); }

void PickListForm1::TimeCommand1_Click() { panel().done(); }

void PickListForm1::TimeCommand2_Click() { panel().cancel(); }

void PickListForm1::Command3_Click() {
  try {
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, List2.Text());
    Command3.setEnabled(false);
  } catch (const fs::FileError& e) {
    // The button stays enabled: the operator can save again.
    reportError("Overlap Setting Not Saved [Error " + QString::number(e.number()) + "]");
  }
}
