// The run by the timers and the console: the monitor's end rules, the overlap cycle and its
// guard, Pause, Continue, Re-Queue, Go Live, Begin Next, End Run, QUIT, the settings
// switches and the timed start, with real players on short files and the engine rendered
// by the test.
#include <functional>
#include <memory>

#include "RandomFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/time/Clock.h"
#include "records/Numbers.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

using platform::audio::MediaPlayer;

class RunTest : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 1000);
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    RandomTest::TearDown();
  }

  // `n` songs M1..Mn of `seconds` each on drive D; the draws walk through the pool.
  void songs(int n, double seconds) {
    for (int i = 1; i <= n; ++i) {
      const QString id = "M" + QString::number(i);
      writeRecord(id, {QString::number(seconds), id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
      writeWav("D:\\ZDWAVE\\" + id + ".wav", static_cast<int>(seconds * 1000));
    }
    std::vector<double> v;
    for (int i = 0; i < 997; ++i) v.push_back(((i * 7919) % 997) / 997.0);
    rnd = std::make_unique<platform::time::ScriptedRandom>(v);
    platform::time::setRandom(rnd.get());
  }
  RandomForm1& startRun(const QString& overlap = "0") {
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, overlap);
    // A fresh run, not the resume of the run an earlier case left in the restart record.
    records::writeClearedRestartRecord();
    open();
    event([this] { player().Start.click(); });
    return player();
  }
  // Plays `ms` in steps of 10 ms: the audio, then the clock, so that each tick sees the audio
  // played up to its time. Each start is noted as "<channel>:<phase>".
  void play(int ms) {
    auto& p = player();
    for (int done = 0; done < ms; done += 10) {
      platform::audio::AudioEngine::instance().render(441);
      clock.advance(10);
      if (!p.isLoaded()) continue;
      const int lines = loggedLines_();
      if (lines != logged_) {
        logged_ = lines;
        starts << QString::number(p.ChannelPhase);
      }
      if (phases.isEmpty() || phases.last() != p.ChannelPhase) phases << p.ChannelPhase;
    }
  }
  static QStringList dayLog(const QString& day = "Mon") { return lines("C:\\ZDTEMPLT\\" + day + ".LOG"); }
  static QStringList errorLog() { return lines(paths::ZdErrorLog()); }
  static void click(ui::CommandButton& b) { event([&] { b.click(); }); }
  // "Set Start &Time", the hour, the minute and AM or PM picked, "&Done".
  static void armStartTime(RandomForm1& p, const QString& hour, const QString& minute, const QString& half) {
    click(p.Command4);
    event([&] {
      p.TimeList1.setText(hour);
      p.TimeList2.setText(minute);
      p.TimeList3.setText(half);
    });
    click(p.TimeCommand1);
  }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
  QStringList starts;  // the channel phase right after each logged start
  QList<int> phases;   // ChannelPhase as it changed
  int logged_ = 0;
  testsupport::LineCount loggedLines_{"C:\\ZDTEMPLT\\Mon.LOG"};
};

TEST_F(RunTest, ThirtyItemsByTicksAlone) {
  {
    SCOPED_TRACE("overlap 0: each item follows the end of the one before on channel 1");
    songs(40, 1);
    auto& p = startRun("0");
    EXPECT_EQ(p.Timer3.Interval(), 0);
    play(40 * 1000);
    EXPECT_GE(dayLog().size(), 30);
    EXPECT_EQ(starts.count("2"), 0);
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  }
}

TEST_F(RunTest, OverlapCycle) {
  // Songs of 16.1 s, overlap 4: Y starts on channel 2 at the overlap tick that finds X at
  // 11.1 s or more (X is past 10 s: no competing songs); X ends (phase 99); Z starts on
  // channel 1 when Y has 5 s left by the clock; Y plays out on channel 2.
  songs(30, 16.1);
  auto& p = startRun("4");
  EXPECT_EQ(p.Timer3.Interval(), 1000);
  play(11500);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  play(1000);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "Y on channel 2";
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "X plays out";
  EXPECT_EQ(p.ChannelPhase, 2);
  EXPECT_EQ(p.EventCount, 2);
  play(330 * 1000);  // 30 items
  EXPECT_GE(dayLog().size(), 30);
  EXPECT_TRUE(errorLog().isEmpty());
  EXPECT_EQ(phases.mid(0, 8), (QList<int>{1, 2, 99, 1, 2, 99, 1, 2}));
  EXPECT_EQ(starts.mid(0, 6), (QStringList{"1", "2", "1", "2", "1", "2"}));
}

TEST_F(RunTest, CompetingOverlapGuard) {
  struct Case {
    const char* name;
    QString second;  // the item opened on channel 2
    bool aborted;
  };
  const Case cases[] = {{"two songs", "M2", true}, {"a song and a liner", "LA", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    if (exists(paths::ZdErrorLog())) platform::fs::Kill(paths::ZdErrorLog());
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(13, 5, 9)));
    songs(2, 30);
    auto& p = startRun("4");
    event([&] {
      p.MMControl2.setFileName(c.second.startsWith('M') ? "D:\\ZDWAVE\\" + c.second + ".wav"
                                                         : "C:\\ZDWAVE\\" + c.second + ".wav");
      p.MMControl2.setCommand("Open");
      p.MMControl2.setCommand("Play");
    });
    play(1000);
    EXPECT_EQ(p.MMControl2.Mode(), c.aborted ? MediaPlayer::ModeNotOpen : MediaPlayer::ModePlaying);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    if (c.aborted) {
      EXPECT_EQ(p.List6.List(1), "Competing Overlap Aborted");
      EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 1:05:10 p Competing Overlap Aborted\""});
    } else {
      EXPECT_TRUE(errorLog().isEmpty());
    }
  }
}

TEST_F(RunTest, OverlapTickWithBothChannelsClosedOpensNothing) {
  songs(5, 30);
  auto& p = startRun("4");
  // Both channels closed (a failed start, the end of a stop set): the overlap tick that comes
  // before the monitor starts nothing, and the monitor then starts one item.
  event([&] {
    p.MMControl1.setCommand("Close");
    p.Timer3_Timer();
  });
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.EventCount, 1);
  play(300);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(dayLog().size(), 2);
}

TEST_F(RunTest, PauseContinueAndRequeue) {
  songs(5, 60);
  auto& p = startRun();
  play(5000);
  click(p.PauseCommand);
  EXPECT_EQ(p.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume ");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_FALSE(p.PauseCommand.Enabled());
  click(p.PauseCommand);  // the second Pause changes nothing
  EXPECT_EQ(p.PausedFlag, 1);
  play(30000);
  const double position = p.MMControl1.Position();
  click(p.ContinueCommand);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress");
  play(1000);
  EXPECT_NEAR(p.ElapsedSeconds, 6.0, 0.3) << "the pause is left out";
  EXPECT_NEAR(p.MMControl1.Position(), position + 1000, 50);

  click(p.RequeueCommand);
  EXPECT_EQ(p.MMControl1.Position(), 0);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(p.RequeuePending, 1);
  play(2000);
  // The end-of-file notification changes nothing while re-queued.
  event([&] { p.MMControl_Done(); });
  EXPECT_EQ(p.PausedFlag, 1);
  click(p.ContinueCommand);
  play(1000);
  EXPECT_NEAR(p.ElapsedSeconds, 1.0, 0.3) << "the re-queued item counts from zero";
  EXPECT_NEAR(p.MMControl1.Position(), 1000, 50);
  EXPECT_EQ(dayLog().size(), 1);
}

TEST_F(RunTest, RequeueInAnOverlapOrAHandBackBringsBackTheCurrentItemAlone) {
  // Songs of 16.1 s, overlap 4 (the cycle of OverlapCycle). Re-Queue pressed just after Y
  // started on channel 2 under X's end, or just after Z started on channel 1 under Y's end:
  // the current item goes back to its start and the outgoing one ends. After Continue only
  // the current item sounds, the guard cuts nothing, the outgoing item never sounds again,
  // and the overlap cycle goes on. Pressed once X has ended while Y plays on alone on channel 2
  // (before the hand-back): Y goes back to its start, nothing is closed.
  struct Case {
    const char* what;
    bool handBack;
    bool outgoingEnded;
  };
  for (const Case& c : {Case{"overlap onto channel 2", false, false}, Case{"hand-back to channel 1", true, false},
                        Case{"overlap onto channel 2, the outgoing item ended", false, true}}) {
    SCOPED_TRACE(c.what);
    testsupport::runResetHooks();
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    if (exists("C:\\ZDTEMPLT\\Mon.LOG")) platform::fs::Kill("C:\\ZDTEMPLT\\Mon.LOG");
    logged_ = 0;
    songs(30, 16.1);
    auto& p = startRun("4");
    const auto idOn = [](MediaPlayer& mm) { return mm.FileName().section('\\', -1).section('.', 0, 0); };
    const auto until = [&](const std::function<bool()>& done, int limitMs) {
      for (int t = 0; t < limitMs && !done(); t += 10) play(10);
      return done();
    };
    ASSERT_TRUE(until([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 14000));
    if (c.handBack) {
      ASSERT_TRUE(until([&] { return p.Channel2Outgoing == 1 && p.MMControl1.Mode() == MediaPlayer::ModePlaying; },
                        14000));
    }
    play(300);
    MediaPlayer& current = c.handBack ? p.MMControl1 : p.MMControl2;
    MediaPlayer& other = c.handBack ? p.MMControl2 : p.MMControl1;
    ASSERT_EQ(other.Mode(), MediaPlayer::ModePlaying) << "the outgoing item still sounds";
    const QString outgoing = idOn(other);
    if (c.outgoingEnded) {
      ASSERT_TRUE(until([&] { return other.Mode() == MediaPlayer::ModeNotOpen; }, 6000));
      play(300);
      ASSERT_EQ(current.Mode(), MediaPlayer::ModePlaying) << "the song on air plays on alone";
    }
    const QString requeued = idOn(current);
    const int lines = dayLog().size();
    click(p.RequeueCommand);
    EXPECT_EQ(other.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(current.Mode(), MediaPlayer::ModePaused);
    EXPECT_EQ(current.Position(), 0);
    play(2000);
    click(p.ContinueCommand);
    EXPECT_EQ(other.Mode(), MediaPlayer::ModeNotOpen) << "only the current item sounds";
    // The next 40 s: the outgoing item never sounds again, the re-queued one plays from its
    // start to its end once, and the cycle goes on with new items on both channels.
    bool outgoingAgain = false;
    for (int t = 0; t < 40000; t += 10) {
      play(10);
      for (MediaPlayer* mm : {&p.MMControl1, &p.MMControl2})
        if (mm->Mode() == MediaPlayer::ModePlaying && idOn(*mm) == outgoing) outgoingAgain = true;
      if (t == 1500) {
        EXPECT_EQ(current.Mode(), MediaPlayer::ModePlaying);
        EXPECT_EQ(idOn(current), requeued);
        EXPECT_NEAR(current.Position(), 1510, 60);
      }
    }
    EXPECT_FALSE(outgoingAgain);
    EXPECT_FALSE(items(p.List6).contains("Competing Overlap Aborted"));
    EXPECT_GE(dayLog().size(), lines + 2) << "the run goes on";
    QStringList ids;
    for (const QString& l : dayLog()) ids << l.section(',', 2, 2).remove('"');
    EXPECT_EQ(ids.count(outgoing), 1);
    EXPECT_EQ(ids.count(requeued), 1);
    event([&] { p.EndRunCommand.click(); });
  }
}

TEST_F(RunTest, APauseBeforeTheMonitorsFirstTickCountsOnlyItself) {
  songs(5, 60);
  auto& p = startRun();
  click(p.PauseCommand);  // at once: the monitor has not ticked in this run yet
  play(2000);
  click(p.ContinueCommand);
  play(1000);
  EXPECT_NEAR(p.ElapsedSeconds, 1.0, 0.3) << "the pause is left out, and nothing else";
  EXPECT_EQ(p.CurrLabel[3].Caption(), " Elapsed: " + QString::number(p.ElapsedSeconds, 'f', 1));
}

TEST_F(RunTest, GoLive) {
  songs(5, 2);
  auto& p = startRun();
  {
    SCOPED_TRACE("armed, then cancelled: the run goes on at the end of the item");
    click(p.GoLive);
    EXPECT_EQ(p.GoLive.Caption(), "Cancel &Live");
    EXPECT_EQ(p.Text1.Text(), QString(36, ' ') + "Going Live After Current Selection Ends");
    EXPECT_EQ(p.Text1.BackColor(), ui::rgb(255, 255, 0));
    click(p.GoLive);
    EXPECT_EQ(p.Text1.Text(), QString(61, ' ') + "Live Cancelled!");
    EXPECT_EQ(p.LiveBreakPending, 0);
    play(2500);
    EXPECT_EQ(dayLog().size(), 2);
  }
  {
    SCOPED_TRACE("taken at the end of the item: nothing plays or is logged until Continue");
    click(p.GoLive);
    play(3000);
    EXPECT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
    EXPECT_EQ(p.Text1.Text(), "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume");
    EXPECT_EQ(p.GoLive.Caption(), "LIVE NOW!");
    EXPECT_FALSE(p.GoLive.Enabled());
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    event([&] { p.MMControl_Done(); });
    play(10000);
    EXPECT_EQ(dayLog().size(), 2);
    click(p.ContinueCommand);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
    EXPECT_EQ(p.Text1.BackColor(), ui::rgb(192, 255, 192));
    EXPECT_EQ(dayLog().size(), 3);
  }
  {
    SCOPED_TRACE("Continue while the item still plays: the next item at once, one line");
    play(500);
    click(p.GoLive);
    click(p.ContinueCommand);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.MMControl1.Position(), 0);
    EXPECT_EQ(dayLog().size(), 4);
    EXPECT_EQ(p.LiveBreakPending, 0);
  }
}

// Continue ends a live break with no item playable (the audio gone meanwhile): the screen says
// that nothing plays and why, never an item's lines or a green "in progress", until an item
// starts again; then the lines are that item's.
TEST_F(RunTest, AfterALiveBreakWithNothingPlayableTheScreenSaysSoUntilAnItemStarts) {
  songs(3, 2);
  auto& p = startRun();
  click(p.GoLive);
  play(3000);
  ASSERT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
  for (const char* f : {"D:\\ZDWAVE\\M1.wav", "D:\\ZDWAVE\\M2.wav", "D:\\ZDWAVE\\M3.wav", "C:\\ZDWAVE\\LA.wav",
                        "C:\\ZDWAVE\\LB.wav", "C:\\ZDWAVE\\LL1.wav", "C:\\ZDWAVE\\LL2.wav"})
    platform::fs::Kill(f);
  play(2000);
  click(p.ContinueCommand);
  for (int look = 0; look < 3; ++look) {
    SCOPED_TRACE(look);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_FALSE(p.Text1.Text().contains("Playback in Progress")) << p.Text1.Text().toStdString();
    EXPECT_TRUE(p.Text1.Text().contains("NOTHING PLAYING")) << p.Text1.Text().toStdString();
    EXPECT_NE(p.Text1.BackColor(), ui::rgb(192, 255, 192));
    EXPECT_EQ(p.CurrLabel[0].Caption(), " Nothing Playing");
    EXPECT_TRUE(p.CurrLabel[1].Caption().startsWith(" D:\\ZDWAVE\\M") && p.CurrLabel[1].Caption().endsWith(" = Empty!!!")) << p.CurrLabel[1].Caption().toStdString();
    EXPECT_EQ(p.CurrLabel[3].Caption(), " Elapsed: ");
    EXPECT_EQ(p.CurrLabel[4].Caption(), " ");
    play(6000);  // a retry every 5 s
  }
  writeWav("D:\\ZDWAVE\\M2.wav", 2000);  // the drive is back
  play(6000);
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.CurrLabel[0].Caption(), " M2  Artist");
  EXPECT_EQ(p.CurrLabel[4].Caption(), "(D:\\ZDWAVE\\M2.wav)");
  EXPECT_EQ(p.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress");
  EXPECT_EQ(p.Text1.BackColor(), ui::rgb(192, 255, 192));
  EXPECT_TRUE(p.CurrLabel[3].Caption().startsWith(" Elapsed: ")) << p.CurrLabel[3].Caption().toStdString();
  EXPECT_LT(records::Val(p.CurrLabel[3].Caption().mid(10)), 6.0);
}

TEST_F(RunTest, BeginNext) {
  songs(8, 30);
  auto& p = startRun();
  {
    SCOPED_TRACE("with the Begin Next pause: the next item is held at the next tick");
    event([&] { p.Check3.setValue(1); });
    play(1000);
    click(p.BeginNextCommand);
    EXPECT_EQ(dayLog().size(), 2);
    EXPECT_EQ(p.EventCount, 2);
    play(300);
    EXPECT_EQ(p.PausedFlag, 1);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
    EXPECT_LT(p.MMControl1.Position(), 500);
    event([&] { p.Check3.setValue(0); });
  }
  {
    SCOPED_TRACE("while paused: the paused item ends and the next starts");
    click(p.BeginNextCommand);
    EXPECT_EQ(p.PausedFlag, 0);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(dayLog().size(), 3);
  }
  {
    SCOPED_TRACE("during a taken live break: one item starts, not two");
    click(p.GoLive);
    click(p.BeginNextCommand);  // the item ends now: the live break is taken
    EXPECT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
    click(p.BeginNextCommand);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(dayLog().size(), 4);
    EXPECT_EQ(p.LiveBreakPending, 0);
    EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
  }
}

TEST_F(RunTest, EndRunAndQuit) {
  songs(5, 30);
  auto& p = startRun();
  play(500);
  click(p.PauseCommand);
  click(p.EndRunCommand);
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(file(paths::ResetDta()), "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n");
  EXPECT_EQ(p.RestartPending, 1);
  EXPECT_EQ(p.PausedFlag, 0);
  EXPECT_EQ(p.EventCount, 1);

  // Opened again: START plays on past its first item.
  open();
  click(p.Start);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  play(31000);
  EXPECT_EQ(dayLog().size(), 3);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  click(p.EndRunCommand);

  // QUIT before a run: the record cleared, no channel command, the window closed. (A random
  // run's record would resume that run as the window opens.)
  records::writePickListRestartRecord("MON.TPT", 12);
  open();
  EXPECT_TRUE(p.Command2.Visible());
  click(p.Command2);
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(file(paths::ResetDta()), "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n");

  // A record that cannot be written: its line. A record already cleared has nothing to undo:
  // no box, and the window closes.
  open();
  platform::fs::injectCommitFault(paths::ResetDta(), 70);
  click(p.Command2);
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(errorLog().last(), "\"R 01-05-26 10:00:31 a C:\\ZEDRA\\RESET.DTA Not Written: Permission denied (70)\"");
  EXPECT_EQ(boxes().transcript().size(), 0u);

  // A record naming a run of this player: the box, and Cancel leaves it.
  platform::fs::clearFaults();
  records::writeRandomRestartRecord("");
  open();
  platform::fs::injectFault(paths::ResetDta(), 70);
  boxes().expectMsgBox(platform::vbCancel);
  click(p.Command2);
  platform::fs::clearFaults();
  EXPECT_FALSE(p.isLoaded());
  EXPECT_TRUE(lastBox().text.contains("C:\\ZEDRA\\RESET.DTA Not Written: Permission denied (70)"));
  EXPECT_TRUE(records::currentRestartRecord().isRandomRun());
}

TEST_F(RunTest, SettingsSwitches) {
  songs(2, 30);
  settings("0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
  open();
  auto& p = player();
  settings("0\r\n0\r\n7\r\n2\r\n1\r\n0\r\n1\r\n1\r\n1\r\n0\r\n");
  click(p.Command5);
  EXPECT_EQ(items(p.List4).mid(2),
            (QStringList{"No. Songs Between Liners = 3", "No. Songs Between Breaks = 7", "Max. Spots in Each Break = 2",
                         "Start Internal Break w/ Liner: YES", "End Internal Break w/ Liner: YES",
                         "Liner Playback Disabled: NO", "Break Playback Disabled: NO"}));
  click(p.Command3);
  EXPECT_FALSE(p.List4.Visible());
  EXPECT_FALSE(p.Command5.Visible());
  EXPECT_EQ(p.Command3.Caption(), "Show Setti&ngs");
  EXPECT_FALSE(p.Command1.Picture().isNull()) << "the text editor button shows a picture";
  click(p.Command1);
  EXPECT_TRUE(p.Text4.Visible());
  EXPECT_EQ(p.Command1.Caption(), "Hide");
  click(p.Command1);
  EXPECT_FALSE(p.Text4.Visible());
  EXPECT_FALSE(p.Command1.Picture().isNull());
  EXPECT_FALSE(p.Command5.Visible()) << "the settings are still hidden";
  click(p.Command3);
  EXPECT_TRUE(p.Command5.Visible());
  EXPECT_EQ(p.Command3.Caption(), "Hide Setti&ngs");
}

TEST_F(RunTest, FirstEventFromTheStopSetList) {
  songs(2, 30);
  open();
  auto& p = player();
  // Entry 1 is a local break: its id is a clock time, and only the number before the blank counts.
  const struct {
    const char* line;
    int number;
  } cases[] = {{"1 10:56 AM ****LOCA", 1}, {"12 S10 Acme Har", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    event([&] {
      p.List1.AddItem(c.line);
      p.List1.setText(c.line);
    });
    EXPECT_EQ(p.FirstEventNumber, c.number);
    EXPECT_EQ(p.Label1.Caption(), "Set First Event: (" + QString::number(c.number) + ")");
  }
}

TEST_F(RunTest, TimedStart) {
  songs(2, 30);
  struct Case {
    const char* name;
    QStringList picks;  // hour, minute, half
    QTime at;           // when START is due
  };
  const Case cases[] = {
      {"06:30 PM", {"06", "30", "PM"}, QTime(18, 30)},
      {"12 AM is the minute after midnight", {"12", "00", "AM"}, QTime(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clock.set(QDateTime(QDate(2026, 1, 5), c.at.addSecs(-60)));
    open();
    auto& p = player();
    click(p.Command4);
    EXPECT_TRUE(p.TimeFrame2.Visible());
    event([&] {
      p.TimeList1.setText(c.picks[0]);
      p.TimeList2.setText(c.picks[1]);
      p.TimeList3.setText(c.picks[2]);
    });
    EXPECT_EQ(p.TimeLabel6.Caption(), "Selected = " + c.picks[0] + ":" + c.picks[1] + " " + c.picks[2]);
    click(p.TimeCommand1);
    EXPECT_EQ(p.Label2.Caption(), "Start Time = " + c.picks[0] + ":" + c.picks[1] + " " + c.picks[2]);
    EXPECT_FALSE(p.TimeFrame2.Visible());
    clock.advance(59500);
    EXPECT_TRUE(p.Start.Visible());
    clock.advance(500);  // the first half second of the minute
    EXPECT_FALSE(p.Start.Visible());
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    click(p.EndRunCommand);
  }
  {
    SCOPED_TRACE("hour and minute only: the box, the panel stays");
    open();
    auto& p = player();
    // The panel opens with the time set before selected: back to a manual start first.
    click(p.Command4);
    EXPECT_GE(p.TimeList3.ListIndex(), 0);
    click(p.TimeCommand2);
    click(p.Command4);
    event([&] {
      p.TimeList1.setText("06");
      p.TimeList2.setText("30");
    });
    boxes().expectMsgBox(platform::vbOK);
    click(p.TimeCommand1);
    EXPECT_EQ(lastBox().text, "You must highlight the hour, minute, and AM or PM");
    EXPECT_TRUE(p.TimeFrame2.Visible());
    click(p.TimeCommand2);
    EXPECT_EQ(p.Label2.Caption(), "Start Time = (MANUAL)");
  }
  {
    SCOPED_TRACE("its minute during a run: nothing");
    auto& p = player();
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(18, 29, 0)));
    armStartTime(p, "06", "30", "PM");
    click(p.Start);
    const int lines = dayLog().size();
    play(60500);
    EXPECT_EQ(p.Timer1.Interval(), 0);
    EXPECT_EQ(dayLog().size(), lines + 2) << "M1 then one more song, no second START";
  }
}

TEST_F(RunTest, TimedStartAfterTheCloseBox) {
  songs(3, 30);
  auto& p = startRun();
  play(1000);
  event([&] { p.unload(platform::ui::vbFormControlMenu); });
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(p.RunActive, 0) << "a closed window leaves no run active";
  // The run record is cleared meanwhile (the pick-list player ran and stopped): the window
  // opened again does not resume, and waits for its start time.
  records::writeClearedRestartRecord();
  const int lines = dayLog().size();
  open();
  EXPECT_TRUE(p.Start.Visible());
  EXPECT_TRUE(p.Label14.Visible());
  armStartTime(p, "10", "01", "AM");
  play(60 * 1000);
  EXPECT_FALSE(p.Start.Visible()) << "START pressed at 10:01";
  EXPECT_FALSE(p.Label14.Visible()) << "the stop-set events' label goes with its list";
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(dayLog().size(), lines + 1);
  EXPECT_TRUE(records::currentRestartRecord().isRandomRun());
}

TEST_F(RunTest, NoTickActsWhileABoxOfTheLoadIsOpen) {
  songs(4, 3);
  auto& p = startRun();
  play(1000);
  EXPECT_EQ(dayLog().size(), 1);
  const QString onAir = p.MMControl1.FileName();
  // "&Refresh" mid-run finds one regular liner left: its box stays open 5 s while the
  // monitor, the overlap timer and the timed start would tick. The item on air plays out
  // behind it, and no tick starts the next.
  platform::fs::Kill("C:\\ZDDATA\\LB.DAT");
  int loggedMeanwhile = -1;
  bool startedMeanwhile = true;
  boxes().expectMsgBox(platform::vbOK, [&] {
    play(5000);
    loggedMeanwhile = dayLog().size();
    startedMeanwhile = p.MMControl1.FileName() != onAir || p.MMControl1.Mode() == MediaPlayer::ModePlaying ||
                       p.MMControl2.Mode() == MediaPlayer::ModePlaying;
  });
  event([&] { p.Refresh_Click(); });
  EXPECT_EQ(lastBox().title, "Not Enough Regular Liner (L*.DAT) Files");
  EXPECT_EQ(loggedMeanwhile, 1) << "no item logged behind the box";
  EXPECT_FALSE(startedMeanwhile) << "no item started behind the box";
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(p.RunActive, 0);
  EXPECT_FALSE(records::currentRestartRecord().isRandomRun());
  play(2000);
  EXPECT_EQ(dayLog().size(), 1);
}

TEST_F(RunTest, AResumeShowsItsRunAndKeepsItsHistories) {
  songs(8, 1);
  auto& p = startRun();
  QStringList before;
  while (before.size() < 3) {
    play(100);
    before = dayLog();
  }
  // The program stops here (a crash): the next start opens the player, which resumes.
  put(paths::ResetOnDta(), "\"1\"\r\n");
  testsupport::runResetHooks();
  open();
  auto& q = player();
  ASSERT_TRUE(q.isLoaded());
  EXPECT_EQ(q.RunActive, 1);
  EXPECT_EQ(q.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress") << "not the ready text";
  EXPECT_EQ(q.MMControl1.Mode(), MediaPlayer::ModePlaying);
  // 8 songs, 3 aired before the stop: the next 4 draws are 4 of the other 5.
  QStringList after;
  for (int i = 0; i < 200 && dayLog().size() < before.size() + 4; ++i) play(100);
  after = dayLog().mid(before.size(), 4);
  ASSERT_EQ(after.size(), 4);
  for (const QString& line : after)
    for (const QString& aired : before)
      EXPECT_NE(line.section(',', 2, 2), aired.section(',', 2, 2)) << "aired again: " << line.toStdString();
  Q_UNUSED(p);
}

TEST_F(RunTest, ATemplateChosenDuringARunKeepsTheRunsStatus) {
  songs(4, 30);
  settings("0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n2\r\n0\r\n0\r\n0\r\n");  // scheduled stop sets
  records::writeTemplate("MON.TPD", {{"11:00 AM", records::LocalBreakText()}, {"M2", "Song"}});
  // A run started before any template was chosen resumes: it plays with the frame shown.
  records::writeRandomRestartRecord("");
  put(paths::ResetOnDta(), "\"1\"\r\n");
  open();
  auto& p = player();
  ASSERT_EQ(p.RunActive, 1);
  EXPECT_TRUE(p.Frame2.Visible());
  event([&] { p.Check3.setValue(1); });
  click(p.BeginNextCommand);
  play(300);
  ASSERT_EQ(p.PausedFlag, 1) << "held by the Begin Next pause";
  const QString status = p.Text1.Text();
  event([&] {
    for (int i = 0; i < p.File2.ListCount(); ++i)
      if (p.File2.List(i) == "MON.TPD") p.File2.setListIndex(i);
    p.File2_DblClick();
  });
  EXPECT_EQ(p.StopSetTemplate, "MON.TPD");
  EXPECT_FALSE(p.Frame2.Visible());
  EXPECT_EQ(p.Text1.Text(), status) << "not the ready text over a paused run";
}

TEST_F(RunTest, BreaksSwitchedOnWithNoRotationListAndLinersOffKeepPlaying) {
  songs(4, 1);
  // Loaded without breaks: the rotation list is not read.
  settings("0\r\n1\r\n6\r\n5\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  auto& p = startRun();
  // Internal breaks on and liners off, read by "&Refresh Settings" during the run.
  settings("0\r\n1\r\n6\r\n5\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
  click(p.Command5);
  play(8000);
  EXPECT_GE(dayLog().size(), 6) << "a song after every song";
  EXPECT_EQ(p.PlayNextGaveUp, 0);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(RunTest, PauseOverrideAcrossMidnight) {
  songs(3, 60);
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 40)));
  settings("0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n0\r\n0\r\n20\r\n");
  auto& p = startRun();
  play(10000);  // 23:59:50
  click(p.PauseCommand);
  // A stop set in progress whose next entry is a song.
  p.List7.Clear();
  p.List7.AddItems({"-top-", "11:59 PM*", "M2"});
  p.StopSetTable = {StopSetRow{}, StopSetRow{"11:59 PM", "", "", "", ""}, StopSetRow{"M2", "D", "Artist", "Song", "60"}};
  p.StopSetDue = 1;
  p.StopSetIndex = 1;
  p.ItemStartClock = platform::time::clock().secondsSinceMidnight();
  play(19900);
  EXPECT_EQ(p.PausedFlag, 1);
  play(300);  // 00:00:10: Begin Next by the override
  EXPECT_EQ(p.PausedFlag, 0);
  EXPECT_EQ(p.EventCount, 2);
  EXPECT_EQ(dayLog("Tue").size(), 1);
  EXPECT_TRUE(dayLog("Tue").value(0).contains("\"M2*\""));
}

TEST_F(RunTest, ALostSoundCardIsToldAndItemsStillAdvance) {
  songs(3, 1);
  auto& p = startRun();
  auto& engine = platform::audio::AudioEngine::instance();
  emit engine.outputFault("no device");
  EXPECT_EQ(p.List6.List(1), "Audio Output Lost: no device");
  EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 10:00:00 a Audio Output Lost: no device\""});
  play(2500);
  EXPECT_EQ(dayLog().size(), 3);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

}  // namespace
}  // namespace randomtest
