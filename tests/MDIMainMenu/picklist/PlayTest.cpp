// START and PlayNext: the run screen, each kind of event, the restart record and the day log.
#include "PickListFixture.h"

namespace picklisttest {
namespace {

using platform::audio::MediaPlayer;

class PlayTest : public RunTest {
 protected:
  // A song on drive D with its audio.
  static void playable(const QString& id, const QString& artist = "Artist", const QString& ext = ".wav") {
    song(id, "2.0", artist, "Title of " + id);
    if (ext == ".mp3") writeMp3("D:\\ZDWAVE\\" + id + ".mp3", 40);
    else writeWav("D:\\ZDWAVE\\" + id + ext, 2000);
  }
  static PickListForm1& start(const QStringList& lineup) { return RunTest::start("LINEUP.TPP", lineup); }
  static QStringList reset() { return lines(paths::ResetDta()); }
};

TEST_F(PlayTest, StartShowsTheRunScreenAndPlaysTheFirstEvent) {
  playable("M1");
  auto& p = start({"M1", "M2"});
  for (ui::Control* c : std::initializer_list<ui::Control*>{&p.Start, &p.Command2, &p.List1, &p.Label1, &p.Label2,
                                                            &p.Command4, &p.Command3})
    EXPECT_FALSE(c->Visible());
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &p.PauseCommand, &p.ContinueCommand, &p.BeginNextCommand, &p.EndRunCommand, &p.RequeueCommand,
           &p.Remaining, &p.Lineup, &p.EventLbl, &p.GoLive, &p.Text2, &p.List3})
    EXPECT_TRUE(c->Visible());
  EXPECT_FALSE(p.List2.Enabled());
  EXPECT_EQ(list(p.List3), QStringList({"1 M1 Title of", "2 M2 "}));
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_TRUE(p.MMControl1.Notify());
  EXPECT_FALSE(p.MMControl1.Wait());
  EXPECT_EQ(p.Timer2.Interval(), 190);
  EXPECT_EQ(p.Timer3.Interval(), 0);
  EXPECT_EQ(p.EventLbl.Caption(), "Event #: 1 out of 2");
  EXPECT_EQ(reset(), QStringList({"\"1\"", "\"PICKLIST\"", "\"LINEUP.TPP\"", "1"}));
}

TEST_F(PlayTest, LineupTotalsInSecondsAndHoursMinutesSeconds) {
  struct Case {
    int seconds;
    QString total;
  };
  // A day-long template's lineup too: past a 16-bit count of seconds.
  const Case cases[] = {{754, "00h 12m  34s"}, {3600, "01h 0m  0s"}, {300, "00h 4.m  0s"}, {86400, "24h 0m  0s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    testsupport::runResetHooks();
    clearZedra();
    handOver("MON.TPT", {">PAUSE<"});
    auto& p = open();
    p.LineupSeconds = c.seconds;
    event([&] { p.Start.click(); });
    EXPECT_EQ(p.TotalLineup[0].Caption(), QString::number(c.seconds) + " Seconds");
    EXPECT_EQ(p.TotalLineup[1].Caption(), c.total);
    EXPECT_EQ(p.TotalLineup[2].Caption(), "");
  }
}

TEST_F(PlayTest, RunOpeningWithATimeAnnouncementHasItsMonitor) {
  writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
  auto& p = start({">TIME<", "M1"});
  EXPECT_EQ(p.MMControl1.FileName(), "C:\\ZDTIME\\T1000.WAV");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.Timer2.Interval(), 190);
  EXPECT_TRUE(dayLog().isEmpty());
}

TEST_F(PlayTest, LabelsShowTheEventsAroundTheCurrentOne) {
  clock.set(QDateTime(QDate(2003, 12, 1), QTime(10, 0)));
  writeRecord("M1", {"185.3", "M1", "D", "Artist One", "First Song", "A", "01-01-03", "1999"});
  writeWav("D:\\ZDWAVE\\M1.wav", 2000);
  writeRecord("M2", {"[New]", "M2", "D", "Artist Two", "", "A", "01-01-03", "1999"});
  writeRecord("M3", {"[New]", "M3", "D", "Artist Three", "Third", "A", "01-01-03", "1999"});
  writeRecord("M4", {"", "M4", "D", "Artist Four", "Fourth", "A", "01-01-03", "1999"});
  writeWav("D:\\ZDWAVE\\M4.wav", 2000);
  auto& p = start({"M1", "M2", "M3", "M4"});
  EXPECT_EQ(p.CurrLabel[0].Caption(), " M1  Artist One");
  EXPECT_EQ(p.CurrLabel[1].Caption(), " First Song");
  EXPECT_EQ(p.CurrLabel[2].Caption(), " Length:   2");  // the channel's length after the start
  EXPECT_EQ(p.CurrLabel[3].Caption(), " Elapsed: ");
  EXPECT_EQ(p.CurrLabel[4].Caption(), "(D:\\ZDWAVE\\M1.wav)");
  EXPECT_EQ(p.Next1Label[0].Caption(), " M2  Artist Two");
  EXPECT_EQ(p.Next1Label[1].Caption(), "");
  EXPECT_EQ(p.Next1Label[2].Caption(), "Len:  N/A");          // "[New]"
  EXPECT_EQ(p.Next2Label[2].Caption(), " Len: [New](0.00)");  // only the second line says N/A for it
  EXPECT_EQ(p.Text2.Text(), "Today is: Mon. 12-01-03");
  EXPECT_EQ(p.Text1.Text(), QString(50, ' ') + "Digital Audio Playback in Progress");

  // M2 and M3 have no audio: reported and passed; M4, the last, plays.
  itemEnded();
  EXPECT_EQ(p.LastLabel[0].Caption(), " M3  Artist Three");
  EXPECT_EQ(p.Next2Label[0].Caption(), " ");
  EXPECT_EQ(p.Next1Label[0].Caption(), " ");
  EXPECT_EQ(p.Next1Label[2].Caption(), " ");
  EXPECT_EQ(p.EventLbl.Caption(), "Event #: 4 out of 4");
  EXPECT_EQ(list(p.List6).mid(1), QStringList({"D:\\ZDWAVE\\M2 = Empty!!!", "D:\\ZDWAVE\\M3 = Empty!!!"}));
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M4.wav");
}

TEST_F(PlayTest, NextUpShowsLengthAndMinutes) {
  writeRecord("M1", {"1", "M1", "D", "A", "T", "A", "01-01-03", "1999"});
  writeWav("D:\\ZDWAVE\\M1.wav", 2000);
  writeRecord("M3", {"185.3", "M3", "D", "A", "T", "A", "01-01-03", "1999"});
  auto& p = start({"M1", "M2", "M3"});
  EXPECT_EQ(p.Next2Label[2].Caption(), " Len: 185.3(3.09)");
  EXPECT_EQ(p.Next1Label[2].Caption(), " Len: 0(0.00)");  // no record: length "0"
}

TEST_F(PlayTest, SpotDatesDecideWhetherTheSpotPlays) {
  struct Case {
    const char* name;
    const char* spotCheck;  // SPOTDRST.DTA; nullptr: missing
    QString start, kill;
    QString report;  // "" when the spot plays
  };
  // Today is Monday 5 January 2026.
  const Case cases[] = {
      {"start in two days", "\"1\"", "01-07-26", "", "S123 [Start Date is 2 days away]"},
      {"killed yesterday", "\"1\"", "01-01-26", "01-04-26", "S123 [Kill Date has Passed by -1 days]"},
      {"start and kill today", "\"1\"", "01-05-26", "01-05-26", ""},
      {"check off", "\"0\"", "01-07-26", "01-04-26", ""},
      {"no switch file", nullptr, "01-07-26", "", ""},
      {"a date that is not a date", "\"1\"", "13-45-26", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clearZedra();
    if (c.spotCheck) put(paths::SpotDrStDta(), c.spotCheck);
    writeRecord("S123", {"30.0", "S123", "D", "Acme", "Sale", c.start, c.kill, "A", "B", "30"});
    writeWav("D:\\ZDWAVE\\S123.wav", 1000);
    playable("M1");
    auto& p = start({"S123", "M1"});
    const bool plays = c.report.isEmpty();
    EXPECT_EQ(p.MMControl1.FileName(), plays ? "D:\\ZDWAVE\\S123.wav" : "D:\\ZDWAVE\\M1.wav");
    if (plays) {
      EXPECT_EQ(p.List6.ListCount(), 1);
    } else {
      EXPECT_EQ(p.List6.List(1), c.report);
      EXPECT_EQ(errorLog(), QStringList({"\"P 01-05-26 10:00:00 a " + c.report + "\""}));
      EXPECT_EQ(p.SecondsBeforeCurrent, 30);  // the skipped spot counts as played
    }
    if (!c.spotCheck) {
      EXPECT_EQ(p.Check4.Caption(), "Spot Date Check: ?");
    }
  }
}

TEST_F(PlayTest, SpotWithoutARecordIsPassedSilently) {
  playable("M1");
  auto& p = start({"S9", "M1"});
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(p.List6.ListCount(), 1);
  EXPECT_EQ(p.EventIndex, 2);
}

TEST_F(PlayTest, AudioLookupPrefersMp3AndAcceptsALowerCaseDrive) {
  struct Case {
    const char* name;
    QStringList files;
    QString drive;
    QString plays;  // "" when reported empty
  };
  const Case cases[] = {
      {"wav only", {"M5.wav"}, "D", "D:\\ZDWAVE\\M5.wav"},
      {"mp3 only", {"M5.mp3"}, "D", "D:\\ZDWAVE\\M5.mp3"},
      {"both: the mp3", {"M5.wav", "M5.mp3"}, "D", "D:\\ZDWAVE\\M5.mp3"},
      {"upper-case names", {"M5.WAV"}, "D", "D:\\ZDWAVE\\M5.wav"},
      {"lower-case drive", {"M5.wav"}, "d", "d:\\ZDWAVE\\M5.wav"},
      {"none", {}, "D", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clearZedra();
    for (const QString& f : platform::fs::listFiles("D:\\ZDWAVE", "*.*")) platform::fs::Kill("D:\\ZDWAVE\\" + f);
    for (const QString& f : c.files) {
      if (f.endsWith("mp3")) writeMp3("D:\\ZDWAVE\\" + f, 40);
      else writeWav("D:\\ZDWAVE\\" + f, 1000);
    }
    writeRecord("M5", {"1.0", "M5", c.drive, "A", "T", "A", "01-01-26", "1999"});
    playable("M6");
    auto& p = start({"M5", "M6"});
    if (c.plays.isEmpty()) {
      EXPECT_EQ(p.List6.List(1), "D:\\ZDWAVE\\M5 = Empty!!!");
      EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M6.wav");
    } else {
      EXPECT_EQ(p.MMControl1.FileName(), c.plays);
      EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    }
  }
}

TEST_F(PlayTest, EmptyItemLowersTheLineupAndRedrawsTheRemainingTime) {
  song("M1", "100.0");
  playable("M2");
  auto& p = start({"M1", "M2"});
  EXPECT_EQ(p.LineupSeconds, 2);  // 102 less the 100 of M1
  EXPECT_EQ(p.TotalRemain[0].Caption(), "2.0 Seconds");
  EXPECT_EQ(p.TotalRemain[1].Caption(), "0.0 Minutes");
  EXPECT_EQ(p.TotalRemain[2].Caption(), "0.00 Hours");
}

TEST_F(PlayTest, PauseTimeAndMarkerEvents) {
  struct Case {
    QTime now;
    QString announcement;
  };
  for (const Case& c : {Case{QTime(13, 5), "C:\\ZDTIME\\T0105.WAV"}, Case{QTime(0, 30), "C:\\ZDTIME\\T1230.WAV"}}) {
    SCOPED_TRACE(c.announcement.toStdString());
    testsupport::runResetHooks();
    clearZedra();
    clock.set(QDateTime(QDate(2026, 1, 5), c.now));
    writeWav(c.announcement, 1000);
    playable("M1");
    auto& p = start({">PAUSE<", ">LOCAL", ">TIME<", ">t", "M1"});
    // The pause event holds the run.
    EXPECT_EQ(p.Text1.Text(), QString(22, ' ') + "Audio Paused... Press <Begin Next> to Resume.");
    EXPECT_EQ(p.Paused, 1);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(p.Timer2.Interval(), 190);
    // A marker starts nothing.
    itemEnded();
    EXPECT_EQ(p.EventIndex, 2);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(reset().value(3), "2");
    // The time announcement of the current time.
    itemEnded();
    EXPECT_EQ(p.MMControl1.FileName(), c.announcement);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.CurrLabel[4].Caption(), "(" + c.announcement + ")");
    EXPECT_EQ(p.CurrLabel[3].Caption(), " ");
    EXPECT_EQ(p.CurrentChannel, 1);
    itemEnded();
    itemEnded();
    EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
    ASSERT_FALSE(dayLog().isEmpty());
    EXPECT_TRUE(dayLog().last().contains("\"M1\""));
  }
}

TEST_F(PlayTest, ATimeEventPlaysTheAnnouncementOfItsMinuteInEveryHourOfTheDay) {
  for (const auto& [at, file] : testsupport::announcementInEveryHour()) {
    SCOPED_TRACE(at.toString().toStdString() + " " + file.toStdString());
    testsupport::runResetHooks();
    clearZedra();
    clock.set(QDateTime(QDate(2026, 1, 5), at));
    writeWav(file, 500);
    auto& p = start({">TIME<", "M1"});
    EXPECT_EQ(p.MMControl1.FileName(), file);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(list(p.List6).filter("Empty").size(), 0);
    platform::fs::Kill(file);
  }
}

TEST_F(PlayTest, MissingTimeAnnouncementIsReportedAndPassed) {
  playable("M1");
  auto& p = start({">TIME<", "M1"});
  EXPECT_EQ(p.List6.List(1), "C:\\ZDTIME\\T1000.WAV = Empty!!!");
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
}

TEST_F(PlayTest, DayLogTakesSpotsSongsAndLegalIds) {
  const QStringList lineup = {"ll12", "M7", "s3", "LM3", "L7", "M8"};
  for (const QString& id : lineup) {
    writeRecord(id, {"1.0", id, "D", id == "M8" ? "" : "Acct " + id, "T", "", "", "A", "B", "30"});
    writeWav("D:\\ZDWAVE\\" + id + ".wav", 500);
  }
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(13, 2, 3)));
  auto& p = start(lineup);
  for (int i = 1; i < lineup.size(); ++i) itemEnded();
  EXPECT_EQ(dayLog(), QStringList({"\"01-05-2026\",\"01:02:03 PM\",\"ll12\",\"*LEGAL I.D.*\",\"P\"",
                                   "\"01-05-2026\",\"01:02:03 PM\",\"M7\",\"Acct M7\",\"P\"",
                                   "\"01-05-2026\",\"01:02:03 PM\",\"s3\",\"Acct s3\",\"P\"",
                                   "\"01-05-2026\",\"01:02:03 PM\",\"M8\",\"[Empty?]\",\"P\""}));

  // Logging off: nothing is appended.
  event([&] { p.Check2.setValue(0); });
  p.EventIndex = 0;
  itemEnded();
  EXPECT_EQ(dayLog().size(), 4);
}

TEST_F(PlayTest, FullDiskWarnsAndTheRunGoesOn) {
  playable("M1");
  playable("M2");
  platform::fs::injectFault("C:\\ZDTEMPLT\\Mon.LOG", platform::fs::DiskFull);
  auto& p = start({"M1", "M2"});
  EXPECT_TRUE(p.Text3.Visible());
  EXPECT_EQ(p.Text3.Text(), "WARNING: DRIVE C FULL - VERFICIATION LOGGING TERMINATED!");
  EXPECT_EQ(p.VerificationLogState, "ON");
  platform::fs::clearFaults();
  itemEnded();
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M2.wav");
  EXPECT_EQ(dayLog().size(), 1);  // the next item tries again
}

TEST_F(PlayTest, OverlapStartsOnChannelTwoAndAnEmptyOneIsReportedThere) {
  playable("M1");
  playable("M2");
  song("M3", "50.0");
  playable("M4");
  put(paths::OverlapDta(), "\"3\"\r\n");
  auto& p = start({"M1", "M2", "M3", "M4"});
  EXPECT_EQ(p.Timer3.Interval(), 1000);
  // The overlap timer asks for the next item while channel 1 plays.
  event([&] {
    p.OverlapRequested = 1;
    p.EventIndex = 2;
    p.PlayNext();
  });
  EXPECT_EQ(p.MMControl2.FileName(), "D:\\ZDWAVE\\M2.wav");
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");  // one item per channel
  EXPECT_EQ(p.CurrentChannel, 2);
  EXPECT_EQ(p.OverlapRequested, 0);
  EXPECT_EQ(dayLog().size(), 2);

  // An empty file asked for on channel 2: reported, channel 2 closed, nothing logged.
  p.MMControl2.setCommand("Close");
  const int logged = dayLog().size();
  const int before = p.LineupSeconds;
  event([&] {
    p.OverlapRequested = 1;
    p.EventIndex = 3;
    p.PlayNext();
  });
  EXPECT_EQ(p.List6.List(p.List6.ListCount() - 1), "D:\\ZDWAVE\\M3 = Empty!!!");
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.OverlapRequested, 0);
  EXPECT_EQ(p.EventIndex, 3);
  EXPECT_EQ(p.LineupSeconds, before - 50);
  EXPECT_EQ(dayLog().size(), logged);
}

TEST_F(PlayTest, ItemDueWhileChannelOnePlaysWaitsForIt) {
  playable("M1");
  playable("M2");
  auto& p = start({"M1", "M2"});
  const QStringList record = reset();
  event([&] {
    p.EventIndex = 2;
    p.PlayNext();
  });
  EXPECT_EQ(p.EventIndex, 1);
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(reset(), record);
  EXPECT_EQ(dayLog().size(), 1);
}

TEST_F(PlayTest, LiveBreakHoldsTheEvent) {
  playable("M1");
  playable("M2");
  auto& p = start({"M1", "M2"});
  p.LiveBreakPending = 1;
  itemEnded();
  EXPECT_EQ(p.EventIndex, 2);
  EXPECT_EQ(p.Text1.Text(), "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume");
  EXPECT_EQ(p.GoLive.Caption(), "LIVE NOW!");
  EXPECT_FALSE(p.GoLive.Enabled());
  EXPECT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
  EXPECT_EQ(p.LastLabel[0].Caption(), " M1  Artist");
  EXPECT_EQ(p.Paused, 1);
  // M1 has ended: the record names the event held after the break, and the break.
  EXPECT_EQ(reset(), QStringList({"\"1\"", "\"PICKLIST\"", "\"LINEUP.TPP\"", "2", "\"LIVE\""}));
  EXPECT_EQ(dayLog().size(), 1);
}

}  // namespace
}  // namespace picklisttest
