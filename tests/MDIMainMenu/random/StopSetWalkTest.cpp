// The walk through a due stop set: one entry per call of PlayNext - catalogue items marked
// and logged with their "*", pauses held until the override or Begin Next, time
// announcements of the minute, entries that cannot play passed by - and the end of the set
// at the next local break or the end of the list, with real players on short files.
#include <functional>
#include <memory>

#include "RandomFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

using platform::audio::MediaPlayer;
using records::TemplateRecord;

const QString kStopSetText = QString(39, ' ') + "Digital Audio Playback in Progress - [Stop Set]";
const QString kPauseText = QString(22, ' ') + "Audio Paused... Press <Begin Next> to Resume.";
const TemplateRecord kBreak1130{"11:30 AM", "****LOCAL BREAK***"};
const TemplateRecord kBreak1145{"11:45 AM", "****LOCAL BREAK***"};

class StopSetWalk : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    makeDrive('D');
    makeDirs({"D:\\ZDWAVE", "C:\\ZDTIME"});
    for (const char* id : {"M1", "M2", "M3"}) {
      writeRecord(id, {"2.0", id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
      writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 2000);
    }
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 1000);
    stopSetSpot("S1", "Acme");
    stopSetSpot("S2", "Bay Bakery");
    put(paths::RotatWinDta(), "\"S2\",\"Bay\"\r\n\"\",\"\"\r\n");
    pauseOverride(20);
    std::vector<double> v;
    for (int i = 0; i < 97; ++i) v.push_back(((i * 31) % 97) / 97.0);
    rnd = std::make_unique<platform::time::ScriptedRandom>(v);
    platform::time::setRandom(rnd.get());
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    RandomTest::TearDown();
  }

  // Scheduled stop sets, liners off, no internal break within the test.
  static void pauseOverride(int seconds) {
    settings("0\r\n3\r\n100\r\n5\r\n0\r\n0\r\n2\r\n0\r\n0\r\n" + QByteArray::number(seconds) + "\r\n");
  }
  // A one-second spot with its audio, running from `start` to `kill` ("" for none).
  static void stopSetSpot(const QString& id, const QString& account, const QString& start = "01-01-26",
                          const QString& kill = "", const QString& drive = "D") {
    writeRecord(id, {"1.0", id, drive, account, "Sale", start, kill, "H", "J", "30"});
    writeWav("D:\\ZDWAVE\\" + id + ".wav", 1000);
  }

  // The custom template WALK.TPL chosen in the frame, then START.
  RandomForm1& startWith(const QList<TemplateRecord>& entries) {
    records::writeTemplate("WALK.TPL", entries);
    records::writeClearedRestartRecord();
    open();
    RandomForm1& p = player();
    event([&] {
      p.File1.setListIndex(0);
      p.File1_DblClick();
      p.Start.click();
    });
    return p;
  }
  // The local break at List7 position i falls due, marked as the monitor's scan marks it.
  void dueAt(int i) {
    RandomForm1& p = player();
    if (!p.List7.List(i).endsWith('*')) p.List7.setList(i, p.List7.List(i) + '*');
    p.StopSetDue = 1;
    p.StopSetIndex = i;
  }
  // What the monitor does when the item on channel 1 has ended.
  void itemEnded() {
    event([this] {
      player().MMControl1.setCommand("close");
      player().PlayNext();
    });
  }
  // The audio, then the clock, in steps of 10 ms, until `done` holds or `ms` have passed.
  void playUntil(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms && !done(); t += 10) {
      platform::audio::AudioEngine::instance().render(441);
      clock.advance(10);
    }
  }
  static QStringList dayLog(const QString& day = "Mon") { return lines("C:\\ZDTEMPLT\\" + day + ".LOG"); }
  static QStringList errorLog() { return lines(paths::ZdErrorLog()); }
  static QString loggedId(const QString& line) { return line.section(',', 2, 2).remove('"'); }
  static QStringList loggedIds() {
    QStringList ids;
    for (const QString& l : dayLog()) ids << loggedId(l);
    return ids;
  }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
};

TEST_F(StopSetWalk, LocalBreakSpotPauseSpotThenTheNextLocalBreak) {
  struct Case {
    int override;
    QString lengthLine;  // the pause's length line
  };
  for (const Case& c : {Case{20, " Length:    20"}, Case{0, " Length:   [Override is OFF]"}}) {
    SCOPED_TRACE(c.override);
    testsupport::runResetHooks();
    if (exists("C:\\ZDTEMPLT\\Mon.LOG")) platform::fs::Kill("C:\\ZDTEMPLT\\Mon.LOG");
    pauseOverride(c.override);
    RandomForm1& p = startWith(
        {kBreak1130, {"S1", "Acme"}, {">PAUSE<", "Pause"}, {"S2", "Bay Bakery"}, kBreak1145, {"M3", "Artist"}});
    ASSERT_EQ(dayLog().size(), 1);
    const QString song = p.CurrLabel[0].Caption();
    dueAt(1);

    // The song ends: S1 plays, shown and logged with its mark.
    playUntil([&] { return dayLog().size() == 2; }, 3000);
    EXPECT_EQ(loggedId(dayLog().last()), "S1*");
    EXPECT_TRUE(dayLog().last().contains("\"Acme\""));
    EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\S1.wav");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
    EXPECT_EQ(p.CurrLabel[1].Caption(), " Sale");
    EXPECT_EQ(p.CurrLabel[2].Caption(), " Length:   1");
    EXPECT_EQ(p.CurrLabel[0].ForeColor(), ui::qbColor(14));
    EXPECT_EQ(p.LastLabel[0].Caption(), song);
    EXPECT_EQ(p.Text1.Text(), kStopSetText);
    EXPECT_EQ(p.Text7.Text(), "STOP-SET PLAYING");
    EXPECT_EQ(items(p.List7), (QStringList{"-top-", "11:30 AM*", "S1*", ">PAUSE<", "S2", "11:45 AM", "M3"}));

    // S1 ends: the pause holds the run, nothing open, nothing logged.
    playUntil([&] { return p.PausedFlag == 1; }, 2000);
    const QTime paused = clock.now().time();
    EXPECT_EQ(p.Text1.Text(), kPauseText);
    EXPECT_EQ(p.CurrLabel[0].Caption(), " >PAUSE<  ");
    EXPECT_EQ(p.CurrLabel[2].Caption(), c.lengthLine);
    EXPECT_EQ(p.CurrLabel[0].ForeColor(), ui::qbColor(14));
    EXPECT_EQ(p.StopSetTable[3].ItemText2, "Audio is Paused");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(dayLog().size(), 2);

    const int events = p.EventCount;
    if (c.override == 20) {
      playUntil([] { return false; }, 19800);
      EXPECT_EQ(p.PausedFlag, 1) << "held until the override";
      playUntil([&] { return p.PausedFlag == 0; }, 400);
      EXPECT_NEAR(paused.msecsTo(clock.now().time()), 20000, 300);
    } else {
      clock.advance(10 * 60 * 1000);
      EXPECT_EQ(p.PausedFlag, 1) << "no override: the pause waits for the operator";
      EXPECT_EQ(dayLog().size(), 2);
      event([&] { p.BeginNextCommand.click(); });
    }
    // Begin Next: S2.
    EXPECT_EQ(p.EventCount, events + 1);
    EXPECT_EQ(loggedId(dayLog().last()), "S2*");
    EXPECT_EQ(p.CurrLabel[0].Caption(), " S2*  Bay Bakery");
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.Text1.Text(), kStopSetText);

    // At the next local break the set ends and the call starts nothing...
    itemEnded();
    EXPECT_EQ(p.StopSetDue, 0);
    EXPECT_EQ(p.StopSetIndex, 0);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(dayLog().size(), 3);
    EXPECT_EQ(items(p.List7).mid(5), (QStringList{"11:45 AM", "M3"})) << "the next set is left for its minute";
    // ... and the monitor's next tick starts a normal choice.
    playUntil([&] { return dayLog().size() == 4; }, 500);
    EXPECT_TRUE(loggedId(dayLog().last()).startsWith('M'));
    EXPECT_EQ(p.CurrLabel[0].ForeColor(), ui::qbColor(15));
    EXPECT_EQ(p.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress");
    EXPECT_EQ(p.List6.ListCount(), 1) << "no error";
  }
}

TEST_F(StopSetWalk, TheEndOfTheListEndsTheSet) {
  RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}});
  dueAt(1);
  itemEnded();
  EXPECT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
  itemEnded();
  EXPECT_EQ(p.StopSetDue, 0);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 500);
  EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M"));
  ASSERT_EQ(loggedIds().size(), 3);
  EXPECT_EQ(loggedIds()[1], "S1*");
}

TEST_F(StopSetWalk, TheBeginNextPauseBoxLeavesAStopSetPauseAsItIs) {
  // Begin Next with the 'Begin Next' Pause box on reaches the stop set's pause: the pause
  // holds as a pause entry does (its own line, the override), not as the operator's pause,
  // whose Continue would show playback with nothing playing.
  RandomForm1& p = startWith({kBreak1130, {">PAUSE<", "Pause"}, {"S2", "Bay Bakery"}});
  dueAt(1);
  p.Check3.setValue(1);
  event([&] { p.BeginNextCommand.click(); });
  ASSERT_EQ(p.CurrLabel[0].Caption(), " >PAUSE<  ");
  playUntil([] { return false; }, 1000);
  EXPECT_EQ(p.Text1.Text(), kPauseText);
  EXPECT_EQ(p.PausedFlag, 1);
  playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 20000);
  EXPECT_EQ(p.CurrLabel[0].Caption(), " S2*  Bay Bakery") << "the override ends the pause";
  EXPECT_EQ(loggedIds().last(), "S2*");
}

TEST_F(StopSetWalk, EachBeginNextPausesByTheBoxAsItStandsThen) {
  // The box turned off between two clicks of one moment: the item the second click starts
  // plays on; the first click's pause is not left waiting for the next tick.
  RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}});
  p.Check3.setValue(1);
  event([&] { p.BeginNextCommand.click(); });
  p.Check3.setValue(0);
  event([&] { p.BeginNextCommand.click(); });
  playUntil([] { return false; }, 600);
  EXPECT_EQ(p.PausedFlag, 0);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
}

TEST_F(StopSetWalk, ABeginNextPauseThatEndsTheSetCuesTheNextItem) {
  // Begin Next with the 'Begin Next' Pause box on, where the stop set ends and nothing starts:
  // from the set's last spot, or ending a live break taken after it. The pause waits for the
  // item the monitor starts next and holds it at its start. Paused over nothing, the station
  // stayed silent with nothing cued, under the lines of the spot or of the break ("LIVE !")
  // while RESET.DTA rightly held no break any more.
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "ending a live break" : "from the set's last spot");
    testsupport::runResetHooks();
    RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}, kBreak1145});
    p.Check3.setValue(0);
    dueAt(1);
    event([&] { p.BeginNextCommand.click(); });
    ASSERT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
    if (live) {
      event([&] { p.GoLive.click(); });
      playUntil([&] { return p.PausedFlag == 1; }, 2000);
      ASSERT_EQ(p.CurrLabel[0].Caption(), " LIVE !");
      clock.advance(30 * 1000);
    }
    p.Check3.setValue(1);
    event([&] { p.BeginNextCommand.click(); });
    EXPECT_EQ(p.StopSetDue, 0);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    // The break was Continue's to time, never a pause of long ago.
    EXPECT_LE(p.ItemStartClock, platform::time::clock().secondsSinceMidnight());

    playUntil([&] { return p.PausedFlag == 1; }, 1000);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePaused) << "the next item is cued at its start";
    EXPECT_LT(p.MMControl1.Position(), 500);
    EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M")) << p.CurrLabel[0].Caption().toStdString();
    EXPECT_EQ(p.Text1.Text(), "  AUDIO PAUSED...  Click Continue or ALT+C to Resume ");
    records::RestartRecord r;
    records::readRestartRecord(r);
    EXPECT_FALSE(r.isLiveBreakHeld());
    event([&] { p.ContinueCommand.click(); });
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    event([&] { p.EndRunCommand.click(); });
  }
}

TEST_F(StopSetWalk, ContinueWithALiveBreakArmedInAnOverlapLeavesNoOverlapBehind) {
  // Go Live armed while two songs overlap, then Continue: both end, the stop set's spot
  // starts, and when it ends the run goes on (an overlap left marked held it silent).
  for (const char* id : {"M1", "M2", "M3"}) {
    writeRecord(id, {"16.1", id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
    writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 16100);
  }
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "4");
  RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}});
  playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 14000);
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "the two songs overlap";
  dueAt(1);
  event([&] { p.GoLive.click(); });
  event([&] { p.ContinueCommand.click(); });
  ASSERT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
  // Continue itself leaves no overlap marked: the monitor's own clearing of a mark left behind
  // is a second guard, not the cure.
  EXPECT_EQ(p.OverlapPending, 0);
  EXPECT_EQ(p.Channel2Outgoing, 0);
  playUntil([&] { return p.MMControl1.Mode() != MediaPlayer::ModePlaying; }, 1500);
  playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 1000);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "a song after the set";
  EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M"));
}

TEST_F(StopSetWalk, BeginNextAfterTheGuardClosedAnOverlapLeavesTheStopSetGoing) {
  // Songs of 6 s, overlap 2: Y starts on channel 2 three seconds into X, and the competing-
  // overlap guard closes it at its next tick (two songs under 10 s). The overlap stays asked
  // for with nothing on channel 2. The stop set falls due and Begin Next starts its spot on
  // channel 1: when the spot ends the run goes on (the mark held it silent).
  for (const char* id : {"M1", "M2", "M3"}) {
    writeRecord(id, {"6.0", id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
    writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 6000);
  }
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "2");
  RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}});
  playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModePlaying; }, 5000);
  ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "the overlap started";
  playUntil([&] { return p.MMControl2.Mode() == MediaPlayer::ModeNotOpen; }, 1500);
  ASSERT_EQ(items(p.List6).count("Competing Overlap Aborted"), 1);
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  dueAt(1);
  event([&] { p.BeginNextCommand.click(); });
  ASSERT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
  playUntil([&] { return p.MMControl1.Mode() != MediaPlayer::ModePlaying; }, 1500);
  playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 1000);
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "a song after the set";
  EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M"));
}

TEST_F(StopSetWalk, TimeEntriesPlayTheAnnouncementOfTheMinute) {
  struct Case {
    const char* name;
    QTime at;
    QString file;  // "" when none plays
  };
  const Case cases[] = {
      {"1:05 PM", QTime(13, 5, 10), "C:\\ZDTIME\\T0105.WAV"},
      {"1:05 AM", QTime(1, 5, 10), "C:\\ZDTIME\\T0105.WAV"},
      {"12:30 AM", QTime(0, 30, 0), "C:\\ZDTIME\\T1230.WAV"},
      {"no announcement for 1:06 PM", QTime(13, 6, 0), ""},
  };
  writeWav("C:\\ZDTIME\\T0105.WAV", 1000);
  writeWav("C:\\ZDTIME\\T1230.WAV", 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clock.set(QDateTime(QDate(2026, 1, 5), c.at));
    RandomForm1& p = startWith({kBreak1130, {">TIME<", "Time"}, {"S1", "Acme"}, kBreak1145});
    const int logged = dayLog().size();
    dueAt(1);
    itemEnded();
    if (c.file.isEmpty()) {
      // Passed by without a word: the next entry plays in the same call.
      EXPECT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
      EXPECT_EQ(p.List6.ListCount(), 1);
      continue;
    }
    EXPECT_EQ(p.MMControl1.FileName(), c.file);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.CurrLabel[0].Caption(), "Playing Current Time");
    EXPECT_EQ(p.CurrLabel[1].Caption(), c.file.mid(11, 4));
    EXPECT_EQ(p.CurrLabel[2].Caption(), " Length:   1");
    EXPECT_EQ(p.CurrLabel[4].Caption(), "(" + c.file + ")");
    EXPECT_EQ(p.StopSetTable[2].ItemText2, "Playing Current Time");
    EXPECT_EQ(p.Text7.Text(), "STOP-SET PLAYING");
    EXPECT_EQ(dayLog().size(), logged) << "an announcement is never logged";
    EXPECT_EQ(items(p.List7)[2], ">TIME<");
    itemEnded();
    EXPECT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
  }
}

TEST_F(StopSetWalk, ATimeEntryPlaysTheAnnouncementOfItsMinuteInEveryHourOfTheDay) {
  for (const auto& [at, file] : testsupport::announcementInEveryHour()) {
    SCOPED_TRACE(at.toString().toStdString() + " " + file.toStdString());
    testsupport::runResetHooks();
    clock.set(QDateTime(QDate(2026, 1, 5), at));
    writeWav(file, 500);
    RandomForm1& p = startWith({kBreak1130, {">TIME<", "Time"}, {"S1", "Acme"}, kBreak1145});
    dueAt(1);
    itemEnded();
    EXPECT_EQ(p.MMControl1.FileName(), file);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(p.CurrLabel[0].Caption(), "Playing Current Time");
    event([&] { p.EndRunCommand.click(); });
    platform::fs::Kill(file);
  }
}

TEST_F(StopSetWalk, CatalogueEntriesAndWhatKeepsThemFromPlaying) {
  struct Case {
    const char* name;
    std::function<void()> prepare;  // of the entry X between S1 and S2
    QString entry;
    QString mark;       // X's List7 line after the call
    QString playing;    // the id on air after the call: X* when it played, else S2*
    QString errorLine;  // "" for none
    bool logged;        // X's day-log line
  };
  const auto spotDates = [](const QString& start, const QString& kill) {
    return [=] { stopSetSpot("S3", "Cafe", start, kill); };
  };
  const auto dateCheck = [](const char* value) { return [=] { put(paths::SpotDrStDta(), QByteArray(value) + "\r\n"); }; };
  const Case cases[] = {
      {"a spot", spotDates("01-01-26", ""), "S3", "S3*", "S3*", "", true},
      {"a song, mp3 only",
       [] {
         writeRecord("M9", {"2.0", "M9", "D", "Artist", "Tune", "A", "06-15-01", "1999"});
         writeMp3("D:\\ZDWAVE\\M9.mp3", 40);
       },
       "M9", "M9*", "M9*", "", true},
      {"a liner: played, not logged", [] {}, "LA", "LA*", "LA*", "", false},
      {"no record: passed by without a word", [] {}, "S8", "S8", "S2*", "", false},
      {"an empty entry", [] {}, "EMPTY!!!", "EMPTY!!!", "S2*", "", false},
      {"a marker", [] {}, ">M", ">M", "S2*", "", false},
      {"audio missing",
       [] {
         stopSetSpot("S3", "Cafe");
         platform::fs::Kill("D:\\ZDWAVE\\S3.wav");
       },
       "S3", "S3*", "S2*", "D:\\ZDWAVE\\S3 = Empty!!!", false},
      {"absent drive", [] { stopSetSpot("S3", "Cafe", "01-01-26", "", "Q"); }, "S3", "S3*", "S2*",
       "Q:\\ZDWAVE\\S3 = Empty!!!", false},
      {"start date two days away, check on",
       [&] {
         spotDates("01-07-26", "")();
         dateCheck("1")();
       },
       "S3", "S3*", "S2*", "S3 [Start Date is 2 days away]", false},
      {"kill date passed three days ago, check on",
       [&] {
         spotDates("01-01-26", "01-02-26")();
         dateCheck("1")();
       },
       "S3", "S3*", "S2*", "S3 [Kill Date has Passed by -3 days]", false},
      {"kill date today, check on",
       [&] {
         spotDates("01-01-26", "01-05-26")();
         dateCheck("1")();
       },
       "S3", "S3*", "S3*", "", true},
      {"out of date, check off",
       [&] {
         spotDates("01-07-26", "01-02-26")();
         dateCheck("0")();
       },
       "S3", "S3*", "S3*", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    for (const char* f : {"C:\\ZDTEMPLT\\Mon.LOG", "C:\\ZEDRA\\ZDERROR.LOG", "C:\\ZEDRA\\SPOTDRST.DTA",
                          "C:\\ZDDATA\\S3.DAT"})
      if (exists(f)) platform::fs::Kill(f);
    c.prepare();
    const QString id = c.entry == "EMPTY!!!" ? QString() : c.entry;  // an empty id is listed so
    RandomForm1& p = startWith({kBreak1130, {"S1", "Acme"}, {id, "Entry"}, {"S2", "Bay Bakery"}, kBreak1145});
    dueAt(1);
    itemEnded();
    ASSERT_EQ(p.CurrLabel[0].Caption(), " S1*  Acme");
    itemEnded();
    EXPECT_EQ(items(p.List7)[3], c.mark);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "no dead air";
    EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" " + c.playing + "  ")) << p.CurrLabel[0].Caption().toStdString();
    EXPECT_EQ(loggedIds().contains(c.entry + "*"), c.logged);
    if (c.errorLine.isEmpty()) {
      EXPECT_EQ(p.List6.ListCount(), 1);
    } else {
      EXPECT_EQ(p.List6.List(1), c.errorLine);
      EXPECT_EQ(errorLog(), QStringList{"\"R 01-05-26 10:00:00 a " + c.errorLine + "\""});
    }
  }
}

TEST_F(StopSetWalk, NoLegalIdInsideAStopSetAtFiftySix) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 55, 59)));
  RandomForm1& p = startWith({{"10:56 AM", "****LOCAL BREAK***"}, {"S1", "Acme"}, {"S2", "Bay Bakery"}, kBreak1130});
  ASSERT_EQ(p.Chooser.LegalIdArmed, 1) << "a song at 10:55 armed the legal id";
  playUntil([] { return false; }, 1000);
  dueAt(1);  // 10:56:00
  playUntil([&] { return dayLog().size() == 4; }, 5000);
  const QStringList ids = loggedIds();
  EXPECT_EQ(ids.mid(1, 2), (QStringList{"S1*", "S2*"}));
  EXPECT_TRUE(ids[3].startsWith("LL")) << "the legal id waits for the end of the set: " << ids[3].toStdString();
  EXPECT_EQ(p.StopSetDue, 0);
}

TEST_F(StopSetWalk, APauseHeldAtMidnightKeepsItsOverride) {
  // Monday's stop set at 11:59 PM reaches its pause just before midnight, when Tuesday's
  // template takes the place of Monday's list.
  records::writeTemplate("MON.TPD", {{"11:59 PM", "****LOCAL BREAK***"}, {"S1", "Acme"}, {">PAUSE<", "Pause"},
                                     {"S2", "Bay Bakery"}});
  records::writeTemplate("TUE.TPD", {{"09:00 AM", "****LOCAL BREAK***"}, {"S2", "Bay Bakery"}});
  for (int override : {20, 0}) {
    SCOPED_TRACE(override);
    testsupport::runResetHooks();
    pauseOverride(override);
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 45)));
    records::writeClearedRestartRecord();
    open();
    RandomForm1& p = player();
    event([&] {
      p.File2.setListIndex(0);
      p.File2_DblClick();
      p.Start.click();
    });
    playUntil([&] { return p.PausedFlag == 1; }, 10000);
    ASSERT_EQ(p.CurrLabel[0].Caption(), " >PAUSE<  ");
    playUntil([&] { return p.Label8.Caption() == "Stop Sets: TUE.TPD"; }, 15000);
    ASSERT_EQ(clock.now().time().hour(), 0);
    if (override == 20) {
      playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 25000);
      EXPECT_EQ(p.PausedFlag, 0) << "the override still ends the pause";
      EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M")) << "the old set ends; the choice goes on";
      EXPECT_LE(clock.now().time(), QTime(0, 0, 10));
    } else {
      clock.advance(5 * 60 * 1000);
      EXPECT_EQ(p.PausedFlag, 1) << "no override: the operator ends the pause";
      event([&] { p.BeginNextCommand.click(); });
      playUntil([&] { return p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 1000);
      EXPECT_TRUE(p.CurrLabel[0].Caption().startsWith(" M"));
    }
    EXPECT_EQ(p.StopSetDue, 0);
  }
}

}  // namespace
}  // namespace randomtest
