// The operator console on a running lineup.
#include "MonitorFixture.h"
#include "records/Numbers.h"

namespace picklisttest {
namespace {

class ConsoleTest : public MonitorTest {
 protected:
  static double elapsed(PickListForm1& p) { return records::Val(p.CurrLabel[3].Caption().mid(10)); }
  static void click(ui::CommandButton& b) { event([&] { b.click(); }); }
};

TEST_F(ConsoleTest, APauseIsLeftOutOfTheElapsedTimeAlsoAcrossMidnight) {
  for (QTime startAt : {QTime(10, 0, 0), QTime(23, 59, 40)}) {
    SCOPED_TRACE(startAt.toString().toStdString());
    freshCase();
    clock.set(QDateTime(QDate(2026, 1, 5), startAt));
    item("M1", 60);
    auto& p = run({"M1", "M2"});
    play(10000);
    click(p.PauseCommand);
    EXPECT_EQ(p.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume M1");
    EXPECT_FALSE(p.PauseCommand.Enabled());
    click(p.PauseCommand);  // a second pause changes nothing
    const QString remaining = p.TotalRemain[0].Caption();
    play(30000);  // 23:59:50 to 00:00:20 for the second case
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
    EXPECT_NEAR(elapsed(p), 40, 0.3);  // the length of the pause, counted from the item's start
    EXPECT_EQ(p.TotalRemain[0].Caption(), remaining);
    click(p.ContinueCommand);
    EXPECT_EQ(p.Text1.Text(), QString(50, ' ') + "Digital Audio Playback in Progress");
    play(1000);
    EXPECT_NEAR(elapsed(p), 11, 0.3);
    EXPECT_NEAR(position(p.MMControl1), 11, 0.05);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  }
}

TEST_F(ConsoleTest, PauseDuringAnOverlapHoldsBothChannels) {
  item("M1", 4);
  item("M2", 4);
  auto& p = run({"M1", "M2", "M1"}, "2");
  ASSERT_TRUE(playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 4000));
  play(200);
  click(p.PauseCommand);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePaused);
  play(5000);
  EXPECT_EQ(p.EventIndex, 2);
  click(p.ContinueCommand);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(ConsoleTest, RequeueStartsTheItemAgainFromZero) {
  item("M1", 20);
  auto& p = run({"M1", "M2"});
  play(5000);
  click(p.RequeueCommand);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(p.MMControl1.Position(), 0);
  play(3000);
  // The channel's own end-of-file event does not continue a re-queued item.
  event([&] { p.MMControl_Done(1); });
  EXPECT_EQ(p.Paused, 1);
  click(p.ContinueCommand);
  play(500);
  EXPECT_NEAR(elapsed(p), 0.5, 0.2);
  EXPECT_NEAR(position(p.MMControl1), 0.5, 0.05);
}

TEST_F(ConsoleTest, RequeueInAnOverlapOrAHandBackBringsBackTheCurrentItemAlone) {
  // Pressed in the first moments of an item while the item before still sounds on the other
  // channel: the current item goes back to its start, the outgoing one ends. After Continue
  // only the current item sounds; nothing plays twice, the guard cuts nothing, and each item
  // is logged once.
  struct Case {
    const char* what;
    QStringList lineup;
    QStringList lengths;
    QString requeued;  // the current item when Re-Queue is pressed
    QString outgoing;  // the item before it, still sounding
    int currentChannel;
  };
  const Case cases[] = {
      {"a legal ID overlapping a song", {"M1", "LL1", "M3"}, {"30", "4", "6"}, "LL1", "M1", 2},
      {"a song overlapping a song", {"M1", "M2", "M3"}, {"30", "30", "6"}, "M2", "M1", 2},
      {"a song handed back under a song", {"M1", "M2", "M3", "M4"}, {"10", "10", "12", "4"}, "M3", "M2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    for (int i = 0; i < c.lineup.size(); ++i) item(c.lineup[i], c.lengths[i].toDouble());
    auto& p = run(c.lineup, "2");
    MediaPlayer& current = c.currentChannel == 1 ? p.MMControl1 : p.MMControl2;
    MediaPlayer& other = c.currentChannel == 1 ? p.MMControl2 : p.MMControl1;
    ASSERT_TRUE(playUntil([&] { return idOf(current) == c.requeued && current.Mode() == MediaPlayer::ModePlaying; },
                          40000));
    play(300);
    ASSERT_EQ(other.Mode(), MediaPlayer::ModePlaying) << "the outgoing item still sounds";
    click(p.RequeueCommand);
    EXPECT_EQ(other.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(current.Mode(), MediaPlayer::ModePaused);
    EXPECT_EQ(current.Position(), 0);
    // A crash in the hold resumes the event on air.
    EXPECT_EQ(records::currentRestartRecord().RestartEvent,
              QString::number(c.lineup.indexOf(c.requeued) + 1));
    play(2000);
    click(p.ContinueCommand);
    EXPECT_EQ(other.Mode(), MediaPlayer::ModeNotOpen) << "only the current item sounds";
    play(900);
    EXPECT_EQ(idOf(current), c.requeued);
    EXPECT_EQ(current.Mode(), MediaPlayer::ModePlaying);
    EXPECT_NEAR(position(current), 0.9, 0.05);
    EXPECT_NEAR(elapsed(p), position(current), 0.25) << "counted from Continue";
    EXPECT_FALSE(list(p.List6).contains("Competing Overlap Aborted"));
    ASSERT_TRUE(playUntil([&] { return !p.isLoaded(); }, 40000));
    EXPECT_EQ(starts.count(c.outgoing + "@" + QString::number(3 - c.currentChannel)), 1) << starts.join(' ').toStdString();
    EXPECT_EQ(starts.count(c.requeued + "@" + QString::number(c.currentChannel)), 2) << starts.join(' ').toStdString();
    EXPECT_EQ(logged(), c.lineup);
  }
}

TEST_F(ConsoleTest, RequeueAfterTheCurrentItemEndedUnderTheOneBeforeReplaysNeither) {
  // Overlap 5: LL1 (1 s) starts on channel 2 under M1's last 5 s and ends first; M1 plays its
  // tail and the record names M3, the event after LL1. Re-Queue then finds nothing of the
  // current event to send back: M1's tail ends, nothing is played again, and Continue moves
  // on to M3.
  item("M1", 10);
  item("LL1", 1);
  item("M3", 4);
  auto& p = run({"M1", "LL1", "M3"}, "5");
  ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl2) == "LL1"; }, 6000));
  ASSERT_TRUE(playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModeNotOpen; }, 1500));
  play(500);
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "M1's tail";
  ASSERT_EQ(records::currentRestartRecord().RestartEvent, "3");
  click(p.RequeueCommand);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(records::currentRestartRecord().RestartEvent, "3");
  play(3000);
  EXPECT_EQ(p.EventIndex, 2) << "held until Continue";
  click(p.ContinueCommand);
  ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl1) == "M3"; }, 500));
  ASSERT_TRUE(playUntil([&] { return !p.isLoaded(); }, 6000));
  EXPECT_EQ(starts, QStringList({"M1@1", "LL1@2", "M3@1"}));
  EXPECT_EQ(logged(), QStringList({"M1", "LL1", "M3"}));
}

TEST_F(ConsoleTest, RequeueOnAnEventWithNoAudioEndsTheItemBeforeAndTheRecordNamesTheEvent) {
  // The hand-back reaches an event with no record while M2 plays its last seconds on
  // channel 2 (until the next tick hands back again): nothing of the current event plays to
  // send back. Re-Queue ends M2, the record no longer names it (a crash in the hold would play
  // it again), and Continue moves on to M3.
  item("M1", 4);
  item("M2", 5);
  item("M3", 4);
  auto& p = run({"M1", "M2", "NOREC", "M3"}, "2");
  ASSERT_TRUE(playUntil([&] { return p.EventIndex == 3; }, 8000));
  ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
  ASSERT_EQ(records::currentRestartRecord().RestartEvent, "2") << "M2 on air";
  click(p.RequeueCommand);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(records::currentRestartRecord().RestartEvent, "3");
  play(3000);
  EXPECT_EQ(p.EventIndex, 3) << "held until Continue";
  click(p.ContinueCommand);
  ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl1) == "M3"; }, 500));
  ASSERT_TRUE(playUntil([&] { return !p.isLoaded(); }, 6000));
  EXPECT_EQ(starts, QStringList({"M1@1", "M2@2", "M3@1"}));
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
}

TEST_F(ConsoleTest, BeginNextMovesOnFromEveryState) {
  enum State { Paused, PauseEvent, WithPauseBox };
  for (State s : {Paused, PauseEvent, WithPauseBox}) {
    SCOPED_TRACE(s);
    freshCase();
    item("M1", 10);
    item("M2", 10);
    auto& p = run(s == PauseEvent ? QStringList{">PAUSE<", "M2"} : QStringList{"M1", "M2"});
    play(1000);
    if (s == Paused) click(p.PauseCommand);
    if (s == WithPauseBox) event([&] { p.Check3.setValue(1); });
    click(p.BeginNextCommand);
    EXPECT_EQ(p.EventIndex, 2);
    EXPECT_EQ(idOf(p.MMControl1), "M2");
    play(300);
    // With the box checked the new item is held at the next tick, its first moment played.
    EXPECT_EQ(p.Paused, s == WithPauseBox ? 1 : 0);
    EXPECT_EQ(p.MMControl1.Mode(), s == WithPauseBox ? MediaPlayer::ModePaused : MediaPlayer::ModePlaying);
    EXPECT_EQ(logged(), s == PauseEvent ? QStringList{"M2"} : QStringList({"M1", "M2"}));
  }
}

TEST_F(ConsoleTest, LiveBreakCycle) {
  item("M1", 2);
  item("M2", 2);
  item("M3", 2);
  auto& p = run({"M1", "M2", "M3"});
  click(p.GoLive);
  EXPECT_EQ(p.GoLive.Caption(), "Cancel &Live");
  click(p.GoLive);
  EXPECT_EQ(p.Text1.Text(), QString(61, ' ') + "Live Cancelled!");
  click(p.GoLive);
  play(2300);  // M1 ends: the break begins, nothing starts
  EXPECT_EQ(p.Paused, 1);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
  EXPECT_EQ(p.GoLive.Caption(), "LIVE NOW!");
  EXPECT_FALSE(p.GoLive.Enabled());
  event([&] { p.MMControl_Done(1); });  // no continue from a channel's end
  play(5000);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(logged(), QStringList({"M1"}));
  click(p.ContinueCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
  EXPECT_TRUE(p.GoLive.Enabled());
  EXPECT_EQ(p.Text1.BackColor(), ui::rgb(192, 255, 192));
  play(2300);
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
}

TEST_F(ConsoleTest, GoLiveWhileAnOverlappedItemPlaysOutWaitsForItsEnd) {
  // Overlap 2: M2 starts on channel 2 under M1's end, M1 ends, and Go Live is armed while M2
  // plays on alone. The hand-back due in M2's last seconds never comes: the break is taken
  // when M2 has played to its end, and M3 waits for Continue.
  item("M1", 6);
  item("M2", 6);
  item("M3", 4);
  auto& p = run({"M1", "M2", "M3"}, "2");
  ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl2) == "M2" && p.MMControl1.Mode() == MediaPlayer::ModeNotOpen; },
                        10000));
  click(p.GoLive);
  ASSERT_EQ(p.GoLive.Caption(), "Cancel &Live");
  qint64 reached = 0;
  ASSERT_TRUE(playUntil(
      [&] {
        if (idOf(p.MMControl2) == "M2" && p.MMControl2.Mode() == MediaPlayer::ModePlaying)
          reached = p.MMControl2.Position();
        return p.Text1.Text().contains("LIVE BREAK");
      },
      8000));
  EXPECT_NE(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "the break is taken under M2 at " << p.MMControl2.Position();
  EXPECT_GE(reached, 5700) << "M2 played to its end first";
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  play(3000);
  EXPECT_EQ(starts, QStringList({"M1@1", "M2@2"}));
  click(p.ContinueCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M3");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(ConsoleTest, BeginNextWithALiveBreakAskedForOrBegun) {
  for (bool begun : {false, true}) {
    SCOPED_TRACE(begun);
    freshCase();
    item("M1", 2);
    item("M2", 2);
    item("M3", 2);
    auto& p = run({"M1", "M2", "M3"});
    click(p.GoLive);
    if (begun) play(2300);
    else play(500);
    click(p.BeginNextCommand);
    EXPECT_EQ(idOf(p.MMControl1), "M2");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.LiveBreakPending, 0);
    EXPECT_EQ(p.Paused, 0);
    EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
    EXPECT_EQ(p.Text1.BackColor(), ui::rgb(192, 255, 192));
    play(2300);
    EXPECT_EQ(idOf(p.MMControl1), "M3");
    EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
  }
}

TEST_F(ConsoleTest, BeginNextAfterAPauseWithALiveBreakAskedForKeepsTheRunGoing) {
  enum Hold { Pause, Requeue };
  for (Hold h : {Pause, Requeue}) {
    SCOPED_TRACE(h);
    freshCase();
    item("M1", 2);
    item("M2", 2);
    item("M3", 2);
    auto& p = run({"M1", "M2", "M3"});
    play(500);
    click(p.GoLive);
    click(h == Pause ? p.PauseCommand : p.RequeueCommand);
    click(p.BeginNextCommand);
    EXPECT_EQ(idOf(p.MMControl1), "M2");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.Paused, 0);
    EXPECT_EQ(p.RequeuePending, 0);
    EXPECT_EQ(p.LiveBreakPending, 0);
    EXPECT_TRUE(p.PauseCommand.Enabled());
    EXPECT_TRUE(p.GoLive.Enabled());
    EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
    // M2 ends and the run moves on by itself.
    play(4600);
    EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
    EXPECT_FALSE(p.isLoaded());
  }
}

TEST_F(ConsoleTest, APauseEventHoldsAndCountsFromItsOwnStart) {
  // The operator paused once long before: that pause must not be taken for this one.
  for (const char* pause : {">PAUSE<", ">pause<"}) {
    SCOPED_TRACE(pause);
    freshCase();
    item("M1", 2);
    item("M2", 3);
    auto& p = run({"M1", pause, "M2"});
    play(500);
    click(p.PauseCommand);
    play(300);
    click(p.ContinueCommand);
    ASSERT_TRUE(playUntil([&] { return p.EventIndex == 2; }, 3000));
    play(5000);
    EXPECT_NEAR(elapsed(p), 5, 0.3);  // the pause event's length so far
    // Nothing plays: the console holds nothing to pause, re-queue or go live after.
    EXPECT_FALSE(p.PauseCommand.Enabled());
    EXPECT_FALSE(p.RequeueCommand.Enabled());
    EXPECT_FALSE(p.GoLive.Enabled());
    click(p.ContinueCommand);
    if (QString(pause) == ">PAUSE<") {
      // The capital one holds until Begin Next: Continue leaves it paused and saying so.
      play(2000);
      EXPECT_EQ(p.Paused, 1);
      EXPECT_EQ(p.Text1.Text(), QString(22, ' ') + "Audio Paused... Press <Begin Next> to Resume.");
      EXPECT_NEAR(elapsed(p), 7, 0.3);
      click(p.BeginNextCommand);
    } else {
      play(200);
      EXPECT_GE(elapsed(p), 0);
    }
    ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl1) == "M2"; }, 1000));
    EXPECT_TRUE(p.PauseCommand.Enabled());
    EXPECT_TRUE(p.GoLive.Enabled());
    play(1000);
    // M2 has 2 s to go: the remaining time never holds a day of the pause.
    const double remaining = records::Val(p.TotalRemain[0].Caption());
    EXPECT_GT(remaining, 1);
    EXPECT_LT(remaining, 3);
    EXPECT_NEAR(elapsed(p), 1, 0.3);
  }
}

TEST_F(ConsoleTest, APausePressedBeforeTheFirstTickOfAnItem) {
  // The last tick's clock reading is older than the item: the pause is timed by the clock.
  item("M1", 5);
  auto& p = run({"M1", "M2"});
  click(p.PauseCommand);
  play(1000);
  click(p.ContinueCommand);
  play(500);
  EXPECT_NEAR(elapsed(p), 0.5, 0.2);
  EXPECT_NEAR(position(p.MMControl1), 0.5, 0.05);
}

TEST_F(ConsoleTest, BeginNextPauseOntoAPauseEventKeepsItsHold) {
  item("M1", 3);
  item("M2", 3);
  auto& p = run({"M1", ">PAUSE<", "M2"});
  event([&] { p.Check3.setValue(1); });
  play(500);
  click(p.BeginNextCommand);
  play(300);
  EXPECT_EQ(p.Text1.Text(), QString(22, ' ') + "Audio Paused... Press <Begin Next> to Resume.");
  click(p.ContinueCommand);
  play(300);
  EXPECT_EQ(p.Paused, 1);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  click(p.BeginNextCommand);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  play(300);  // the box holds the item Begin Next started
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(p.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume M2");
}

TEST_F(ConsoleTest, ABeginNextPauseAskedForWhenNothingCouldPlayHoldsNoLaterStart) {
  // A one-event lineup on Repeat whose event cannot play: Begin Next with the box checked
  // stops the run for nothing playable before any tick could pause what it started. The box
  // unchecked, the next Begin Next's item must play, not be paused by that old request.
  enum Case { NoAudio, NoRecord };
  for (Case c : {NoAudio, NoRecord}) {
    SCOPED_TRACE(c == NoAudio ? "no audio yet" : "no record");
    freshCase();
    put(paths::PickRepeatDta(), "1\r\n");
    put(paths::RndPNextDta(), "1\r\n");
    // Ids of their own: the catalogue stays from case to case.
    const QString id = c == NoAudio ? "M1" : "M9";
    if (c == NoAudio) song(id, "2.0");  // a record, no audio
    auto& p = run({id});
    const QString stopped = "Nothing Playable in Lineup: Playback Stopped. Press END RUN now!";
    ASSERT_TRUE(playUntil([&] { return p.Text1.Text() == stopped; }, 1000));
    ASSERT_EQ(p.Check3.Value(), 1);
    click(p.BeginNextCommand);
    play(300);
    if (c == NoRecord) {
      // An event with no record starts nothing and is held for the box at the next tick; Begin
      // Next from that hold passes it once more, and the run stops.
      ASSERT_EQ(p.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume M9");
      click(p.BeginNextCommand);
      play(300);
    }
    ASSERT_EQ(p.Text1.Text(), stopped);
    event([&] { p.Check3.setValue(0); });
    if (c == NoAudio) writeWav("D:\\ZDWAVE\\M1.wav", 2000);
    click(p.ContinueCommand);
    play(300);
    click(p.BeginNextCommand);
    play(300);
    EXPECT_EQ(p.Paused, 0);
    EXPECT_FALSE(p.Text1.Text().contains("AUDIO PAUSED"));
    if (c == NoAudio) EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    else EXPECT_EQ(p.Text1.Text(), stopped);
  }
}

TEST_F(ConsoleTest, BeginNextFollowsThePauseBoxAsItStandsAtEachClick) {
  // Two clicks before one tick of the monitor, the box unchecked between them: the item the
  // second starts plays.
  item("M1", 10);
  item("M2", 10);
  item("M3", 10);
  auto& p = run({"M1", "M2", "M3"});
  play(500);
  event([&] { p.Check3.setValue(1); });
  click(p.BeginNextCommand);
  event([&] { p.Check3.setValue(0); });
  click(p.BeginNextCommand);
  ASSERT_EQ(idOf(p.MMControl1), "M3");
  play(300);
  EXPECT_EQ(p.Paused, 0);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(ConsoleTest, TheRemainingTimeCountsEachEventOnceAndEndsAtZero) {
  const struct {
    const char* name;
    QStringList lineup;
    const char* overlap;
    bool afterAnEarlierRun;
  } cases[] = {
      {"a spot after a song, an overlap set", {"M1", "S1"}, "2", false},
      {"a time announcement", {"M1", ">TIME<", "M2"}, "0", false},
      {"events passed over", {"M1", "M8", "M9", "M2"}, "0", false},
      {"no record first, a minute after a run", {"M9", "M2"}, "0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    item("M1", 2);
    item("M2", 3);
    item("S1", 2);
    song("M8", "2");  // no audio
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    if (c.afterAnEarlierRun) {
      auto& first = run({"M1"});
      ASSERT_TRUE(playUntil([&] { return !first.isLoaded(); }, 3000));
      clock.advance(60000);
    }
    auto& p = run(c.lineup, c.overlap);
    double lowest = 1e9;
    bool ended = false;
    for (int ms = 0; ms < 12000 && !ended; ms += 10) {
      play(10);
      ended = !p.isLoaded();
      if (!ended && !p.TotalRemain[0].Caption().isEmpty())
        lowest = std::min(lowest, records::Val(p.TotalRemain[0].Caption()));
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(lowest, -0.5);  // a tick's lateness per item, never an item or a pause more
    EXPECT_LT(lowest, 0.5);
  }
}

TEST_F(ConsoleTest, ContinueWithALiveBreakAskedForLetsTheItemPlayOn) {
  item("M1", 2);
  item("M2", 2);
  auto& p = run({"M1", "M2"});
  click(p.GoLive);
  play(500);
  click(p.ContinueCommand);
  EXPECT_EQ(p.LiveBreakPending, 0);
  EXPECT_EQ(p.GoLive.Caption(), "Go &Live Next");
  EXPECT_EQ(idOf(p.MMControl1), "M1");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  play(2000);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  EXPECT_EQ(logged(), QStringList({"M1", "M2"}));
}

TEST_F(ConsoleTest, EndRunWhilePausedThenANewLineupPlaysThrough) {
  item("M1", 1);
  item("M2", 1);
  auto& p = run({"M1", "M2"});
  play(300);
  click(p.PauseCommand);
  click(p.EndRunCommand);
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(file(paths::ResetDta()), kCleared);
  starts.clear();
  start("NEXT.TPP", {"M2", "M1"});
  play(2600);
  EXPECT_EQ(starts, QStringList({"M2@1", "M1@1"}));
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M1"}));
}

}  // namespace
}  // namespace picklisttest
