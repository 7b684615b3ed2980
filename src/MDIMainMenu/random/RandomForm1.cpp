#include "MDIMainMenu/random/RandomForm1.h"

#include <QPainter>
#include <limits>

#include "MDIMainMenu/players/NotesPicture.h"
#include "MDIMainMenu/players/OnAir.h"
#include "MDIMainMenu/players/PlayerLog.h"
#include "MDIMainMenu/players/RunEnd.h"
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
using platform::audio::MediaPlayer;
using platform::audio::MediaTransport;
using records::PlayerSwitch;

namespace {

// The load's error rule: a statement that fails is skipped and the next one runs.
template <class F>
void passOver(F step) {
  try {
    step();
  } catch (const fs::FileError&) {
  }
}

void goToData() {
  passOver([] { fs::ChDrive("C"); });
  passOver([] { fs::ChDir(paths::DataDir()); });
}

void goToZedra() {
  passOver([] { fs::ChDrive("C"); });
  passOver([] { fs::ChDir(paths::ZedraDir()); });
}

// The catalogue's listing; one that fails (no catalogue folder, an absent drive) is an
// empty catalogue, so the minimum test refuses it.
QStringList listCatalogue(const QString& patterns) {
  QStringList listed;
  try {
    records::GetFileCount(patterns, listed);
  } catch (const fs::FileError&) {
    listed.clear();
  }
  return listed;
}

const QColor kLightGreen(192, 255, 192);

QString statusReady() { return QStringLiteral("Ready to Begin Playback.  Press START to begin, or QUIT to Exit"); }

}  // namespace

RandomForm1::RandomForm1() : ui::Form(ui::FormKind::Normal) {
  // The channels live as long as the window object: their notifications are wired once.
  for (MediaPlayer* p : {&MMControl1, &MMControl2, &MMControl3}) {
    QObject::connect(p, &MediaPlayer::Done, p, [this](int) { MMControl_Done(); });
    QObject::connect(p, &MediaPlayer::PlayClick, p, [this] { MMControl_PlayClick(); });
  }
  // A lost or regained sound device is told in the error list; the run goes on meanwhile.
  outputWatch_ = std::make_unique<players::OutputWatch>([this](const QString& message) {
    if (isLoaded()) reportError(message.mid(1));
  });
  // Any end, this window's or the program's, holds its air before it asks anything.
  players::nameAir(players::Player::Random, channels(), busy_);
}

// ---------------------------------------------------------------------------------------
// Design

void RandomForm1::build() {
  setCaption(QStringLiteral("Random Playback Mode  [4X]"));
  setSize(12960, 8400);

  // Now playing and last played, on a dark panel so that the coloured lines read.
  Label3.create(*this, QStringLiteral("Currently Playing:"), 120, 120, 3000, 255);
  Label3.setFontBold(true);
  for (int i = 0; i <= 4; ++i) {
    auto& l = CurrLabel.add(i);
    l.create(*this, QString(), 120, 380 + i * 255, 5760, 255);
    l.setBackColor(ui::qbColor(0));
    l.setForeColor(ui::qbColor(15));
  }
  // The file line has no leading blank of its own, as the lines above it have.
  CurrLabel[4].setIndent(60);
  Label4.create(*this, QStringLiteral("Last Played:"), 120, 1700, 3000, 255);
  Label4.setFontBold(true);
  for (int i = 0; i <= 1; ++i) {
    auto& l = LastLabel.add(i);
    l.create(*this, QString(), 120, 1960 + i * 255, 5760, 255);
    l.setBackColor(ui::qbColor(0));
    l.setForeColor(ui::qbColor(7));
  }
  Text1.create(*this, 120, 2560, 5760, 315);
  Text1.setLocked(true);
  Text1.setBackColor(kLightGreen);
  Text2.create(*this, 120, 2920, 2820, 315);
  Text2.setLocked(true);
  Text5.create(*this, 3060, 2920, 2820, 315);
  Text5.setLocked(true);
  Text5.setToolTipText(QStringLiteral("What's Up Next?"));
  Text3.create(*this, 120, 3280, 5760, 315);
  Text3.setLocked(true);
  Text3.setVisible(false);

  // Console: before a run START, QUIT, the start time; during a run the run buttons.
  Start.create(*this, QStringLiteral("&START"), 120, 3700, 1335, 495);
  Start.setFontBold(true);
  Command2.create(*this, QStringLiteral("&QUIT"), 1560, 3700, 1335, 495);
  Command4.create(*this, QStringLiteral("Set Start &Time"), 3000, 3700, 1335, 495);
  Command4.setEnabled(false);
  // Wide enough for "Start Time = (MANUAL)" and a set time on one line; the start-time panel
  // reaches over all of it.
  Label2.create(*this, QStringLiteral("Start Time: (MANUAL)"), 4395, 3700, 1620, 495);
  Label2.setWordWrap(true);
  PauseCommand.create(*this, QStringLiteral("&Pause"), 120, 4260, 1335, 495);
  ContinueCommand.create(*this, QStringLiteral("&Continue"), 1560, 4260, 1335, 495);
  BeginNextCommand.create(*this, QStringLiteral("&Begin Next"), 3000, 4260, 1335, 495);
  RequeueCommand.create(*this, QStringLiteral("   Re-&Queue           Current"), 4440, 4260, 1440, 495);
  GoLive.create(*this, QStringLiteral("Go &Live Next"), 120, 4820, 1335, 495);
  GoLive.setVisible(false);
  EndRunCommand.create(*this, QStringLiteral("&End Run"), 1560, 4820, 1335, 495);

  // Switches.
  Check2.create(*this, QStringLiteral("Verification Log: "), 120, 5460, 2700, 285);
  Check3.create(*this, QStringLiteral(" 'Begin Next' Pause"), 120, 5780, 2700, 285);
  Check4.create(*this, QStringLiteral("Spot Date Check:"), 120, 6100, 2700, 285);
  Check4.setToolTipText(QStringLiteral("Prevents out-of-date Spots from Playing if ON"));
  Label5.create(*this, QStringLiteral("Overlap (Seconds):"), 3000, 5460, 2200, 255);
  List2.create(*this, 3000, 5720, 900, 1000);
  List2.setToolTipText(QStringLiteral("Start Overlap when ? seconds remain"));
  Command6.create(*this, QStringLiteral("Sa&ve"), 4020, 5720, 900, 375);
  Command6.setToolTipText(QStringLiteral("Saves the Overlap Setting"));

  // Channels.
  const QStringList channelNames = {QStringLiteral("Channel # 1"), QStringLiteral("Channel  # 2"),
                                    QStringLiteral("Channel # 3"), QStringLiteral("Channel # 4")};
  MediaPlayer* players[] = {&MMControl1, &MMControl2, &MMControl3, &MMControl4};
  QPointer<MediaTransport>* transports[] = {&MMControl1Transport, &MMControl2Transport, &MMControl3Transport,
                                            &MMControl4Transport};
  for (int i = 0; i < 4; ++i) {
    Label6.add(i).create(*this, channelNames[i], 120 + i * 1460, 6900, 1400, 255);
    *transports[i] = new MediaTransport(players[i], containerWidget());
    (*transports[i])->setGeometry(ui::twipsToPixels(120 + i * 1460), ui::twipsToPixels(7180), ui::twipsToPixels(1400),
                                  ui::twipsToPixels(420));
    players[i]->setVisible(false);
  }

  // Catalogue, rotation, stop sets and errors.
  Label12.create(*this, QStringLiteral("Random Material:"), 6060, 120, 2900, 255);
  List3.create(*this, 6060, 380, 2900, 3000);
  List3.setSorted(true);
  List3.setToolTipText(QStringLiteral("Randomly Rotating Material"));
  Label1.create(*this, QStringLiteral("Spot/PSA File:"), 9060, 120, 3720, 255);
  List5.create(*this, 9060, 380, 3720, 1400);
  List5.setToolTipText(QStringLiteral("Spot/PSA Rotation List"));
  Label7.create(*this, QStringLiteral("Stop-Set List:"), 9060, 1860, 3720, 255);
  Label8.create(*this, QStringLiteral("Stop Sets:"), 9060, 2110, 3720, 255);
  List7.create(*this, 9060, 2370, 3720, 1010);
  List7.setToolTipText(QStringLiteral("Stop-Set Rotation List"));
  Label13.create(*this, QStringLiteral("Error Log:"), 6060, 3460, 2900, 255);
  List6.create(*this, 6060, 3720, 2900, 1300);
  List6.setToolTipText(QStringLiteral("Empty File/error Log"));
  Label14.create(*this, QStringLiteral("Stop-Set Events:"), 6060, 5100, 2900, 255);
  List1.create(*this, 6060, 5360, 2900, 1300);
  Text7.create(*this, 6060, 6740, 6720, 315);
  Text7.setLocked(true);
  Text7.setToolTipText(QStringLiteral("Stop-Set Status"));
  Text7.setVisible(false);
  Label9.create(*this, QString(), 6060, 7100, 6720, 700);
  Label9.setWordWrap(true);
  Label9.setForeColor(ui::qbColor(12));
  Label9.setVisible(false);

  // Settings display, the free text box over it, and their switches.
  List4.create(*this, 9060, 3460, 3720, 2700);
  Text4.create(*this, 9060, 3460, 3720, 2700, true);
  Text4.setToolTipText(QStringLiteral("Random Settings"));
  Text4.setVisible(false);
  Command3.create(*this, QStringLiteral("Hide Setti&ngs"), 9060, 6240, 1560, 375);
  Command5.create(*this, QStringLiteral("&Refresh Settings"), 10700, 6240, 1640, 375);
  Command1.create(*this, QString(), 12380, 6240, 400, 375);
  Command1.setToolTipText(QStringLiteral("Text Editor"));
  Command1.setPicture(players::notesPicture());

  // Template selection, shown by the stop-set preparation.
  Frame2.create(*this, QStringLiteral("Random/Satellite Template Selection:"), 6060, 120, 6720, 4200);
  Frame2.setVisible(false);
  Label10.create(Frame2, QStringLiteral("Custom Templates:"), 120, 300, 2700, 255);
  File1.create(Frame2, 120, 560, 2700, 1900);
  File1.setToolTipText(QStringLiteral("All Custom Templates"));
  Label11.create(Frame2, QStringLiteral("Daily Templates:"), 3000, 300, 2700, 255);
  File2.create(Frame2, 3000, 560, 2700, 1900);
  File2.setToolTipText(QStringLiteral("Daily Templates"));
  Text6.create(Frame2, 120, 2560, 5580, 600, true);
  Text6.setLocked(true);
  Text6.setText(QStringLiteral("Select an Existing Template for Playback by Highlighting \n"
                               "choice, then Double Clicking or pressing <Enter>..."));
  Done.create(Frame2, QStringLiteral("&Done"), 120, 3300, 1300, 420);
  Refresh.create(Frame2, QStringLiteral("&Refresh"), 1560, 3300, 1300, 420);
  Quit.create(Frame2, QStringLiteral("&Quit"), 3000, 3300, 1300, 420);

  // Start-time panel.
  TimeFrame2.create(*this, QStringLiteral("Set Start Time"), 120, 3640, 5895, 3100);
  TimeFrame2.setVisible(false);
  TimeLabel1.create(TimeFrame2,
                    QStringLiteral("Enter the time for startup HH:MM A/P.          Click the Done Button to Activate."),
                    120, 280, 5500, 480);
  TimeLabel1.setWordWrap(true);
  TimeLabel2.create(TimeFrame2, QStringLiteral("Hour"), 120, 800, 900, 255);
  TimeLabel4.create(TimeFrame2, QStringLiteral("Min."), 1140, 800, 900, 255);
  TimeLabel5.create(TimeFrame2, QStringLiteral("AM/PM"), 2160, 800, 900, 255);
  TimeList1.create(TimeFrame2, 120, 1060, 900, 1400);
  TimeList2.create(TimeFrame2, 1140, 1060, 900, 1400);
  TimeList3.create(TimeFrame2, 2160, 1060, 900, 1400);
  TimeLabel6.create(TimeFrame2, QStringLiteral("Selected ="), 3240, 1060, 2400, 255);
  TimeCommand1.create(TimeFrame2, QStringLiteral("&Done"), 3240, 1600, 1200, 420);
  TimeCommand2.create(TimeFrame2, QStringLiteral("&Cancel"), 3240, 2140, 1200, 420);

  // Timers stay idle until armed in code.
  Timer1.create(0, true);
  Timer2.create(0, true);
  Timer3.create(0, true);
  Timer4.create(0, true);

  Check2.onClick = [this] { Check2_Click(); };
  Check3.onClick = [this] { Check3_Click(); };
  Check4.onClick = [this] { Check4_Click(); };
  List2.onClick = [this] { List2_Click(); };
  Command6.onClick = [this] { Command6_Click(); };
  Command5.onClick = [this] { Command5_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Refresh.onClick = [this] { Refresh_Click(); };
  Start.onClick = [this] {
    players::Busy busy(busy_);
    if (busy) Start_Click();
  };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Timer2.onTimer = [this] { Timer2_Timer(); };
  Timer3.onTimer = [this] { Timer3_Timer(); };
  List1.onClick = [this] { List1_Click(); };
  PauseCommand.onClick = [this] { PauseCommand_Click(); };
  ContinueCommand.onClick = [this] { ContinueCommand_Click(); };
  BeginNextCommand.onClick = [this] { BeginNextCommand_Click(); };
  RequeueCommand.onClick = [this] { RequeueCommand_Click(); };
  GoLive.onClick = [this] { GoLive_Click(); };
  EndRunCommand.onClick = [this] { EndRunCommand_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  for (ui::ListBox* l : {&TimeList1, &TimeList2, &TimeList3}) l->onClick = [this] { TimeList_Click(); };
  TimeCommand1.onClick = [this] { TimeCommand1_Click(); };
  TimeCommand2.onClick = [this] { TimeCommand2_Click(); };
  File1.onClick = [this] { File1_Click(); };
  File2.onClick = [this] { File2_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  File2.onDblClick = [this] { File2_DblClick(); };
  // Enter in a template list chooses as a double click does.
  File1.onKeyPress = [this](int& k) {
    if (k == 13) File1_DblClick();
  };
  File2.onKeyPress = [this](int& k) {
    if (k == 13) File2_DblClick();
  };
  Done.onClick = [this] { Done_Click(); };
  Quit.onClick = [this] { Quit_Click(); };
}

// ---------------------------------------------------------------------------------------
// The load

RandomForm1::~RandomForm1() {
  players::forgetAir(players::Player::Random, busy_);
  players::runOffAir(players::Player::Random);
}

void RandomForm1::Form_Load() { LoadWindow(); }

void RandomForm1::Form_Unload(int& /*Cancel*/) {
  // The window's channels go with it, and so does its run, however the window closes (the
  // close box too): a window opened again waits for START or its start time.
  for (MediaPlayer* p : {&MMControl1, &MMControl2, &MMControl3, &MMControl4}) p->setCommand(QStringLiteral("Close"));
  RunActive = 0;
  liveBreakHeld_ = false;
  // The record stays as last written for this player's resume, unless a pick-list run on
  // air takes it: while a run plays, the record names one that plays.
  if (players::isOnAir(players::Player::Random)) {
    players::runOffAir(players::Player::Random);
    try {
      players::handRecordToOtherRun(players::Player::Random);
    } catch (const fs::FileError& e) {
      players::reportWriteFailure(List6, 'R', paths::ResetDta(), e.number());
    }
  }
}

int RandomForm1::GetFileMuscount(const QString& pattern) {
  passOver([] { fs::ChDir(paths::DataDir()); });
  return records::GetFileMuscount(pattern);
}
int RandomForm1::GetFileLinerCount(const QString& pattern) { return records::GetFileLinerCount(pattern); }
int RandomForm1::GetFilelegalcount(const QString& pattern) { return records::GetFilelegalcount(pattern); }

void RandomForm1::refuseCatalogue(const QString& title, const QString& line1, const QString& line2) {
  platform::dialogs().MsgBox(line1 + u'\n' + line2, platform::vbOKOnly + platform::vbCritical, title);
  // A run record of this player would reopen it into the same box at the next start.
  if (records::currentRestartRecord().isRandomRun()) {
    passOver([] { records::writeClearedRestartRecord(); });
    passOver([&] { records::appendErrorLog('R', platform::time::clock().now(), u' ' + title); });
  }
  unload();
}

void RandomForm1::LoadWindow() {
  if (LoadRunning) return;
  LoadRunning = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{LoadRunning};
  // The ticks and the players' notifications wait for the whole load: none may start or log
  // an item while one of its boxes is open, on channels the load has just closed.
  players::Busy busy(busy_);
  // A reload during this window's run ("&Refresh" of the template frame) reads the catalogue,
  // the switches and the settings again and leaves the run as it is: the item on air plays on
  // (never cut, nor started and logged again), with its console, status line and stop sets.
  const bool duringRun = RunActive == 1;
  const QString runStatus = Text1.Text();
  const QColor runStatusColor = Text1.BackColor();

  // 1-2
  setCaption(QStringLiteral("Loading... Please Wait..."));
  show();
  List3.Clear();

  // 4: channels and the run buttons as before a run.
  for (MediaPlayer* p : {&MMControl1, &MMControl2}) {
    p->setAutoEnable(true);
    p->setVisible(true);
  }
  Timer2.setEnabled(true);
  if (!duringRun) {
    for (ui::CommandButton* b : {&PauseCommand, &ContinueCommand, &BeginNextCommand, &EndRunCommand, &RequeueCommand})
      b->setVisible(false);
    MMControl1.setCommand(QStringLiteral("close"));
    MMControl2.setCommand(QStringLiteral("close"));
  }

  // 5-7
  List6.AddItem(QStringLiteral("-- error log --"));
  passOver([] { records::writeSwitch(PlayerSwitch::KeepRestartFlag, QStringLiteral("0")); });
  goToData();

  QStringList lines;  // the random-material lines, added to the sorted list in one pass

  // 8: music. One listing of the catalogue serves the counts and the fills of every kind.
  randomplayer::CatalogueNames names =
      randomplayer::namesByKind(listCatalogue(QString::fromUtf16(randomplayer::kCatalogueKinds)));
  Pools.MusicPoolCount = records::countOfListed(names.music.size()) + 1;
  randomplayer::renewPool(Pools.MusicPool, Pools.MusicPoolCount + 1);
  if (Pools.MusicPoolCount == 1) {
    Text1.setText(QStringLiteral("NO MUSIC FILES FOUND"));
    refuseCatalogue(QStringLiteral("Not Enough Music Files"),
                    QStringLiteral("In order to use this mode, you must first record several music files.  The player"),
                    QStringLiteral("will close.  Please record at least three (3) music files before using this mode."));
    return;
  }
  {
    // The names are moved along into the rows: a catalogue's worth of texts is never copied.
    lines.reserve(Pools.MusicPoolCount + names.liners.size() + 3);
    QStringList order = randomplayer::fillOrder(std::move(names.music));
    fs::FolderReader data(paths::DataDir());
    data.readAhead(order);
    for (int row = 1; row <= Pools.MusicPoolCount; ++row) {
      // A name listed but gone by now leaves an empty row.
      Pools.MusicPool[row] =
          row <= order.size() ? randomplayer::readMusicRow(data, std::move(order[row - 1])) : randomplayer::MusicRow{};
      lines << randomplayer::musicLine(Pools.MusicPool[row]);
    }
  }

  // 9: liners, legal ids taken out.
  goToData();
  Pools.LinerPoolCount = records::countOfListed(names.liners.size()) + 1;
  if (Pools.LinerPoolCount < 2 && LinerPlaybackOn == 1) {
    refuseCatalogue(QStringLiteral("Not Enough Liner Files"),
                    QStringLiteral("In order to use this mode, you must first record several Liner files.  The player"),
                    QStringLiteral("will close.  Please record at least three (3) Liner files before using this mode."));
    return;
  }
  {
    Text1.setText(QString::number(Pools.LinerPoolCount) + QStringLiteral("Files Found..."));
    const qsizetype listed = names.liners.size();
    QStringList regular;
    for (QString& name : randomplayer::fillOrder(std::move(names.liners)))
      if (!randomplayer::isLegalIdName(name)) regular << std::move(name);
    Pools.LinerPoolCount -= static_cast<int>(listed - regular.size());
    if (Pools.LinerPoolCount < 2) {
      refuseCatalogue(QStringLiteral("Not Enough Regular Liner (L*.DAT) Files"),
                      QStringLiteral("In order to use this mode, you must first record several Regular Liner files.  "
                                     "Regular Liners"),
                      QStringLiteral("start with L, but not LL (legal) or LM (Magic Call).  The player will close."));
      return;
    }
    randomplayer::renewPool(Pools.LinerPool, Pools.LinerPoolCount + 3);
    fs::FolderReader data(paths::DataDir());
    data.readAhead(regular);
    for (int row = 1; row <= Pools.LinerPoolCount; ++row) {
      if (row <= regular.size()) Pools.LinerPool[row] = randomplayer::readLinerRow(data, std::move(regular[row - 1]));
      lines << randomplayer::linerLine(Pools.LinerPool[row]);
    }
  }

  // 10: legal ids.
  goToData();
  Pools.LegalIdPoolCount = records::countOfListed(names.legalIds.size()) + 1;
  if (Pools.LegalIdPoolCount < 2) {
    refuseCatalogue(QStringLiteral("Not Enough Legal I.D. (LL*.DAT) Files"),
                    QStringLiteral("In order to use this mode, you must first record several Legal I.D. files."),
                    QStringLiteral("Legal I.D. files start with LL.  The player will close."));
    return;
  }
  {
    Text1.setText(QString::number(Pools.LegalIdPoolCount) + QStringLiteral("Files Found..."));
    randomplayer::renewPool(Pools.LegalIdPool, Pools.LegalIdPoolCount + 3);
    QStringList order = randomplayer::fillOrder(std::move(names.legalIds));
    fs::FolderReader data(paths::DataDir());
    data.readAhead(order);
    for (int row = 1; row <= Pools.LegalIdPoolCount; ++row) {
      if (row <= order.size()) Pools.LegalIdPool[row] = randomplayer::readLinerRow(data, std::move(order[row - 1]));
      lines << randomplayer::legalIdLine(Pools.LegalIdPool[row]);
    }
  }
  List3.AddItems(lines);

  // 15, 17: the switches and the overlap come before the settings, so that a run resumed
  // inside LoadStatus logs its first item and overlaps by the saved value.
  readSwitchFiles();
  readOverlap();

  // 11
  LoadStatus();
  // A run the load resumed keeps its own status line over the load's texts below.
  const QString statusAfter = duringRun ? runStatus : RunActive == 1 ? Text1.Text() : QString();

  // 12
  if (BreakType != 2) {
    Command4.setEnabled(true);
    Label8.setCaption(QStringLiteral("Stop Sets: [Disabled]"));
  }

  // 13-14
  readRotationFile();
  if (!resumedItems_.isEmpty()) Chooser.replaySpots(resumedItems_, Pools, rotationIds());
  resumedItems_.clear();

  // 16
  stopSetLines();

  // 18. Timer4 stays idle: the reload interval it was meant for is beyond a window timer.
  goToZedra();
  Text1.setText(RunActive == 1 ? statusAfter : statusReady());
  if (duringRun) Text1.setBackColor(runStatusColor);
  Start.SetFocus();
  setCaption(QStringLiteral("Random Playback Mode  [4X]"));
}

void RandomForm1::readSwitchFiles() {
  // Spot date check. A file that holds no value (0 bytes, a blank line) is "any other
  // value": OFF.
  const records::SpotDateSwitch spotCheck = records::readSpotDateSwitch();
  if (spotCheck == records::SpotDateSwitch::Missing) {
    Check4.setCaption(QStringLiteral("Spot Date Check: ?"));
  } else {
    const bool on = spotCheck == records::SpotDateSwitch::On;
    passOver([&] { Check4.setValue(on ? 1 : 0); });
    Check4.setCaption(on ? QStringLiteral("Spot Date Check: ON") : QStringLiteral("Spot Date Check: OFF"));
  }

  // Play log: a missing file keeps the value last held.
  goToZedra();
  if (const auto v = records::readSwitch(PlayerSwitch::RandomLog)) VerificationLogValue = *v;
  if (VerificationLogValue.isEmpty() || VerificationLogValue == QLatin1String("0")) {
    VerificationLogState = QStringLiteral("ON");
    Check2.setCaption(QStringLiteral("Verification Log: ON"));
    passOver([&] { Check2.setValue(1); });
  } else if (VerificationLogValue == QLatin1String("1")) {
    VerificationLogState = QStringLiteral("OFF");
    Check2.setCaption(QStringLiteral("Verification Log: OFF"));
    passOver([&] { Check2.setValue(0); });
  }

  // Begin Next pause.
  const QString pause = records::readSwitch(PlayerSwitch::BeginNextPause).value_or(QString());
  if (pause == QLatin1String("1")) passOver([&] { Check3.setValue(1); });
  else if (pause.isEmpty() || pause == QLatin1String("0")) passOver([&] { Check3.setValue(0); });
  Check3.Refresh();
}

void RandomForm1::readOverlap() {
  List2.Clear();
  for (int i = 0; i <= 9; ++i) List2.AddItem(QString::number(i));
  goToZedra();
  if (const auto v = records::readSwitch(PlayerSwitch::OverlapSeconds)) OverlapSeconds = *v;
  if (OverlapSeconds.isEmpty()) OverlapSeconds = QStringLiteral("0");
  List2.setText(OverlapSeconds);
  List2.Refresh();
  Command6.setEnabled(false);
  Command6.setVisible(false);
}

void RandomForm1::readRotationFile() {
  if (BreakType != 0) {
    Text1.setText(QStringLiteral("Loading Spot/PSA Rotation File..."));
    List5.Clear();
    List5.AddItem(QStringLiteral("--Internal Random List--"));
    goToZedra();
    QList<records::TemplateRecord> entries;
    try {
      records::readTemplateToEmpty(paths::RotatWinName(), records::TemplateRecordLimit, entries);
    } catch (const fs::FileError&) {
      entries.clear();
    }
    QStringList ids;
    for (const auto& e : entries) ids << e.EntryId;
    // The empty id that ended the list stays as its last line; a file that ends without
    // its end record ends the list the same way.
    if (ids.size() < records::TemplateRecordLimit) ids << QString();
    List5.AddItems(ids);
    Pools.RotationPoolCount = static_cast<int>(entries.size());
    randomplayer::renewPool(Pools.RotationPool, Pools.RotationPoolCount + 3);
  }

  goToData();
  if (Pools.RotationPoolCount < 1) {
    Text1.setText(QStringLiteral("NO SPOT ROTATION FILES FOUND!!!"));
    BreakType = 0;
    return;
  }
  fs::FolderReader data(paths::DataDir());
  for (int k = 1; k < List5.ListCount() && !List5.List(k).isEmpty() && k <= Pools.RotationPoolCount; ++k) {
    if (Pools.RotationPool.size() <= k) Pools.RotationPool.resize(k + 1);
    Pools.RotationPool[k] = randomplayer::readRotationRow(data, List5.List(k));
    Text1.setText(QString::number(k) + QStringLiteral(" Spots/PSA's Found..."));
  }
}

void RandomForm1::stopSetLines() {
  List1.Clear();
  QStringList entryLines;
  for (int n = 1; n < StopSetTable.size(); ++n)
    entryLines << QString::number(n) + u' ' + StopSetTable[n].EntryId + u' ' + StopSetTable[n].ItemText1.left(8);
  List1.AddItems(entryLines);
}

// ---------------------------------------------------------------------------------------
// Settings

void RandomForm1::readRandomSettings() {
  records::RandomSettings s;  // lines the file lacks stay null and keep the window's value
  goToZedra();
  int read = 0;
  try {
    read = records::readRandomSettings(s);
  } catch (const fs::FileError&) {
  }
  double* targets[] = {nullptr, &SongsBetweenLiners, &SongsBetweenBreaks, &MaxSpotsPerBreak, &LinerPlaybackOn,
                       nullptr, &BreakType,          &LinerAtBreakStart,  &LinerAtBreakEnd,  &PauseOverrideSeconds};
  for (int line = 1; line <= read; ++line)
    if (targets[line - 1]) *targets[line - 1] = records::Val(s.line(line));

  if (SongsBetweenLiners == 0) SongsBetweenLiners = 3;
  if (SongsBetweenBreaks == 0) SongsBetweenBreaks = 6;
  if (MaxSpotsPerBreak == 0) MaxSpotsPerBreak = 5;
  if (LinerPlaybackOn == 0) {
    LinerAtBreakStart = 0;
    LinerAtBreakEnd = 0;
  }

  const auto word = [](double value, double yes, double no, QString& text) {
    if (value == yes) text = QStringLiteral("YES");
    else if (value == no) text = QStringLiteral("NO");
  };
  word(LinerPlaybackOn, 0, 1, LinerDisabledText);
  if (BreakType == 1 || BreakType == 2) BreakDisabledText = QStringLiteral("NO");
  else if (BreakType == 0) BreakDisabledText = QStringLiteral("YES");
  word(LinerAtBreakStart, 1, 0, StartLinerText);
  word(LinerAtBreakEnd, 1, 0, EndLinerText);
}

void RandomForm1::fillSettingsList() {
  List4.AddItems({QStringLiteral("Settings:"), QString(58, u'-'),
                  QStringLiteral("No. Songs Between Liners = ") + records::CStr(SongsBetweenLiners),
                  QStringLiteral("No. Songs Between Breaks = ") + records::CStr(SongsBetweenBreaks),
                  QStringLiteral("Max. Spots in Each Break = ") + records::CStr(MaxSpotsPerBreak),
                  QStringLiteral("Start Internal Break w/ Liner: ") + StartLinerText,
                  QStringLiteral("End Internal Break w/ Liner: ") + EndLinerText,
                  QStringLiteral("Liner Playback Disabled: ") + LinerDisabledText,
                  QStringLiteral("Break Playback Disabled: ") + BreakDisabledText});
  if (BreakType == 2)
    List4.AddItems({QStringLiteral("Satellite List Play Enabled = YES"),
                    QStringLiteral("Pause Override Len. (Secs) ") + records::CStr(PauseOverrideSeconds)});
}

void RandomForm1::LoadStatus() {
  readRandomSettings();

  records::RestartRecord held{RestartRun, RestartPlayerMode, RestartTemplate, QString(), QString()};
  passOver([&] { records::readRestartRecord(held); });
  RestartRun = held.RunFlag;
  RestartPlayerMode = held.PlayerMode;
  RestartTemplate = held.RestartTemplate;

  // A run this player was in when the program stopped resumes: one line, one START. With
  // Auto-Restart disabled a crash resumes nothing: the window opens as for a fresh start and
  // waits for START, and the record stays until START or the player's close rewrites it. A
  // reload during the window's own run ("&Refresh" of the template frame) resumes nothing,
  // whichever run the record names: that run goes on as it is.
  const bool resumeDue = RunActive != 1 && RestartRun == QLatin1String("1") &&
                         RestartPlayerMode == QLatin1String("RANDOM") && records::autoRestartEnabled();
  if (resumeDue) {
    // Read before the resume's START writes the record again: a run stopped before midnight
    // and resumed after it switches to the new day's template at its first tick.
    ResumedRecordDate = QDate();
    passOver([&] { ResumedRecordDate = fs::FileDateTime(paths::ResetDta()).date(); });
    resumeIntoLiveBreak_ = held.isLiveBreakHeld();
    resuming_ = true;
    resumeReplay_ = true;
    const QDateTime now = platform::time::clock().now();
    const QString line = records::autoRestartText(now);
    List6.AddItem(line);
    passOver([&] { records::appendErrorLog('R', now, QStringLiteral("  ") + line); });
    if (BreakType == 2) {
      StopSetTemplate = RestartTemplate;
      Done_Click();
    }
  }

  Label1.setCaption(BreakType == 0 ? QStringLiteral("Spot/PSA File: [Disabled]") : QStringLiteral("Spot/PSA File:"));
  if (BreakType == 2) prepareTemplateFrame();

  if (List4.ListCount() > 2) List4.Clear();
  fillSettingsList();

  if (BreakType == 2 && TemplatePrepared != 1) prepareTemplateFrame();
  if (resuming_) {
    resuming_ = false;
    RestartRun = QStringLiteral("0");
    Start_Click();
  }
}

void RandomForm1::Command5_Click() {
  readRandomSettings();
  List4.Clear();
  fillSettingsList();
}

// ---------------------------------------------------------------------------------------
// Switches

void RandomForm1::Check2_Click() {
  if (Check2.Value() == 0) {
    VerificationLogState = QStringLiteral("OFF");
    VerificationLogValue = QStringLiteral("1");
    Check2.setCaption(QStringLiteral("Verification Log: OFF"));
  } else {
    VerificationLogState = QStringLiteral("ON");
    VerificationLogValue = QStringLiteral("0");
    Check2.setCaption(QStringLiteral("Verification Log: ON"));
  }
  records::writeSwitch(PlayerSwitch::RandomLog, VerificationLogValue);
}

void RandomForm1::Check3_Click() {
  records::writeSwitch(PlayerSwitch::BeginNextPause, Check3.Value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void RandomForm1::Check4_Click() {
  if (Check4.Value() == 1) {
    records::writeSwitch(PlayerSwitch::SpotDateCheck, QStringLiteral("1"));
    Check4.setCaption(QStringLiteral("Spot Date Check: ON"));
  } else {
    records::writeSwitch(PlayerSwitch::SpotDateCheck, QStringLiteral("0"));
    Check4.setCaption(QStringLiteral("Spot Date Check: OFF"));
  }
}

void RandomForm1::List2_Click() {
  Command6.setVisible(true);
  Command6.setEnabled(true);
}

void RandomForm1::Command6_Click() {
  records::writeSwitch(PlayerSwitch::OverlapSeconds, List2.Text());
  Command6.setEnabled(false);
}

// ---------------------------------------------------------------------------------------
// Leaving before a run, and the template frame's reload

void RandomForm1::Command2_Click() {
  players::Busy busy(busy_);
  if (!busy) return;
  // No timed start while a box of the ending is open.
  players::AirHold held(players::Player::Random);
  // A pick-list run on air keeps the record.
  players::endRun(List6, 'R', {players::endOfRunRecord(List6, 'R', players::Player::Random)});
  StopSetTemplate.clear();
  RunActive = 0;
  unload();
}

void RandomForm1::Refresh_Click() { LoadWindow(); }

// ---------------------------------------------------------------------------------------
// START and the next item

namespace {

constexpr int kPlaying = MediaPlayer::ModePlaying;

// A drive the play step may make current: one letter, either case, that names a drive.
bool isDriveLetter(const QString& drive) { return drive.size() == 1 && drive[0].isLetter() && drive[0].unicode() < 128; }

}  // namespace

QString RandomForm1::playbackText(int stopSetDue, int stopSetBlanks) {
  return stopSetDue == 1 ? QString(stopSetBlanks, u' ') + QStringLiteral("Digital Audio Playback in Progress - [Stop Set]")
                         : QString(48, u' ') + QStringLiteral("Digital Audio Playback in Progress");
}

QString RandomForm1::itemAudioFile(const QString& drive, const QString& id) {
  // A drive that is not one letter is not found: the name without extension fails to open.
  return isDriveLetter(drive) ? records::playerAudioFile(drive, id, records::AudioLookup::WavThenMp3)
                              : records::audioPath(drive, id, QString());
}

bool RandomForm1::spotRefused(const QString& id, const records::CatalogueRecord& r) {
  const auto check = records::readSpotDateSwitch();
  if (check == records::SpotDateSwitch::Missing) Check4.setCaption(QStringLiteral("Spot Date Check: ?"));
  if (check != records::SpotDateSwitch::On) return false;
  const QString refusal =
      records::spotDateRefusal(id, r.field(records::SpotField::StartDate), r.field(records::SpotField::KillDate),
                               platform::time::clock().now().date());
  if (refusal.isEmpty()) return false;
  reportError(refusal);
  nothingPlayableWhy_ = refusal;
  return true;
}

randomplayer::ChoiceSettings RandomForm1::choiceSettings() const {
  return {SongsBetweenLiners, SongsBetweenBreaks, MaxSpotsPerBreak, LinerPlaybackOn,
          BreakType,          LinerAtBreakStart,  LinerAtBreakEnd};
}

void RandomForm1::reportError(const QString& line) { players::reportError(List6, 'R', line); }

void RandomForm1::reportWriteFailure(const QString& file, int number) {
  players::reportWriteFailure(List6, 'R', file, number);
}

void RandomForm1::resetRunFlags() {
  PausedFlag = 0;
  PauseAfterStart = 0;
  LiveBreakPending = 0;
  RequeuePending = 0;
  StopSetDue = 0;
  OverlapPending = 0;
  Channel2Outgoing = 0;
  ChannelPhase = 1;
  PlayNextGaveUp = 0;
  nothingPlayableShown_ = false;
  liveBreakHeld_ = false;
  GoLive.setCaption(QStringLiteral("Go &Live Next"));
  GoLive.setEnabled(true);
  Text1.setBackColor(kLightGreen);
}

void RandomForm1::Start_Click() {
  // A run ended in a pause or a live break must not carry its flags into this one.
  resetRunFlags();
  // A run held in a live break comes back into it: the presenter is still live. The record
  // holds the break from START on: a crash before the break shows again resumes into it too.
  if (resumeIntoLiveBreak_) {
    resumeIntoLiveBreak_ = false;
    LiveBreakPending = 1;
    liveBreakHeld_ = true;
  }
  // A start time armed before this START is spent: its minute must not start the run again.
  panel().disarm();

  if (BeginNextRequested == 1) PlayNext();

  writeRunRecord();

  for (MediaPlayer* p : {&MMControl1, &MMControl2}) {
    p->setNotify(true);
    p->setWait(false);
  }

  for (ui::Control* c : std::initializer_list<ui::Control*>{&Start, &Command2, &List1, &Label14, &Command4})
    c->setVisible(false);
  List2.setEnabled(false);
  Command6.setEnabled(false);
  Command6.setVisible(false);
  Label1.setVisible(true);
  Label2.setVisible(false);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&PauseCommand, &ContinueCommand, &BeginNextCommand,
                                                           &EndRunCommand, &RequeueCommand, &GoLive, &Text2, &List3,
                                                           &List5, &Label7, &Label8, &List7})
    c->setVisible(true);

  if (FirstEventNumber == 0) FirstEventNumber = 1;
  EventCount = FirstEventNumber;
  platform::time::random().randomize();
  RunActive = 1;
  players::runOnAir(players::Player::Random, [this] {
    players::writeRestartRecordOrThrow(
        List6, 'R', [this] { return records::writeRandomRestartRecord(StopSetTemplate, liveBreakHeld_); });
  });
  PreviousTickDate = ResumedRecordDate;
  ResumedRecordDate = QDate();
  Chooser.startRun();
  if (resumeReplay_) {
    resumeReplay_ = false;
    resumedItems_ = loggedToday();
    Chooser.replaySongs(resumedItems_, Pools);
    Chooser.replaySpots(resumedItems_, Pools, rotationIds());
  }
  RestartPending = 0;
  ReportedEmpty.clear();

  // The monitor runs from here on, also when no item could start, so that it tries again.
  Timer2.setInterval(210);
  PlayNext();
}

QList<randomplayer::LoggedItem> RandomForm1::loggedToday() const {
  QList<randomplayer::LoggedItem> items;
  // Without the log the run left no trace: the histories start empty.
  if (VerificationLogState != QLatin1String("ON")) return items;
  const QDate today = platform::time::clock().now().date();
  QByteArray bytes;
  try {
    bytes = fs::readAll(paths::dayLogPath(today));
  } catch (const fs::FileError&) {
    return items;
  }
  // The weekday's log also holds earlier weeks and the pick-list player's lines.
  const QByteArray date = records::dateMmDdYyyy(today).toLatin1();
  const std::string_view dateText(date.constData(), static_cast<size_t>(date.size()));
  records::scanPlayLog(bytes, [&](const records::PlayLogFields& f) {
    if (f[4] != "R" || f[0] != dateText) return;
    // "HH:MM:SS AM/PM": the minute is the fourth and fifth character.
    const int minute = f[1].size() >= 5 ? (f[1][3] - '0') * 10 + (f[1][4] - '0') : 0;
    items.append({QString::fromUtf8(f[2].data(), static_cast<qsizetype>(f[2].size())), minute});
  });
  return items;
}

QStringList RandomForm1::rotationIds() {
  QStringList ids;
  for (int i = 0; i < List5.ListCount(); ++i) ids << List5.List(i);
  return ids;
}

void RandomForm1::PlayNext() {
  players::Busy busy(busy_);
  ++PlayNextDepth;
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depth{PlayNextDepth};

  const int tries = 50 + std::max(0, Pools.RotationPoolCount);
  nothingPlayableWhy_.clear();
  for (int attempt = 1; attempt <= tries; ++attempt) {
    if (playNextOnce() == Outcome::Done) {
      PlayNextGaveUp = 0;
      return;
    }
  }
  // Nothing playable now (every file missing, a drive gone): the channels the tries opened are
  // closed again, an item still playing goes on, and the monitor tries again later.
  OverlapPending = 0;
  PlayNextGaveUp = 1;
  GaveUpClock = platform::time::clock().secondsSinceMidnight();
  // Unless something still plays, the screen says that nothing does, and why.
  if (!players::soundingOn(MMControl1, false) && !players::soundingOn(MMControl2, false)) {
    console().showNothingPlayable(
        nothingPlayableWhy_.isEmpty() ? QStringLiteral("No Item Could Be Chosen") : nothingPlayableWhy_, 5);
    nothingPlayableShown_ = true;
  }
}

players::ItemKind RandomForm1::nextItemKind() const {
  // Internal breaks come by the song count with either break type (scheduled stop sets beside
  // them), as the choice draws them.
  const bool breakDue = StopSetDue == 1 || Chooser.BreakStartLinerDone == 1 ||
                        (BreakType != 0 && Pools.RotationPoolCount >= 1 && Chooser.SongsSinceBreak >= SongsBetweenBreaks);
  return breakDue ? players::ItemKind::BreakItem : players::ItemKind::Song;
}

players::StartQuestion RandomForm1::startQuestion(players::StartPath path, double tailSeconds,
                                                  std::optional<double> secondsLeftOn2) {
  players::StartQuestion q;
  q.item = nextItemKind();
  q.path = path;
  q.tailSeconds = tailSeconds;
  // Channel 1's item is left once an overlap put the current item on channel 2; channel 2's
  // once the hand-back put it on channel 1.
  q.channels[0] = players::soundingOn(MMControl1, ChannelPhase == 2 || ChannelPhase == 99, std::nullopt);
  q.channels[1] = players::soundingOn(MMControl2, Channel2Outgoing == 1, secondsLeftOn2);
  return q;
}

RandomForm1::Outcome RandomForm1::playNextOnce() {
  if (RestartPending == 1) {
    Start_Click();
    return Outcome::Done;
  }

  // A break's item waits while another item sounds, and nothing starts over the item on air
  // unless an overlap was asked for: the monitor comes back once what sounds has ended. A live
  // break due is taken instead.
  // An overlap asked for had its time judged by the overlap tick that asked.
  if (LiveBreakPending != 1) {
    const bool overlap = OverlapPending == 1 && MMControl1.Mode() == kPlaying;
    if (players::mayStartNow(startQuestion(overlap ? players::StartPath::Overlap : players::StartPath::Follow,
                                           overlap ? std::numeric_limits<double>::infinity() : 0)) ==
        players::StartAnswer::Wait)
      return Outcome::Done;
  }

  LastLabel[0].setCaption(CurrLabel[0].Caption());
  LastPlayedLine = LastLabel[0].Caption();
  LastLabel[1].setCaption(CurrLabel[1].Caption());

  if (LiveBreakPending == 1) {
    takeLiveBreak();
    return Outcome::Done;
  }

  // A due stop set plays its next entry in place of the choice; a liner that opened an
  // internal break still hands on to that break's spot first.
  const int minute = platform::time::clock().now().time().minute();
  if (StopSetDue == 1 && Chooser.BreakStartLinerDone != 1) {
    Chooser.noteMinute(minute);
    return walkStopSet();
  }

  if (!Chooser.choose(Pools, rotationIds(), choiceSettings(), LastPlayedLine, minute, StopSetDue == 1, ChosenItem))
    return Outcome::Skipped;
  if (ChosenItem.LegalIdNotice) Text3.setText(ChosenItem.RecordId);
  if (ChosenItem.HasLength) CurrentLengthText = ChosenItem.LengthSeconds;
  return playStep();
}

void RandomForm1::takeLiveBreak() {
  nothingPlayableShown_ = false;
  console().showLiveBreak();
  // The colour Go Live gave the line, also when a resume comes back into the break.
  Text1.setBackColor(ui::qbColor(14));
  PausedFlag = 1;
  ItemStartClock = platform::time::clock().secondsSinceMidnight();
  // Continue measures the break from here, never from an earlier pause: the item's start
  // moved past the clock would read as a day's elapsed time until the next item starts.
  PauseStartClock = ItemStartClock;
  // The item before the break has ended: a crash from here on comes back into the break,
  // never into the next item over the presenter.
  if (!liveBreakHeld_) {
    liveBreakHeld_ = true;
    rewriteRunRecord();
  }
}

void RandomForm1::writeRunRecord() {
  players::writeRestartRecord(List6, 'R',
                              [this] { return records::writeRandomRestartRecord(StopSetTemplate, liveBreakHeld_); });
}

void RandomForm1::rewriteRunRecord() {
  if (RunActive != 1 || !records::currentRestartRecord().isRandomRun()) return;
  writeRunRecord();
}

RandomForm1::Outcome RandomForm1::playStep() {
  const QString id = ChosenItem.RecordId;
  const QString drive = ChosenItem.AudioDrive;

  // 1: the item's audio folder becomes current; a drive that is gone changes nothing.
  if (isDriveLetter(drive)) {
    passOver([&] { fs::ChDrive(drive); });
    passOver([&] { fs::ChDir(drive + QStringLiteral(":\\zdwave")); });
  }

  // 2: a spot needs its record, and its dates when the check is on.
  if (id.startsWith(u'S') || id.startsWith(u's')) {
    bool present = false;
    try {
      present = fs::fileExists(records::catalogueRecordPath(id));
    } catch (const fs::FileError&) {
    }
    if (!present) {
      ++EventCount;
      return Outcome::Skipped;
    }
    records::CatalogueRecord r;
    passOver([&] { records::readCatalogueRecord(id, records::SpotField::KillDate, r); });
    if (spotRefused(id, r)) {
      ++EventCount;
      return Outcome::Skipped;
    }
  }

  // 3-5: what comes up, the status line and the item's lines.
  const QString upNext = randomplayer::comingUpText(Chooser, choiceSettings(), id);
  if (!upNext.isEmpty()) Text5.setText(upNext);
  Text1.setText(playbackText(StopSetDue, 33));
  Text1.Refresh();
  for (int i = 0; i <= 3; ++i) CurrLabel[i].setForeColor(ui::qbColor(15));
  CurrLabel[0].setCaption(u' ' + id + QStringLiteral("  ") + ChosenItem.ItemText1);
  CurrLabel[1].setCaption(u' ' + ChosenItem.ItemText2);
  CurrLabel[2].setCaption(QStringLiteral(" Length:   ") + CurrentLengthText);
  CurrLabel[3].setCaption(QStringLiteral(" Elapsed: "));

  // 7-8: a paused channel 1 resumes; the start time and channel 1's state.
  MMControl1.setCommand(QStringLiteral("Play"));
  QTime started = platform::time::clock().now().time();
  if (StopSetDue == 1) Text1.setText(playbackText(StopSetDue, 39));
  ChannelPhase = 1;
  CurrLabel[2].setCaption(QStringLiteral(" Length:   ") + records::CStr(MMControl1.Length() / 1000.0));
  CurrLabel[4].setCaption(u'(' + MMControl1.FileName() + u')');

  // 9-10: one item, one channel. Channel 2 only as an overlap while channel 1 plays on.
  bool opened = false;
  if (MMControl1.Mode() != kPlaying) {
    OverlapPending = 0;
    if (!startOnChannel(MMControl1, 1, started)) return Outcome::Skipped;
    opened = true;
  } else if (OverlapPending == 1) {
    if (!startOnChannel(MMControl2, 2, started)) return Outcome::Skipped;
    opened = true;
  }

  // 11: only what this call started reaches the day log.
  if (opened) logStarted(started);
  finishStart();
  return Outcome::Done;
}

bool RandomForm1::startOnChannel(MediaPlayer& channel, int phase, QTime& started) {
  return startFile(channel, phase, itemAudioFile(ChosenItem.AudioDrive, ChosenItem.RecordId), started);
}

bool RandomForm1::startFile(MediaPlayer& channel, int phase, const QString& file, QTime& started) {
  channel.setFileName(file);
  channel.setCommand(QStringLiteral("Open"));
  if (channel.Length() == 0) {
    emptyFile(channel, phase);
    return false;
  }
  channel.setCommand(QStringLiteral("Play"));
  started = platform::time::clock().now().time();
  ChannelPhase = phase;
  CurrLabel[2].setCaption(QStringLiteral(" Length:   ") + records::CStr(channel.Length() / 1000.0));
  CurrLabel[4].setCaption(u'(' + channel.FileName() + u')');
  return true;
}

void RandomForm1::emptyFile(MediaPlayer& channel, int phase) {
  const QString file = channel.FileName();
  nothingPlayableWhy_ = file + QStringLiteral(" = Empty!!!");
  // Once per file and run: a missing drive must not fill the log with the same line.
  if (!ReportedEmpty.contains(file)) {
    ReportedEmpty.insert(file);
    reportError(file + QStringLiteral(" = Empty!!!"));
  }
  channel.setCommand(QStringLiteral("Close"));
  if (phase == 2) channel.setCommand(QStringLiteral("close"));
}

void RandomForm1::logStarted(const QTime& started) {
  if (VerificationLogState != QLatin1String("ON")) return;
  players::logStartedItem(List6, Text3, 'R', started, ChosenItem.RecordId, ChosenItem.ItemText1);
}

void RandomForm1::finishStart() {
  if (nothingPlayableShown_) {
    nothingPlayableShown_ = false;
    Text1.setBackColor(kLightGreen);
    Text1.setText(playbackText(StopSetDue, 39));
  }
  const QDate today = platform::time::clock().now().date();
  Text2.setText(QStringLiteral("Today is: ") + records::weekdayAbbrev(today) + QStringLiteral(". ") +
                records::dateMmDdYy(today));
  Text2.Refresh();
  ItemStartClock = platform::time::clock().secondsSinceMidnight();
  Timer2.setInterval(210);
  if (List2.Text() != QLatin1String("0")) Timer3.setInterval(1000);
  if (List2.Text().isEmpty()) List2.setText(QStringLiteral("0"));
  if (List2.Text() == QLatin1String("0")) Timer3.setInterval(0);
}

// ---------------------------------------------------------------------------------------
// The monitor and the overlap timer

players::Console RandomForm1::console() {
  return {Text1, PauseCommand, ContinueCommand, BeginNextCommand, RequeueCommand, GoLive, CurrLabel, channels()};
}

void RandomForm1::Timer2_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;  // PlayNext or a console action runs: this tick waits for the next

  constexpr int kNotOpen = MediaPlayer::ModeNotOpen;
  constexpr int kStopped = MediaPlayer::ModeStopped;
  players::showChannels(Label6, channels());

  const QDate today = platform::time::clock().now().date();
  midnightSwitch(today);

  TickClock = platform::time::clock().secondsSinceMidnight();

  // The Begin Next pause cues the item Begin Next started, held at its start. A stop set's
  // pause (or a live break) reached by Begin Next holds the run already, with its own line and
  // override: the operator's pause must not take its place. Where Begin Next started nothing
  // (the stop set ended there, nothing playable) the pause waits for the item the monitor
  // starts next: a pause over nothing held the station silent with nothing cued, under the
  // lines of the spot or the live break that had ended.
  if (PauseAfterStart == 1 && (PausedFlag == 1 || MMControl1.Mode() == kPlaying || MMControl2.Mode() == kPlaying)) {
    PauseAfterStart = 0;
    pauseAction();
  }

  ElapsedSeconds = players::secondsBetween(ItemStartClock, TickClock);
  if (!nothingPlayableShown_) CurrLabel[3].setCaption(players::elapsedCaption(ElapsedSeconds));
  if (PausedFlag == 1) {
    // The override ends a stop set's pause, never a live break taken in a stop set: only
    // Continue (or Begin Next) ends that, whatever time the presenter takes.
    // A live break the operator armed meanwhile is taken here, as at the end of any item:
    // the presenter is waiting to go on air.
    if (PauseOverrideSeconds != 0 && StopSetDue == 1 && !liveBreakHeld_ && ElapsedSeconds >= PauseOverrideSeconds)
      beginNextAction(LiveBreakPending == 1);
    return;
  }

  // The outgoing item of an overlap has ended (the overlap timer may have closed it first).
  if (ChannelPhase == 2 && OverlapPending == 1 && !players::soundingOn(MMControl1, true)) {
    MMControl1.setCommand(QStringLiteral("close"));
    ChannelPhase = 99;
  }

  // Back to channel 1 while the item on channel 2 plays out.
  const QString overlap = List2.Text();
  // A break due starts when the item on channel 2 has ended, never under its end.
  if (LiveBreakPending != 1 && overlap != QLatin1String("0") && MMControl1.Mode() == kNotOpen &&
      MMControl2.Mode() == kPlaying &&
      players::mayStartNow(startQuestion(players::StartPath::Overlap, records::Val(overlap) + 1,
                                         MMControl2.Length() / 1000.0 - ElapsedSeconds)) == players::StartAnswer::Now) {
    Channel2Outgoing = 1;
    ChannelPhase = 1;
    OverlapPending = 0;
    MMControl1.setCommand(QStringLiteral("Close"));
    PlayNext();
  }

  // Nothing sounds: both channels closed, or what they hold has ended. After a call that found
  // nothing playable, once every 5 s. Whatever state the overlap left, the run goes on here: a
  // channel whose item ended never holds the next item back.
  const auto nothingOpen = [&] {
    if (!players::soundingOn(MMControl1, true) && !players::soundingOn(MMControl2, true) &&
        (PlayNextGaveUp == 0 || players::secondsBetween(GaveUpClock, TickClock) >= 5)) {
      Channel2Outgoing = 0;
      OverlapPending = 0;
      ChannelPhase = 1;
      MMControl1.setCommand(QStringLiteral("Close"));
      MMControl2.setCommand(QStringLiteral("Close"));
      MMControl2.setCommand(QStringLiteral("Close"));
      PlayNext();
    }
  };
  nothingOpen();

  // The outgoing item on channel 2 has ended. An item that waited for it (a break's) starts now.
  if (MMControl2.Mode() == kStopped && Channel2Outgoing == 1) {
    MMControl2.setCommand(QStringLiteral("close"));
    MMControl2.setCommand(QStringLiteral("close"));
    OverlapPending = 0;
    Channel2Outgoing = 0;
    nothingOpen();
  }

  // An overlap asked for that never started on channel 2 (its file could not play) or was
  // closed since holds nothing back: channel 1's end is a normal end, not a wait for ever.
  if (OverlapPending == 1 && ChannelPhase == 1 && MMControl2.Mode() == kNotOpen) OverlapPending = 0;

  // The normal end of an item.
  if (MMControl1.Mode() == kStopped && OverlapPending != 1) {
    MMControl1.setCommand(QStringLiteral("close"));
    PlayNext();
  }

  // The overlapped item ended without a hand-over: a break due waited for its end and starts now.
  if (OverlapPending == 1 && MMControl2.Mode() == kStopped && ChannelPhase == 99) {
    MMControl2.setCommand(QStringLiteral("close"));
    MMControl2.setCommand(QStringLiteral("close"));
    nothingOpen();
  }
  if (OverlapPending == 1 && MMControl2.Mode() == kStopped && ChannelPhase == 1) {
    MMControl2.setCommand(QStringLiteral("close"));
    MMControl2.setCommand(QStringLiteral("close"));
    OverlapPending = 0;
  }

  // An open file of no length.
  if (MMControl1.Mode() != kNotOpen && MMControl1.Length() == 0) {
    MMControl1.setCommand(QStringLiteral("Close"));
    PlayNext();
  }
  if (MMControl2.Mode() != kNotOpen && MMControl2.Length() == 0) {
    MMControl2.setCommand(QStringLiteral("Close"));
    MMControl2.setCommand(QStringLiteral("close"));
    PlayNext();
  }

  if (dayNotice(today)) return;
  scanStopSets();
}

void RandomForm1::Timer3_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;

  players::competingOverlapGuard(channels(), List6, players::RandomRules);
  if (PausedFlag == 1 || StopSetDue == 1) return;

  const QString overlap = List2.Text();
  if (overlap != QLatin1String("0")) {
    if (MMControl2.Mode() == MediaPlayer::ModeStopped) MMControl2.setCommand(QStringLiteral("close"));
    if (MMControl1.Mode() == MediaPlayer::ModeStopped) MMControl1.setCommand(QStringLiteral("close"));
  }

  // No overlap into a break, inside one, or at its end.
  const int spot = Chooser.BreakSpotCount;
  if ((BreakType == 1 && Chooser.SongsSinceBreak >= SongsBetweenBreaks) || (1 < spot && spot < MaxSpotsPerBreak) ||
      (spot >= MaxSpotsPerBreak && (LinerPlaybackOn == 1 || LinerPlaybackOn == 0)) || LiveBreakPending == 1 ||
      OverlapPending == 1)
    return;

  // From channel 1's last overlap + 1 seconds (any time, in a phase that sets no start point).
  const double tail = ChannelPhase == 1 ? records::Val(overlap) + 1 : std::numeric_limits<double>::infinity();
  // Only from an item playing on channel 1: with both channels closed the monitor starts the next.
  if (ChannelPhase != 2 && MMControl2.Mode() == MediaPlayer::ModeNotOpen && MMControl1.Mode() == kPlaying &&
      players::mayStartNow(startQuestion(players::StartPath::Overlap, tail)) == players::StartAnswer::Now) {
    ++EventCount;
    OverlapPending = 1;
    PlayNext();
  }
}

void RandomForm1::List1_Click() {
  const QString line = List1.Text();
  int digits = 0;
  while (digits < line.size() && digits < 4 && line[digits].isDigit()) ++digits;
  FirstEventNumber = line.left(digits).toInt();
  Label1.setCaption(QStringLiteral("Set First Event: (") + QString::number(FirstEventNumber) + u')');
}

// ---------------------------------------------------------------------------------------
// The console

void RandomForm1::pauseAction() {
  if (PausedFlag != 0) return;
  // The pause is measured on the clock itself, as the starts are: the monitor's last
  // reading may be older than the item (just started) or than the pause (a stop-set pause
  // begins at the clock), and a pause that seemed to end before it began counted a day.
  PauseStartClock = platform::time::clock().secondsSinceMidnight();
  PausedFlag = 1;
  console().pause(QStringLiteral("  AUDIO PAUSED...  Click Continue or ALT+C to Resume "));
}

void RandomForm1::continueAction(bool fromBeginNext, bool keepLiveBreak) {
  if (PausedFlag == 1) {
    const double now = platform::time::clock().secondsSinceMidnight();
    ItemStartClock = players::resumedItemStart(ItemStartClock, PauseStartClock, now, RequeuePending == 1, now);
    RequeuePending = 0;
    console().resume(players::playingText(players::RandomRules));
    if (StopSetDue == 1) Text1.setText(playbackText(StopSetDue, 33));
    PausedFlag = 0;
  }
  if (LiveBreakPending == 1 && !keepLiveBreak) {
    LiveBreakPending = 0;
    PausedFlag = 0;
    console().endLiveBreak();
    // The break is over: a crash from here on resumes the run with its next item.
    if (liveBreakHeld_) {
      liveBreakHeld_ = false;
      rewriteRunRecord();
    }
    // Begin Next starts the next item itself.
    if (fromBeginNext) return;
    // A live break still armed: the item in hand ends here, so that the next starts at once.
    for (MediaPlayer* p : {&MMControl1, &MMControl2})
      if (p->Mode() != MediaPlayer::ModeNotOpen) p->setCommand(QStringLiteral("Close"));
    // An overlap ended with them: left marked, no end rule would follow the next item's end.
    OverlapPending = 0;
    Channel2Outgoing = 0;
    PlayNext();
  }
}

void RandomForm1::beginNextAction(bool keepLiveBreak) {
  if (PausedFlag == 1) continueAction(true, keepLiveBreak);
  if (MMControl1.Mode() != MediaPlayer::ModeNotOpen) MMControl1.setCommand(QStringLiteral("Close"));
  if (MMControl2.Mode() != MediaPlayer::ModeNotOpen) {
    MMControl2.setCommand(QStringLiteral("Close"));
    OverlapPending = 0;
  }
  if (MMControl3.Mode() != MediaPlayer::ModeNotOpen) MMControl3.setCommand(QStringLiteral("Close"));
  ++EventCount;
  BeginNextRequested = 1;
  RequeueCommand.setEnabled(true);
  BeginNextCommand.setEnabled(true);
  // The box as it stands at this click: a pause asked for by an earlier click is not left over.
  PauseAfterStart = Check3.Value() == 1 ? 1 : 0;
  PlayNext();
}

void RandomForm1::PauseCommand_Click() {
  players::Busy busy(busy_);
  if (busy) pauseAction();
}

void RandomForm1::ContinueCommand_Click() {
  players::Busy busy(busy_);
  if (busy) continueAction();
}

void RandomForm1::BeginNextCommand_Click() {
  players::Busy busy(busy_);
  if (busy) beginNextAction();
}

void RandomForm1::RequeueCommand_Click() {
  players::Busy busy(busy_);
  if (!busy) return;
  // The current item goes back to its start; the outgoing one of an overlap or a hand-back
  // ends here, and the overlap with it, as when it plays out.
  const int current = ChannelPhase == 2 || ChannelPhase == 99 ? 2 : 1;
  if (console().requeue(current)) {
    if (current == 2 && OverlapPending == 1) ChannelPhase = 99;
    if (current == 1) {
      OverlapPending = 0;
      Channel2Outgoing = 0;
    }
  }
  RequeuePending = 1;
  pauseAction();
}

void RandomForm1::GoLive_Click() {
  LiveBreakPending = console().toggleGoLive(LiveBreakPending == 1) ? 1 : 0;
}

void RandomForm1::MMControl_Done() {
  players::Busy busy(busy_);
  if (!busy) return;
  if (LiveBreakPending == 1 || RequeuePending == 1 || PausedFlag == 1) return;
  continueAction();
}

void RandomForm1::MMControl_PlayClick() {
  players::Busy busy(busy_);
  if (busy) continueAction();
}

void RandomForm1::EndRunCommand_Click() {
  players::Busy busy(busy_);
  if (!busy) return;
  Text1.setText(QStringLiteral("Quitting on Event #: ") + QString::number(EventCount));
  // Nothing of this run plays or starts while a box of the ending is open.
  players::AirHold held(players::Player::Random);
  // A pick-list run on air takes the record back.
  players::endRun(List6, 'R', {players::endOfRunRecord(List6, 'R', players::Player::Random)});
  StopSetTemplate.clear();
  CurrentLengthText.clear();
  if (FirstEventNumber == 0) FirstEventNumber = 1;
  EventCount = FirstEventNumber;
  Chooser.startRun();
  BeginNextRequested = 0;
  // A run ended in a pause or a live break starts cleanly next time.
  resetRunFlags();
  RestartPending = 1;
  RunActive = 0;
  unload();
}

void RandomForm1::Command3_Click() {
  if (SettingsHidden == 0) {
    List4.setVisible(false);
    Command5.setVisible(false);
    Command3.setCaption(QStringLiteral("Show Setti&ngs"));
    SettingsHidden = 1;
  } else {
    Command3.setCaption(QStringLiteral("Hide Setti&ngs"));
    List4.setVisible(true);
    Command5.setVisible(true);
    SettingsHidden = 0;
  }
}

void RandomForm1::Command1_Click() {
  if (TextEditorShown == 0) {
    Text4.setVisible(true);
    Command5.setVisible(false);
    Text4.SetFocus();
    TextEditorShown = 1;
    Command1.setCaption(QStringLiteral("Hide"));
    Command1.setPicture(QPixmap());  // the caption takes the small button's room
  } else {
    Text4.setVisible(false);
    if (SettingsHidden == 0) Command5.setVisible(true);
    Command1.setCaption(QString());
    Command1.setPicture(players::notesPicture());
    TextEditorShown = 0;
  }
}

// ---------------------------------------------------------------------------------------
// Timed start

players::StartTimePanel RandomForm1::panel() {
  return {TimeFrame2, TimeList1, TimeList2, TimeList3, TimeLabel6, Label2, Timer1, StartTimeText};
}

void RandomForm1::Command4_Click() { panel().open(); }
void RandomForm1::TimeList_Click() { panel().listClick(); }
void RandomForm1::TimeCommand1_Click() { panel().done(); }
void RandomForm1::TimeCommand2_Click() { panel().cancel(); }

void RandomForm1::Timer1_Timer() {
  players::Busy busy(busy_);
  if (!busy) return;
  // Its minute during a run: the timer goes idle and the run goes on.
  if (panel().due() && RunActive == 0) Start_Click();
}
