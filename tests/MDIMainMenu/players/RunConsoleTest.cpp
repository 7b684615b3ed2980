// The run code both players share, on a small window of its own with real players.
#include "MDIMainMenu/players/RunConsole.h"
#include "MDIMainMenu/players/StartTimePanel.h"
#include "WindowTestKit.h"
#include "platform/audio/AudioEngine.h"
#include "records/Paths.h"

namespace {

using platform::audio::MediaPlayer;
using players::Channels;

class ConsoleForm : public ui::Form {
 public:
  ui::TextBox Text1{this};
  ui::CommandButton PauseCommand{this}, ContinueCommand{this}, BeginNextCommand{this}, RequeueCommand{this},
      GoLive{this};
  ui::ControlArray<ui::Label> CurrLabel{this};
  ui::ControlArray<ui::Label> Label6{this};
  ui::ListBox List6{this};
  ui::Frame TimeFrame2{this};
  ui::ListBox TimeList1{this}, TimeList2{this}, TimeList3{this};
  ui::Label TimeLabel6{this}, Label2{this};
  ui::WindowTimer Timer1{this};
  QString StartTimeText;
  int starts = 0;
  MediaPlayer MMControl1, MMControl2, MMControl3, MMControl4;

  Channels channels() { return {&MMControl1, &MMControl2, &MMControl3, &MMControl4}; }
  players::Console console() {
    return {Text1, PauseCommand, ContinueCommand, BeginNextCommand, RequeueCommand, GoLive, CurrLabel, channels()};
  }
  players::StartTimePanel panel() {
    return {TimeFrame2, TimeList1, TimeList2, TimeList3, TimeLabel6, Label2, Timer1, StartTimeText};
  }

 protected:
  void build() override {
    Text1.create(*this, 0, 0, 6000, 300);
    PauseCommand.create(*this, "&Pause", 0, 400, 900, 300);
    ContinueCommand.create(*this, "&Continue", 1000, 400, 900, 300);
    BeginNextCommand.create(*this, "&Begin Next", 2000, 400, 900, 300);
    RequeueCommand.create(*this, "Re-&Queue", 3000, 400, 900, 300);
    GoLive.create(*this, "Go &Live Next", 4000, 400, 900, 300);
    for (int i = 0; i <= 4; ++i) CurrLabel.add(i).create(*this, "", 0, 800 + i * 250, 3000, 240);
    const char* names[] = {"Channel # 1", "Channel  # 2", "Channel # 3", "Channel # 4"};
    for (int i = 0; i <= 3; ++i) Label6.add(i).create(*this, names[i], 3200, 800 + i * 250, 1500, 240);
    List6.create(*this, 0, 2200, 3000, 900);
    Label2.create(*this, "Start Time: (MANUAL)", 0, 3200, 3000, 240);
    TimeFrame2.create(*this, "Set Start Time", 0, 3500, 4000, 2000);
    TimeFrame2.setVisible(false);
    TimeList1.create(TimeFrame2, 0, 200, 700, 900);
    TimeList2.create(TimeFrame2, 800, 200, 700, 900);
    TimeList3.create(TimeFrame2, 1600, 200, 700, 900);
    TimeLabel6.create(TimeFrame2, "Selected =", 0, 1200, 2400, 240);
    Timer1.create(0, true);
    auto click = [this] { panel().listClick(); };
    TimeList1.onClick = click;
    TimeList2.onClick = click;
    TimeList3.onClick = click;
    Timer1.onTimer = [this] {
      if (panel().due()) ++starts;
    };
  }
};

class RunConsoleTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    event([&] { f().show(); });
  }
  static ConsoleForm& f() { return forms::get<ConsoleForm>(); }
  static void render(int ms) { platform::audio::AudioEngine::instance().render(44100 * ms / 1000); }
  static void openOn(MediaPlayer& mm, const QString& file, int ms = 3000) {
    writeWav(file, ms);
    mm.setFileName(file);
    mm.setCommand("Open");
    mm.setCommand("Play");
  }
  static QStringList items(ui::ListBox& l) {
    QStringList v;
    for (int i = 0; i < l.ListCount(); ++i) v << l.List(i);
    return v;
  }
};

TEST_F(RunConsoleTest, ElapsedSecondsCountAcrossMidnight) {
  struct Case {
    double from, to, seconds;
  } const cases[] = {{100, 130.5, 30.5}, {86390, 20, 30}, {0, 0, 0}, {86399.9, 0.1, 0.2}};
  for (const Case& c : cases) EXPECT_NEAR(players::secondsBetween(c.from, c.to), c.seconds, 1e-9) << c.from;
  EXPECT_EQ(players::elapsedCaption(12.25), " Elapsed: 12.3");
  // Continue: the pause is left out, across midnight too; a re-queued item counts from now.
  EXPECT_DOUBLE_EQ(players::resumedItemStart(86380, 86390, 20, false, 21), 86380 + 30);
  EXPECT_DOUBLE_EQ(players::resumedItemStart(100, 110, 140, true, 141), 141);
}

TEST_F(RunConsoleTest, ChannelLabelsFollowOpenAndClosedOnly) {
  auto& w = f();
  players::showChannels(w.Label6, w.channels());
  EXPECT_EQ(w.Label6[0].Caption(), "Ch-1 = Closed");
  EXPECT_EQ(w.Label6[3].Caption(), "Ch-4 = Closed");
  openOn(w.MMControl2, "D:\\ZDWAVE\\M2.wav");
  players::showChannels(w.Label6, w.channels());
  EXPECT_EQ(w.Label6[1].Caption(), "Ch-2 = Open");
  w.MMControl2.setCommand("Pause");  // paused: the label keeps its caption
  w.MMControl1.setFileName("D:\\ZDWAVE\\M2.wav");
  w.MMControl1.setCommand("Open");  // stopped: kept too
  players::showChannels(w.Label6, w.channels());
  EXPECT_EQ(w.Label6[0].Caption(), "Ch-1 = Closed");
  EXPECT_EQ(w.Label6[1].Caption(), "Ch-2 = Open");
}

TEST_F(RunConsoleTest, CompetingOverlapGuardByEachPlayersRule) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(13, 5, 9)));
  struct Case {
    const char* one;
    const char* two;
    int played;  // ms both have played
    players::PlayerRules rules;
    bool fires;
  } const cases[] = {
      {"D:\\ZDWAVE\\M1.wav", "D:\\ZDWAVE\\M2.wav", 500, players::PickListRules, true},
      {"D:\\ZDWAVE\\M1.wav", "D:\\ZDWAVE\\M2.wav", 1000, players::PickListRules, false},
      {"D:\\ZDWAVE\\M1.wav", "D:\\ZDWAVE\\M2.wav", 1000, players::RandomRules, true},
      {"D:\\ZDWAVE\\M1.wav", "D:\\ZDWAVE\\LA.wav", 100, players::RandomRules, false},  // a song and a liner
      {"D:\\ZDWAVE\\S1.wav", "D:\\ZDWAVE\\M2.wav", 100, players::PickListRules, false},
      {"D:\\ZDWAVE\\m1.wav", "D:\\ZDWAVE\\M2.wav", 100, players::PickListRules, false},  // capital M only
  };
  int lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " " + c.two + " " + std::to_string(c.played));
    auto& w = f();
    w.MMControl1.setCommand("Close");
    w.MMControl2.setCommand("Close");
    w.List6.Clear();
    openOn(w.MMControl1, c.one);
    openOn(w.MMControl2, c.two);
    render(c.played);
    EXPECT_EQ(players::competingOverlapGuard(w.channels(), w.List6, c.rules), c.fires);
    EXPECT_EQ(w.MMControl2.Mode(), c.fires ? MediaPlayer::ModeNotOpen : MediaPlayer::ModePlaying);
    EXPECT_EQ(items(w.List6), c.fires ? QStringList{"Competing Overlap Aborted"} : QStringList{});
    if (c.fires) ++lines;
    const QStringList log = lines == 0 ? QStringList{} : this->lines(records::paths::ZdErrorLog());
    ASSERT_EQ(log.size(), lines);
    if (c.fires) {
      EXPECT_EQ(log.last(), QString("\"%1 01-05-26 1:05:09 p Competing Overlap Aborted\"").arg(c.rules.logSource));
    }
  }
  // Only one channel playing: nothing.
  auto& w = f();
  w.MMControl2.setCommand("Close");
  EXPECT_FALSE(players::competingOverlapGuard(w.channels(), w.List6, players::RandomRules));
}

TEST_F(RunConsoleTest, PauseResumeAndRequeueActOnThePlayingChannels) {
  auto& w = f();
  openOn(w.MMControl1, "D:\\ZDWAVE\\M1.wav");
  openOn(w.MMControl2, "D:\\ZDWAVE\\M2.wav");
  render(500);
  auto c = w.console();
  c.pause("  AUDIO PAUSED...  Click Continue or ALT+C to Resume M1");
  EXPECT_EQ(w.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(w.MMControl2.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(w.MMControl3.Mode(), MediaPlayer::ModeNotOpen);
  for (ui::CommandButton* b : {&w.PauseCommand, &w.RequeueCommand, &w.GoLive}) EXPECT_FALSE(b->Enabled());
  EXPECT_EQ(w.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume M1");
  render(500);
  EXPECT_EQ(w.MMControl1.Position(), 500);

  c.resume(players::playingText(players::PickListRules));
  EXPECT_EQ(w.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(w.MMControl2.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(w.Text1.Text(), QString(50, ' ') + "Digital Audio Playback in Progress");
  EXPECT_EQ(players::playingText(players::RandomRules), QString(48, ' ') + "Digital Audio Playback in Progress");
  for (ui::CommandButton* b : {&w.PauseCommand, &w.RequeueCommand, &w.GoLive, &w.BeginNextCommand})
    EXPECT_TRUE(b->Enabled());

  // The current item on channel 1 goes back to its start; the outgoing one on channel 2 ends.
  EXPECT_TRUE(c.requeue(1));  // channel 3 is not open: "Prev" there does nothing
  c.pause("p");
  EXPECT_EQ(w.MMControl1.Position(), 0);
  EXPECT_EQ(w.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(w.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  // The current item on channel 2, nothing outgoing: only the rewind.
  c.resume("r");
  openOn(w.MMControl2, "D:\\ZDWAVE\\M2.wav");
  w.MMControl1.setCommand("Close");
  render(500);
  EXPECT_FALSE(c.requeue(2));
  EXPECT_EQ(w.MMControl2.Position(), 0);
  EXPECT_EQ(w.MMControl2.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(RunConsoleTest, GoLiveToggleAndTheLiveBreakScreen) {
  auto& w = f();
  auto c = w.console();
  EXPECT_TRUE(c.toggleGoLive(false));
  EXPECT_EQ(w.GoLive.Caption(), "Cancel &Live");
  EXPECT_EQ(w.Text1.Text(), QString(36, ' ') + "Going Live After Current Selection Ends");
  EXPECT_EQ(w.Text1.BackColor(), ui::qbColor(14));
  EXPECT_FALSE(c.toggleGoLive(true));
  EXPECT_EQ(w.GoLive.Caption(), "Go &Live Next");
  EXPECT_EQ(w.Text1.Text(), QString(61, ' ') + "Live Cancelled!");
  EXPECT_EQ(w.Text1.BackColor(), ui::rgb(192, 255, 192));

  c.toggleGoLive(false);
  c.showLiveBreak();
  EXPECT_EQ(w.Text1.Text(), "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume");
  EXPECT_EQ(w.GoLive.Caption(), "LIVE NOW!");
  EXPECT_FALSE(w.GoLive.Enabled());
  EXPECT_FALSE(w.PauseCommand.Enabled());
  EXPECT_EQ(w.CurrLabel[0].Caption(), " LIVE !");
  c.endLiveBreak();
  EXPECT_EQ(w.GoLive.Caption(), "Go &Live Next");
  EXPECT_TRUE(w.GoLive.Enabled());
  EXPECT_TRUE(w.PauseCommand.Enabled());
  EXPECT_EQ(w.Text1.BackColor(), ui::rgb(192, 255, 192));
}

TEST_F(RunConsoleTest, StartTimePanelArmsAndFiresAtItsMinute) {
  struct Case {
    QTime now;  // the clock when armed
    int hour, minute, half;  // list indexes; -1 none chosen
    QString text;
    int msToStart;  // -1: refused
  } const cases[] = {
      {QTime(11, 59, 0), 11, 0, 1, "12:00 PM", 60000},  // noon
      {QTime(23, 59, 30), 11, 0, 0, "12:00 AM", 30000},  // midnight
      {QTime(18, 29, 59, 800), 5, 30, 1, "06:30 PM", 200},
      {QTime(8, 0), 8, -1, 1, "09: PM", -1},  // hour and PM only: the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    auto& w = f();
    clock.set(QDateTime(QDate(2026, 1, 5), c.now));
    w.starts = 0;
    w.panel().cancel();  // each case from a manual start: the panel opens with a time set before selected
    w.panel().open();
    w.panel().open();  // open already: no second set of items
    EXPECT_EQ(w.TimeList1.ListCount(), 12);
    EXPECT_EQ(w.TimeList2.ListCount(), 60);
    EXPECT_EQ(w.TimeList2.List(59), "59");
    event([&] {
      w.TimeList1.setListIndex(c.hour);
      if (c.minute >= 0) w.TimeList2.setListIndex(c.minute);
      w.TimeList3.setListIndex(c.half);
    });
    EXPECT_EQ(w.TimeLabel6.Caption(), "Selected = " + c.text);
    if (c.msToStart < 0) {
      boxes().expectMsgBox(platform::vbOK);
      w.panel().done();
      EXPECT_EQ(lastBox().text, "You must highlight the hour, minute, and AM or PM");
      EXPECT_EQ(lastBox().style, platform::vbOKOnly);
      EXPECT_TRUE(w.TimeFrame2.Visible());
      w.panel().cancel();
      EXPECT_EQ(w.Label2.Caption(), "Start Time = (MANUAL)");
      EXPECT_FALSE(w.TimeFrame2.Visible());
      EXPECT_EQ(w.TimeList1.ListCount(), 0);
      continue;
    }
    w.panel().done();
    EXPECT_EQ(w.Label2.Caption(), "Start Time = " + c.text);
    EXPECT_FALSE(w.TimeFrame2.Visible());
    EXPECT_EQ(w.Timer1.Interval(), 500);
    clock.advance(c.msToStart - 1);
    EXPECT_EQ(w.starts, 0);
    clock.advance(500);
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.Timer1.Interval(), 0);
    clock.advance(60000);
    EXPECT_EQ(w.starts, 1);
  }
}

TEST_F(RunConsoleTest, BusyDropsANestedTickAndOutputWatchReportsOnce) {
  bool busy = false;
  {
    players::Busy outer(busy);
    EXPECT_TRUE(static_cast<bool>(outer));
    players::Busy inner(busy);
    EXPECT_FALSE(static_cast<bool>(inner));
  }
  EXPECT_FALSE(busy);

  QStringList reports;
  players::OutputWatch watch([&](const QString& line) { reports << line; });
  auto& engine = platform::audio::AudioEngine::instance();
  emit engine.outputFault("device gone");
  emit engine.outputRestored();
  EXPECT_EQ(reports, QStringList({" Audio Output Lost: device gone", " Audio Output Restored"}));
}

}  // namespace
