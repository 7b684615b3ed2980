// START and the next item: which file opens on which channel, what the window shows, and
// what reaches the day log and the error log, with real players on short generated files.
#include <QCoreApplication>

#include <atomic>
#include <memory>

#include "RandomFixture.h"
#include "ScopedHook.h"
#include "platform/time/Clock.h"

namespace randomtest {
namespace {

using platform::audio::MediaPlayer;

class PlayTest : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    for (const char* id : {"M1", "M2"}) playable(id);
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
    draws({0.1, 0.5, 0.9});
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    RandomTest::TearDown();
  }

  // The program's generator answers these values, cycling.
  void draws(std::vector<double> values) {
    rnd = std::make_unique<platform::time::ScriptedRandom>(std::move(values));
    platform::time::setRandom(rnd.get());
  }
  // A song on drive D with its audio.
  static void playable(const QString& id, const QString& drive = "D") {
    writeRecord(id, {"2.0", id, drive, "Artist", "Song", "A", "06-15-01", "1999"});
    writeWav("D:\\ZDWAVE\\" + id + ".wav", 2000);
  }
  // One rotation spot S7 on drive D and breaks of one spot after every song, liners off.
  void spotAfterEachSong(const QString& start, const QString& kill) {
    writeRecord("S7", {"1.0", "S7", "D", "Acme", "Sale", start, kill, "H", "J", "30"});
    writeWav("D:\\ZDWAVE\\S7.wav", 1000);
    put(paths::RotatWinDta(), "\"S7\",\"Sale\"\r\n\"\",\"\"\r\n");
    settings("0\r\n100\r\n1\r\n1\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
  }
  RandomForm1& startRun() {
    // A fresh run, not the resume of the run an earlier case left in the restart record.
    records::writeClearedRestartRecord();
    open();
    event([this] { player().Start.click(); });
    return player();
  }
  // What the monitor does at the end of an item on channel 1.
  void itemEnded() {
    event([this] {
      player().MMControl1.setCommand("Close");
      player().PlayNext();
    });
  }
  static QStringList dayLog(const QString& day = "Mon") { return lines("C:\\ZDTEMPLT\\" + day + ".LOG"); }
  static QStringList errorLog() { return lines(paths::ZdErrorLog()); }
  static QString logLine(const QString& time, const QString& id, const QString& text) {
    return "\"01-05-2026\",\"" + time + "\",\"" + id + "\",\"" + text + "\",\"R\"";
  }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
};

TEST_F(PlayTest, StartPlaysTheFirstSongShowsAndLogsIt) {
  auto& p = startRun();
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(p.CurrLabel[0].Caption(), " M1  Artist");
  EXPECT_EQ(p.CurrLabel[1].Caption(), " Song");
  EXPECT_EQ(p.CurrLabel[2].Caption(), " Length:   2");
  EXPECT_EQ(p.CurrLabel[3].Caption(), " Elapsed: ");
  EXPECT_EQ(p.CurrLabel[4].Caption(), "(D:\\ZDWAVE\\M1.wav)");
  EXPECT_EQ(p.CurrLabel[0].ForeColor(), ui::qbColor(15));
  EXPECT_EQ(p.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress");
  EXPECT_EQ(p.Text2.Text(), "Today is: Mon. 01-05-26");
  EXPECT_EQ(p.Text5.Text(), " (Music File Coming Up)");
  EXPECT_EQ(p.Timer2.Interval(), 210);
  EXPECT_EQ(p.Timer3.Interval(), 0);
  EXPECT_EQ(p.ChannelPhase, 1);
  EXPECT_EQ(p.EventCount, 1);
  EXPECT_TRUE(p.MMControl1.Notify());
  EXPECT_FALSE(p.MMControl1.Wait());
  EXPECT_FALSE(p.Start.Visible());
  EXPECT_FALSE(p.Command2.Visible());
  EXPECT_TRUE(p.GoLive.Visible());
  EXPECT_TRUE(p.EndRunCommand.Visible());
  EXPECT_EQ(file(paths::ResetDta()), "\"1\"\r\n\"RANDOM\"\r\n\"\"\r\n\"\"\r\n");
  EXPECT_EQ(dayLog(), QStringList{logLine("10:00:00 AM", "M1", "Artist")});

  clock.advance(2500);
  itemEnded();  // the next pass: M2
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M2.wav");
  EXPECT_EQ(p.LastLabel[0].Caption(), " M1  Artist");
  EXPECT_EQ(p.LastPlayedLine, " M1  Artist");
  EXPECT_EQ(dayLog().size(), 2);
}

TEST_F(PlayTest, AudioFileLookupAndEmptyFiles) {
  struct Case {
    const char* name;
    QStringList files;  // of M1 in D:\ZDWAVE
    QString drive;
    QString opened;     // the file playing after START
    QString emptyLine;  // "" when M1 plays
  };
  const Case cases[] = {
      {"wav", {"M1.wav"}, "D", "D:\\ZDWAVE\\M1.wav", ""},
      {"upper-case name", {"M1.WAV"}, "D", "D:\\ZDWAVE\\M1.wav", ""},
      {"mp3 when the wav is missing", {"M1.mp3"}, "D", "D:\\ZDWAVE\\M1.mp3", ""},
      {"wav before mp3", {"M1.mp3", "M1.wav"}, "D", "D:\\ZDWAVE\\M1.wav", ""},
      {"neither", {}, "D", "D:\\ZDWAVE\\M2.wav", "D:\\ZDWAVE\\M1 = Empty!!!"},
      {"absent drive", {"M1.wav"}, "Q", "D:\\ZDWAVE\\M2.wav", "Q:\\ZDWAVE\\M1 = Empty!!!"},
      {"not a drive letter", {"M1.wav"}, "DD", "D:\\ZDWAVE\\M2.wav", "D:\\ZDWAVE\\M1 = Empty!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    for (const QString& f : platform::fs::listFiles("D:\\ZDWAVE", "M1.*")) platform::fs::Kill("D:\\ZDWAVE\\" + f);
    if (exists(paths::ZdErrorLog())) platform::fs::Kill(paths::ZdErrorLog());
    for (const QString& f : c.files) {
      if (f.endsWith("mp3")) writeMp3("D:\\ZDWAVE\\" + f, 40);
      else writeWav("D:\\ZDWAVE\\" + f, 2000);
    }
    writeRecord("M1", {"2.0", "M1", c.drive, "Artist", "Song", "A", "06-15-01", "1999"});
    draws({0.1, 0.5, 0.9});
    auto& p = startRun();
    EXPECT_EQ(p.MMControl1.FileName(), c.opened);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    if (c.emptyLine.isEmpty()) {
      EXPECT_EQ(p.List6.ListCount(), 1);
      EXPECT_EQ(p.CurrLabel[0].Caption(), " M1  Artist");
    } else {
      EXPECT_EQ(p.List6.List(1), c.emptyLine);
      EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 10:00:00 a " + c.emptyLine + "\""});
      EXPECT_EQ(p.CurrLabel[0].Caption(), " M2  Artist");
      EXPECT_EQ(p.LastLabel[0].Caption(), " M1  Artist") << "the skipped item moved on";
    }
  }
}

TEST_F(PlayTest, SpotDateCheck) {
  struct Case {
    const char* name;
    QString start, kill;
    const char* switchFile;  // nullptr: SPOTDRST.DTA missing
    QString refusal;         // "" when S7 plays
  };
  const Case cases[] = {
      {"start two days ahead", "01-07-26", "", "\"1\"\r\n", "S7 [Start Date is 2 days away]"},
      {"killed three days ago", "06-15-01", "01-02-26", "\"1\"\r\n", "S7 [Kill Date has Passed by -3 days]"},
      {"killed today", "06-15-01", "01-05-26", "\"1\"\r\n", ""},
      {"a date naming no day", "13-40-26", "", "\"1\"\r\n", ""},
      {"check off", "01-07-26", "01-02-26", "\"0\"\r\n", ""},
      {"switch missing", "01-07-26", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    if (exists(paths::ZdErrorLog())) platform::fs::Kill(paths::ZdErrorLog());
    if (exists(paths::SpotDrStDta())) platform::fs::Kill(paths::SpotDrStDta());
    if (c.switchFile) put(paths::SpotDrStDta(), c.switchFile);
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    spotAfterEachSong(c.start, c.kill);
    draws({0.1});
    auto& p = startRun();
    ASSERT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
    clock.advance(3000);
    itemEnded();
    if (c.refusal.isEmpty()) {
      EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\S7.wav");
      EXPECT_EQ(p.CurrLabel[0].Caption(), " S7  Acme");
      EXPECT_EQ(p.Text5.Text(), " (Playing Break Now)  ");
      EXPECT_EQ(dayLog().last(), logLine("10:00:03 AM", "S7", "Acme"));
      EXPECT_EQ(p.EventCount, 1);
    } else {
      EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav") << "a song replaces the spot";
      EXPECT_EQ(p.List6.List(1), c.refusal);
      EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 10:00:03 a " + c.refusal + "\""});
      EXPECT_EQ(p.EventCount, 2);
    }
    EXPECT_EQ(p.Check4.Caption(), c.switchFile ? "Spot Date Check: " + QString(c.refusal.isEmpty() && QByteArray(c.switchFile) == "\"0\"\r\n" ? "OFF" : "ON")
                                               : "Spot Date Check: ?");
  }
}

TEST_F(PlayTest, AMissingSpotRecordIsSkippedQuietly) {
  spotAfterEachSong("06-15-01", "");
  draws({0.1});
  auto& p = startRun();
  platform::fs::Kill("C:\\ZDDATA\\S7.DAT");
  itemEnded();
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(p.List6.ListCount(), 1);
  EXPECT_EQ(p.EventCount, 2);
}

TEST_F(PlayTest, DayLogLines) {
  liner("Ll7", "Station ID");
  for (const char* id : {"LA", "LB", "Ll7"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 1000);
  settings("0\r\n1\r\n100\r\n5\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");  // a liner after each song
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 30, 0)));
  auto& p = startRun();
  itemEnded();  // a liner: not logged
  EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" L"));
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 57, 0)));
  draws({0.5});  // legal ids in fill order LL1, Ll7, LL2: the middle one
  itemEnded();
  EXPECT_EQ(p.CurrLabel[0].Caption(), " Ll7  Station ID");
  EXPECT_EQ(p.Text3.Text(), "Ll7");
  EXPECT_FALSE(p.Text3.Visible());
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59)));
  draws({0.1});
  itemEnded();
  EXPECT_EQ(dayLog(), (QStringList{logLine("10:30:00 AM", "M1", "Artist"), logLine("10:57:00 AM", "Ll7", "*LEGAL I.D.*"),
                                   logLine("11:59:59 PM", "M1", "Artist")}));
  clock.set(QDateTime(QDate(2026, 1, 6), QTime(0, 0, 1)));
  itemEnded();  // a liner
  itemEnded();
  EXPECT_EQ(dayLog("Tue").size(), 1);
  EXPECT_TRUE(dayLog("Tue").first().startsWith("\"01-06-2026\",\"12:00:01 AM\",\"M"));
}

TEST_F(PlayTest, ALostDayLogNeverStopsTheMusic) {
  struct Case {
    int error;
    QString notice;  // Text3
    QString line;    // List6
  };
  const Case cases[] = {
      {61, "WARNING: DRIVE C FULL - VERFICIATION LOGGING TERMINATED!", ""},
      {70, "", "C:\\ZDTEMPLT\\Mon.LOG Not Written: Permission denied (70)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    testsupport::runResetHooks();
    if (exists("C:\\ZDTEMPLT\\Mon.LOG")) platform::fs::Kill("C:\\ZDTEMPLT\\Mon.LOG");
    platform::fs::injectFault("C:\\ZDTEMPLT\\Mon.LOG", c.error);
    auto& p = startRun();
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.Text3.Visible(), !c.notice.isEmpty());
    if (!c.notice.isEmpty()) {
      EXPECT_EQ(p.Text3.Text(), c.notice);
    }
    if (!c.line.isEmpty()) {
      EXPECT_EQ(p.List6.List(1), c.line);
    }
    platform::fs::clearFaults();
    itemEnded();  // the next item tries again
    EXPECT_EQ(dayLog().size(), 1);
  }
}

// One sync of the day log failing on the disk (its I/O error): the next item's line is written
// all the same, and the failure is told once, as it fails (before the next item), in the error
// list and the error log.
TEST_F(PlayTest, AFailedDayLogSyncCostsNoOtherLineAndIsToldAsItFails) {
  std::atomic<int> syncs{0};
  testsupport::ScopedHook failing(&platform::fs::setBesideSyncHook,
                                  [&](const std::filesystem::path&) { return ++syncs == 1 ? EIO : 0; });
  auto& p = startRun();
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  const QString told = "C:\\ZDTEMPLT\\Mon.LOG Not Written: Disk not ready (71): M1 10:00:00 AM";
  EXPECT_EQ(items(p.List6), QStringList({"-- error log --", told}));
  itemEnded();
  platform::fs::settleAppends();
  itemEnded();
  platform::fs::settleAppends();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dayLog().size(), 3);
  EXPECT_EQ(items(p.List6), QStringList({"-- error log --", told}));
  EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 10:00:00 a " + told + "\""});
}

TEST_F(PlayTest, RunFlagsAndChannels) {
  {
    SCOPED_TRACE("flags a run left behind: START plays on");
    auto& p = player();
    p.LiveBreakPending = 1;
    p.PausedFlag = 1;
    p.RequeuePending = 1;
    p.StopSetDue = 1;
    p.OverlapPending = 1;
    p.ChannelPhase = 99;
    startRun();
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.CurrLabel[0].Caption(), " M1  Artist");
    EXPECT_EQ((std::vector<int>{p.LiveBreakPending, p.PausedFlag, p.RequeuePending, p.StopSetDue, p.OverlapPending,
                                p.ChannelPhase}),
              (std::vector<int>{0, 0, 0, 0, 0, 1}));
  }
  auto& p = player();
  {
    SCOPED_TRACE("channel 1 busy and no overlap: nothing opens, nothing is logged");
    event([&] { p.PlayNext(); });
    EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(dayLog().size(), 1);
  }
  {
    SCOPED_TRACE("an overlap opens the next item on channel 2 only");
    p.OverlapPending = 1;
    event([&] { p.PlayNext(); });
    EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.ChannelPhase, 2);
    EXPECT_EQ(dayLog().size(), 2);
  }
  {
    SCOPED_TRACE("an overlap asked with channel 1 idle opens channel 1 alone");
    event([&] {
      p.MMControl1.setCommand("Close");
      p.MMControl2.setCommand("Close");
    });
    p.OverlapPending = 1;
    event([&] { p.PlayNext(); });
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.MMControl2.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(p.OverlapPending, 0);
    EXPECT_EQ(p.ChannelPhase, 1);
  }
}

TEST_F(PlayTest, NothingPlayableEndsTheCallAndReportsEachFileOnce) {
  for (const char* f : {"M1.wav", "M2.wav"}) platform::fs::Kill(QString("D:\\ZDWAVE\\") + f);
  auto& p = startRun();
  EXPECT_EQ(p.PlayNextGaveUp, 1);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.Timer2.Interval(), 210) << "the monitor tries again";
  for (int i = 0; i < 120; ++i) {  // ten minutes of retries every 5 s
    clock.advance(5000);
    event([&] { p.PlayNext(); });
  }
  EXPECT_EQ(p.PlayNextDepth, 0);
  EXPECT_EQ(errorLog().size(), 2);
  EXPECT_EQ(p.List6.ListCount(), 3);

  writeWav("D:\\ZDWAVE\\M2.wav", 2000);  // the drive is back
  event([&] { p.PlayNext(); });
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.PlayNextGaveUp, 0);
}

}  // namespace
}  // namespace randomtest
