// The monitor and the overlap timer moving a run on by themselves.
#include "MDIMainMenu/players/OnAir.h"
#include "MonitorFixture.h"

namespace picklisttest {
namespace {

TEST_F(MonitorTest, WithoutOverlapEveryItemPlaysOnChannelOneAndTheRunMovesOn) {
  enum Ending { Stopped, PlayedToLength };
  struct Case {
    const char* name;
    QStringList lineup;
    Ending ending;
    QStringList starts;
  } const cases[] = {
      {"ends reported stopped", {"M1", "M2", "M3"}, Stopped, {"M1@1", "M2@1", "M3@1"}},
      {"ends by position", {"M1", "M2", "M3"}, PlayedToLength, {"M1@1", "M2@1", "M3@1"}},
      {"time first", {">TIME<", "M1"}, Stopped, {"T1000@1", "M1@1"}},
      {"no drive first", {"M9", "M1"}, Stopped, {"M1@1"}},
      {"marker between", {"M1", ">MARK<", "M2"}, Stopped, {"M1@1", "M2@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    for (const char* id : {"M1", "M2", "M3"}) item(id, 1.0);
    writeRecord("M9", {"1.0", "M9", "", "Artist", "No Drive"});
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    auto& p = run(c.lineup);
    if (c.ending == PlayedToLength) p.CurrentChannel = SwitchValue();  // a run resumed with no channel noted
    play(static_cast<int>(c.lineup.size()) * 1300);
    EXPECT_FALSE(p.isLoaded());  // the lineup ended
    EXPECT_EQ(starts, c.starts);
    QStringList songs;
    for (const QString& s : c.starts)
      if (s.startsWith('M')) songs << s.section('@', 0, 0);
    EXPECT_EQ(logged(), songs);
  }
}

TEST_F(MonitorTest, ADayTemplateEndingInsideOneLongClockStepRollsOverOnce) {
  item("M1", 1.0);
  item("M2", 3.0);
  handOver("TUE.TPT", {"M2", "M1"});
  records::writeSwitch(records::PlayerSwitch::PickListRepeat, "0");
  auto& p = run({"M1"}, "0", "MON.TPT");
  platform::audio::AudioEngine::instance().render(44100 * 2);
  clock.advance(10000);  // one step: about fifty monitor ticks see the item ended
  EXPECT_TRUE(p.isLoaded());
  EXPECT_EQ(p.TemplateName, "TUE.TPT");
  EXPECT_EQ(p.EventIndex, 1);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(logged(), QStringList({"M1", "M2"}));
}

TEST_F(MonitorTest, OverlapStartsOnChannelTwoAndHandsBackToChannelOne) {
  item("M1", 180);
  item("M2", 20);
  item("M3", 10);
  item("M4", 4);
  auto& p = run({"M1", "M2", "M3", "M4"}, "5");
  EXPECT_EQ(p.Timer3.Interval(), 1000);
  ASSERT_TRUE(playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 180000));
  // The first overlap tick at which channel 1 had played 175 s.
  EXPECT_GE(position(p.MMControl1), 175.0);
  EXPECT_LT(position(p.MMControl1), 176.0);
  EXPECT_EQ(idOf(p.MMControl2), "M2");
  EXPECT_EQ(p.CurrentChannel, 2);

  // The hand-back: M3 on channel 1 once M2 has 6 s or less left by the clock.
  ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl1) == "M3"; }, 20000));
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_GE(position(p.MMControl2), 14.0);
  EXPECT_LT(position(p.MMControl2), 14.3);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);  // M2 plays out
  EXPECT_EQ(p.HandBackPending, 1);

  play(20000);
  EXPECT_EQ(starts, QStringList({"M1@1", "M2@2", "M3@1", "M4@2"}));
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3", "M4"}));
  EXPECT_FALSE(p.isLoaded());
}

TEST_F(MonitorTest, NoEarlyStartBeforeASpotATimeAPauseOrTheSameId) {
  for (const char* next : {"S1", ">TIME<", ">PAUSE<", "M1"}) {
    SCOPED_TRACE(next);
    freshCase();
    item("M1", 4);
    writeRecord("S1", {"1.0", "S1", "D", "Acme", "Sale", "01-01-26", "12-31-27", "H", "J", "30"});
    writeWav("D:\\ZDWAVE\\S1.wav", 1000);
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    auto& p = run({"M1", next}, "2");
    play(3900);
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
    play(400);
    // The next event starts after the item, on channel 1 (a pause starts nothing).
    if (QByteArray(next) == ">PAUSE<") {
      EXPECT_EQ(p.Paused, 1);
      EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    } else {
      EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    }
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  }
}

TEST_F(MonitorTest, AnEventWithoutARecordReachedEarlyLeavesTheItemOnAirItsClock) {
  // The overlap (from channel 1) or the hand-back (from channel 2) reaches M2, which has no
  // record: nothing starts, and the item still playing shows its own elapsed time, not the
  // time since M2 was tried.
  struct Case {
    const char* what;
    QStringList lineup;
    int channel;  // where the item on air plays
  };
  const Case cases[] = {{"overlap", {"M1", "M2", "M3"}, 1}, {"hand-back", {"M1", "M3", "M2"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    item("M1", 4.0);
    item("M3", 5.0);
    item("M4", 2.0);
    auto& p = run(c.lineup, "2");
    const int noRecord = static_cast<int>(c.lineup.indexOf("M2")) + 1;
    ASSERT_TRUE(playUntil([&] { return p.EventIndex == noRecord; }, 8000));
    MediaPlayer& onAir = c.channel == 1 ? p.MMControl1 : p.MMControl2;
    ASSERT_EQ(onAir.Mode(), MediaPlayer::ModePlaying);
    play(400);
    const double shown = p.CurrLabel[3].Caption().section(':', 1).trimmed().toDouble();
    EXPECT_NEAR(shown, position(onAir), 0.3);
    // The item ends and the run moves on past M2 (here to its end).
    ASSERT_TRUE(playUntil([&] { return !p.isLoaded() || p.EventIndex > noRecord; }, 6000));
  }
}

TEST_F(MonitorTest, BeginNextAfterAStopForNothingPlayableMovesOnAgain) {
  // The run stopped (nothing playable) and its monitor with it; Begin Next onto an entry
  // without a record must still move on, to the item whose audio is there by now.
  put(paths::PickRepeatDta(), "1\r\n");
  song("M1", "2.0");  // a record, no audio
  auto& p = run({"M1", "M9"});
  ASSERT_TRUE(playUntil([&] { return p.Timer2.Interval() == 0; }, 5000));
  ASSERT_EQ(p.Text1.Text(), "Nothing Playable in Lineup: Playback Stopped. Press END RUN now!");
  writeWav("D:\\ZDWAVE\\M1.wav", 2000);
  event([&] { p.BeginNextCommand.click(); });  // to M9, which has no record
  ASSERT_TRUE(playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 1000));
  EXPECT_EQ(idOf(p.MMControl1), "M1");
}

TEST_F(MonitorTest, TheLastItemOnChannelTwoPlaysOut) {
  item("M1", 6);
  item("M2", 5);
  auto& p = run({"M1", "M2"}, "2");
  ASSERT_TRUE(playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 6000));
  ASSERT_TRUE(playUntil([&] { return position(p.MMControl2) >= 4.9; }, 6000));
  EXPECT_TRUE(p.isLoaded());
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
  play(500);
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(logged(), QStringList({"M1", "M2"}));
}

// The last event is handed back to channel 1 while M2 plays out on channel 2, and ends before
// M2 (or has no audio to play): M2 plays to its end, and only then does the run end. Meanwhile
// the record names M2 while it is the item on air, else no event left to play.
TEST_F(MonitorTest, AHandedBackLastEventEndingFirstLetsTheItemBeforeItPlayOut) {
  struct Case {
    const char* what;
    const char* last;
    const char* named;  // RESET.DTA's event once the last event has passed
    QStringList logged;
  } const cases[] = {{"a short item", "M3", "4", {"M1", "M2", "M3"}},
                     {"no audio", "M8", "2", {"M1", "M2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    item("M1", 6);
    item("M2", 10);
    item("M3", 1);
    song("M8", "1.0");  // a record, no audio
    auto& p = run({"M1", "M2", c.last}, "2");
    ASSERT_TRUE(playUntil([&] { return p.EventIndex >= 3; }, 12000));
    ASSERT_TRUE(playUntil([&] { return p.MMControl1.Mode() != MediaPlayer::ModePlaying; }, 1100));
    QCoreApplication::sendPostedEvents();  // the end of the last item reaches the window
    ASSERT_TRUE(p.isLoaded());
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(lines(paths::ResetDta()).value(3), c.named);
    double heard = 0;
    ASSERT_TRUE(playUntil(
        [&] {
          QCoreApplication::sendPostedEvents();
          if (p.isLoaded() && idOf(p.MMControl2) == "M2") heard = std::max(heard, position(p.MMControl2));
          return !p.isLoaded();
        },
        4000));
    EXPECT_GE(heard, 9.9);
    EXPECT_EQ(logged(), c.logged);
  }
}

// The same with a random run on air beside the list: once nothing of the list is left but the
// tail of M2, the record names the random run, so that a crash resumes that one (a list resumed
// past its last event ends at once, and the random run would not come back).
TEST_F(MonitorTest, AListWithNothingLeftHandsTheRecordToARandomRunBesideIt) {
  freshCase();
  item("M1", 6);
  item("M2", 10);
  item("M3", 1);
  players::runOnAir(players::Player::Random, [] { records::writeRandomRestartRecord("STOPS.TPD"); });
  struct OffAir {
    ~OffAir() { players::runOffAir(players::Player::Random); }
  } offAir;
  auto& p = run({"M1", "M2", "M3"}, "2");
  ASSERT_TRUE(playUntil([&] { return p.EventIndex >= 3; }, 12000));
  EXPECT_TRUE(records::currentRestartRecord().isPickListRun()) << "M3 on air";
  ASSERT_TRUE(playUntil([&] { return p.MMControl1.Mode() != MediaPlayer::ModePlaying; }, 1100));
  QCoreApplication::sendPostedEvents();  // the end of the last item reaches the window
  ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "M2 plays out";
  const records::RestartRecord r = records::currentRestartRecord();
  EXPECT_TRUE(r.isRandomRun());
  EXPECT_EQ(r.RestartTemplate, "STOPS.TPD");
}

// The overlap starts M2 on channel 2 while M1 plays out on channel 1, and M2 ends first: M1
// plays to its end and the next event starts only then, on channel 1. Meanwhile the record
// names where the run is, never the ended M2, so a power cut plays no item twice.
TEST_F(MonitorTest, AShortOverlapItemEndingFirstLetsTheItemOnChannelOnePlayOut) {
  struct Case {
    const char* what;
    QStringList lineup;
    QStringList starts;
  } const cases[] = {{"an item next", {"M1", "M2", "M3"}, {"M1@1", "M2@2", "M3@1"}},
                     {"a time announcement next", {"M1", "M2", ">TIME<"}, {"M1@1", "M2@2", "T1000@1"}},
                     {"the last event", {"M1", "M2"}, {"M1@1", "M2@2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    item("M1", 6);
    item("M2", 1);
    item("M3", 2);
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    auto& p = run(c.lineup, "3");
    ASSERT_TRUE(playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 6000));
    ASSERT_TRUE(playUntil(
        [&] {
          QCoreApplication::sendPostedEvents();  // M2's end reaches the window
          return p.MMControl2.Mode() != MediaPlayer::ModePlaying;
        },
        1500));
    play(300);
    ASSERT_TRUE(p.isLoaded());
    EXPECT_EQ(idOf(p.MMControl1), "M1");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(lines(paths::ResetDta()).value(3), "3");
    double heard = 0;
    ASSERT_TRUE(playUntil(
        [&] {
          QCoreApplication::sendPostedEvents();
          if (p.isLoaded() && idOf(p.MMControl1) == "M1") heard = std::max(heard, position(p.MMControl1));
          return !p.isLoaded();
        },
        8000));
    EXPECT_GE(heard, 5.9);
    EXPECT_EQ(starts, c.starts);
    QStringList songs;
    for (const QString& s : c.starts)
      if (s.startsWith('M')) songs << s.section('@', 0, 0);
    EXPECT_EQ(logged(), songs);
  }
}

TEST_F(MonitorTest, NoOverlapStartWithoutAnItemNotedOnChannelOne) {
  for (int channel : {0, 99}) {
    SCOPED_TRACE(channel);
    freshCase();
    item("M1", 4);
    item("M2", 4);
    auto& p = run({"M1", "M2"}, "2");
    p.CurrentChannel = channel == 0 ? SwitchValue() : SwitchValue(channel);
    play(3500);
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(p.EventIndex, 1);
  }
}

TEST_F(MonitorTest, TwoSongsStartedTogetherLeaveOneOnTheAir) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(13, 5, 8)));
  item("M1", 4);
  item("M2", 4);
  auto& p = run({"M1", "M3"}, "2");
  // A second song put on the air beside the first.
  p.MMControl2.setFileName("D:\\ZDWAVE\\M2.wav");
  p.MMControl2.setCommand("Open");
  p.MMControl2.setCommand("Play");
  clock.advance(1000);  // the overlap tick; nothing has played yet
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", "Competing Overlap Aborted"}));
  EXPECT_EQ(errorLog(), QStringList({"\"P 01-05-26 1:05:09 p Competing Overlap Aborted\""}));
}

TEST_F(MonitorTest, ALostSoundCardIsToldOnceAndItemsStillAdvance) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(13, 5, 9)));
  item("M1", 1);
  item("M2", 1);
  auto& p = run({"M1", "M2"});
  auto& engine = platform::audio::AudioEngine::instance();
  emit engine.outputFault("no device");
  emit engine.outputRestored();
  EXPECT_EQ(list(p.List6), QStringList({"-- error log --", "Audio Output Lost: no device", "Audio Output Restored"}));
  EXPECT_EQ(errorLog(), QStringList({"\"P 01-05-26 1:05:09 p Audio Output Lost: no device\"",
                                     "\"P 01-05-26 1:05:09 p Audio Output Restored\""}));
  play(1500);
  EXPECT_EQ(idOf(p.MMControl1), "M2");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

}  // namespace
}  // namespace picklisttest
