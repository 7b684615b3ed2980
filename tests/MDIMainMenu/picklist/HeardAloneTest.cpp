// A spot or a time announcement never starts while another item sounds, whatever path reaches
// it: it waits, and starts as soon as that item ends. Songs, liners and legal IDs still start
// under a tail as the overlap allows.
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MonitorFixture.h"

namespace picklisttest {
namespace {

class HeardAloneTest : public MonitorTest {
 protected:
  void catalogue() {
    item("M1", 12);
    item("M2", 12);
    item("M3", 3);
    item("LL1", 4);
    item("LL2", 1);
    item("L1", 1);
    writeRecord("S1", {"2.0", "S1", "D", "Acme", "Sale", "01-01-26", "12-31-27", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S1.wav", 2000);
    writeRecord("S2", {"1.5", "S2", "D", "Bay", "Bread", "01-01-26", "12-31-27", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S2.wav", 1500);
    // Killed last year: passed over with the date check on.
    writeRecord("S9", {"1.0", "S9", "D", "Acme", "Old Sale", "01-01-25", "12-31-25", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S9.wav", 1000);
    song("M8", "3.0");  // a record, no audio
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    put(paths::SpotDrStDta(), "\"1\"\r\n");
  }

  static bool alone(const QString& file) {
    const QString id = file.mid(file.lastIndexOf('\\') + 1);
    return id.startsWith('S') || file.contains("ZDTIME", Qt::CaseInsensitive);
  }

  // Plays `ms` in steps of 10 ms and notes every step at which a spot or a time announcement
  // sounds together with another item, and how long each spot or announcement waited in
  // silence after the item before it ended.
  void watch(int ms) {
    auto& p = player();
    for (int done = 0; done < ms && p.isLoaded(); done += 10) {
      play(10);
      QCoreApplication::sendPostedEvents();
      if (!p.isLoaded()) break;
      const bool on1 = p.MMControl1.Mode() == MediaPlayer::ModePlaying;
      const bool on2 = p.MMControl2.Mode() == MediaPlayer::ModePlaying;
      const QString both = idOf(p.MMControl1) + "+" + idOf(p.MMControl2) + " at event " + QString::number(p.EventIndex);
      if (on1 && on2 && (alone(p.MMControl1.FileName()) || alone(p.MMControl2.FileName())) && !together.contains(both))
        together << both;
      if (!on1 && !on2) ++silentSteps;
      else silentSteps = 0;
      maxSilentSteps = std::max(maxSilentSteps, silentSteps);
      // While a spot or an announcement waits for the song on channel 2, the record names it.
      const QString next = p.EventIds[std::min(p.EventIndex + 1, PickListForm1::MaxEvents)];
      if (!on1 && on2 && p.EventIndex >= 1 && p.EventIndex < p.EventCount && !alone(p.MMControl2.FileName()) &&
          (next.startsWith('S') || next.startsWith(">T")))
        namedWhileWaiting << lines(paths::ResetDta()).value(3).toInt();
    }
  }

  QStringList together;
  int silentSteps = 0;
  int maxSilentSteps = 0;
  QList<int> namedWhileWaiting;
};

// Song, song, a legal ID that the hand-back starts within the second song's end and that ends
// first, then a spot: the spot waits for the song, then plays, on every pass of a repeating
// lineup. With a 1 s legal ID and overlap 2, the whole 1.5 s spot played under the song.
TEST_F(HeardAloneTest, ASpotAfterAnItemEndingFirstWaitsForTheSongBeforeIt) {
  struct Case {
    const char* what;
    QStringList lineup;
    const char* overlap;
    const char* spot;
    int passes;
  } const cases[] = {
      {"4 s legal id, overlap 5", {"M1", "M2", "LL1", "S1"}, "5", "S1", 2},
      {"1 s legal id, overlap 2", {"M1", "M2", "LL2", "S2", "M3"}, "2", "S2", 1},
      {"1 s liner, overlap 3, a time announcement", {"M1", "M2", "L1", ">TIME<", "M3"}, "3", "T1000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    catalogue();
    together.clear();
    namedWhileWaiting.clear();
    maxSilentSteps = 0;
    put(paths::PickRepeatDta(), c.passes > 1 ? "1\r\n" : "0\r\n");
    auto& p = run(c.lineup, c.overlap);
    watch(45000);
    EXPECT_EQ(together, QStringList());
    EXPECT_EQ(starts.count(QString(c.spot) + "@1"), c.passes);
    // The spot followed the song at once: one tick of the monitor at most.
    EXPECT_LE(maxSilentSteps, 20);
    // While it waited, the record named the spot's event (never the ended item's).
    const int spotEvent = static_cast<int>(c.lineup.indexOf(QString(c.spot).startsWith('T') ? ">TIME<" : c.spot)) + 1;
    EXPECT_FALSE(namedWhileWaiting.isEmpty());
    for (int named : namedWhileWaiting) EXPECT_EQ(named, spotEvent);
    if (c.passes == 1) {
      EXPECT_FALSE(p.isLoaded());
      expectEachLoggedOnce(c.lineup);
    } else {
      EXPECT_EQ(logged().count(c.spot), c.passes);
      event([&] { p.EndRunCommand.click(); });
    }
    // Songs and legal IDs still overlap: the second song on channel 2, the legal ID handed back.
    EXPECT_TRUE(starts.contains("M2@2"));
  }
}

// The hand-back reaches an event that is passed over (a record without audio, a spot past its
// kill date), and the event after it is a spot or a time announcement: it waits for the song
// still on channel 2. A song there still starts under that song's end.
TEST_F(HeardAloneTest, ASkipAfterTheHandBackLandingOnASpotWaits) {
  struct Case {
    const char* what;
    QStringList lineup;
    bool waits;
  } const cases[] = {
      {"no audio, then a spot", {"M1", "M2", "M8", "S1", "M3"}, true},
      {"no audio, an expired spot, then a time announcement", {"M1", "M2", "M8", "S9", ">TIME<", "M3"}, true},
      {"no audio, then a song", {"M1", "M2", "M8", "M3"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    catalogue();
    together.clear();
    maxSilentSteps = 0;
    auto& p = run(c.lineup, "2");
    watch(40000);
    EXPECT_FALSE(p.isLoaded());
    EXPECT_EQ(together, QStringList());
    EXPECT_LE(maxSilentSteps, 20);
    if (c.waits) {
      EXPECT_EQ(starts.mid(0, 2), QStringList({"M1@1", "M2@2"}));
      EXPECT_EQ(starts.value(2).section('@', 1), "1");
    } else {
      EXPECT_EQ(starts, QStringList({"M1@1", "M2@2", "M3@1"}));
    }
  }
}

// The lineup's end with Repeat, and the day roll-over, after a legal ID handed back as the last
// event and ending first: the new pass (or day) begins with a spot, which waits for the song.
TEST_F(HeardAloneTest, ANewPassOrDayBeginningWithASpotWaitsForTheSong) {
  for (const bool rollOver : {false, true}) {
    SCOPED_TRACE(rollOver ? "roll-over" : "repeat");
    freshCase();
    catalogue();
    together.clear();
    maxSilentSteps = 0;
    put(paths::PickRepeatDta(), rollOver ? "0\r\n" : "1\r\n");
    if (rollOver) records::writeTemplate("TUE.TPT", {{"S1", QString()}, {"M3", QString()}});
    auto& p = run(rollOver ? QStringList{"M1", "M2", "LL1"} : QStringList{"S1", "M1", "M2", "LL1"}, "5",
                  rollOver ? "MON.TPT" : "LINEUP.TPP");
    // One pass (or day) and the start of the next: MON.TPT rolls over to TUE.TPT, and TUE.TPT
    // to itself, the other days having no template.
    watch(rollOver ? 22500 : 40000);
    EXPECT_EQ(together, QStringList());
    EXPECT_LE(maxSilentSteps, 20);
    EXPECT_EQ(starts.count("S1@1"), rollOver ? 1 : 2);
    EXPECT_EQ(logged().count("S1"), rollOver ? 1 : 2);
    if (p.isLoaded()) event([&] { p.EndRunCommand.click(); });
  }
}

// A power cut while the spot waits for the song: the record named the spot, so the program's
// next start resumes at the spot, which plays once; the legal ID that had ended plays no more.
TEST_F(HeardAloneTest, APowerCutWhileTheSpotWaitsResumesAtTheSpot) {
  catalogue();
  put(paths::RegOcxDta(), "1\r\n");
  put(paths::ResetOnDta(), "\"1\"\r\n");
  auto& p = run({"M1", "M2", "LL1", "S1", "M3"}, "5");
  ASSERT_TRUE(playUntil(
      [&] {
        QCoreApplication::sendPostedEvents();
        return p.EventIndex == 3 && p.MMControl1.Mode() != MediaPlayer::ModePlaying &&
               p.MMControl2.Mode() == MediaPlayer::ModePlaying;
      },
      20000));
  EXPECT_EQ(lines(paths::ResetDta()).value(3), "4");
  testsupport::runResetHooks();
  event([] { forms::get<MDIFormMainMenu>().show(); });
  QCoreApplication::sendPostedEvents();
  starts.clear();
  play(8000);
  EXPECT_EQ(starts.value(0), "S1@1");
  EXPECT_EQ(starts.count("LL1@1"), 0);
  EXPECT_EQ(logged().count("LL1"), 1);
  EXPECT_EQ(logged().count("S1"), 1);
  EXPECT_EQ(logged().count("M2"), 1);
}

// A live break taken when the legal ID handed back under the song's end has ended, and
// Continue pressed while the song's tail still plays: the spot after the break waits for that
// tail, and the Currently Playing lines name it meanwhile, never " LIVE !" (the break is over).
// A song after the break starts under the tail at once.
TEST_F(HeardAloneTest, AfterALiveBreakTheLinesNameTheItemWaitingForTheTail) {
  struct Case {
    const char* what;
    QStringList lineup;
    QString first;   // CurrLabel(0) and (1) once Continue is pressed
    QString second;
    bool waits;
  } const cases[] = {
      {"a spot", {"M1", "M2", "LL1", "S1", "M3"}, " S1  Acme", " Sale", true},
      {"a time announcement", {"M1", "M2", "LL1", ">TIME<", "M3"}, " >TIME<  ", " ", true},
      {"a song", {"M1", "M2", "LL1", "M3", "S1"}, " M3  Artist", " Title of M3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    catalogue();
    together.clear();
    auto& p = run(c.lineup, "5");
    ASSERT_TRUE(playUntil([&] { return idOf(p.MMControl1) == "LL1" && p.MMControl1.Mode() == MediaPlayer::ModePlaying; },
                          20000));
    event([&] { p.GoLive.click(); });
    ASSERT_TRUE(playUntil([&] { return p.CurrLabel[0].Caption() == " LIVE !"; }, 6000));
    ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "the song's tail plays under the break";
    event([&] { p.ContinueCommand.click(); });
    EXPECT_EQ(p.MMControl1.Mode() == MediaPlayer::ModePlaying, !c.waits);
    EXPECT_EQ(p.CurrLabel[0].Caption(), c.first);
    EXPECT_EQ(p.CurrLabel[1].Caption(), c.second);
    // Until it starts: the lines never go back to the break, and name it as it starts.
    int liveSteps = 0;
    for (int ms = 0; ms < 4000 && p.MMControl1.Mode() != MediaPlayer::ModePlaying; ms += 10) {
      watch(10);
      if (p.CurrLabel[0].Caption() == " LIVE !") ++liveSteps;
    }
    EXPECT_EQ(liveSteps, 0);
    EXPECT_EQ(p.CurrLabel[0].Caption(), c.first);
    watch(2000);
    EXPECT_EQ(together, QStringList());
    if (p.isLoaded()) event([&] { p.EndRunCommand.click(); });
  }
}

// Continue ends a hold while the tail of the song before it still plays: a live break taken
// when the legal ID handed back under the song's end has ended, or a pause event the hand-back
// reached. The hold is over at that click, so RESET.DTA names the event waiting for the tail
// with no hold line from then on, and a power cut while it waits resumes at that event (played
// and logged once), never into the hold.
TEST_F(HeardAloneTest, ContinueEndsTheHoldInTheRecordWhileTheNextEventWaits) {
  struct Case {
    const char* what;
    QStringList lineup;
    const char* resumedWith;
  } const cases[] = {
      {"live break, a spot", {"M1", "M2", "LL1", "S1", "M3"}, "S1@1"},
      {"live break, a time announcement", {"M1", "M2", "LL1", ">TIME<", "M3"}, "T1000@1"},
      {"pause event, a spot", {"M1", "M2", ">pause<", "S1", "M3"}, "S1@1"},
  };
  const QStringList record = {"\"1\"", "\"PICKLIST\"", "\"LINEUP.TPP\"", "4"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    catalogue();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    auto& p = run(c.lineup, "5");
    if (c.lineup[2] == "LL1") {
      ASSERT_TRUE(playUntil(
          [&] { return idOf(p.MMControl1) == "LL1" && p.MMControl1.Mode() == MediaPlayer::ModePlaying; }, 20000));
      event([&] { p.GoLive.click(); });
      ASSERT_TRUE(playUntil([&] { return p.CurrLabel[0].Caption() == " LIVE !"; }, 6000));
      EXPECT_EQ(lines(paths::ResetDta()), QStringList(record) << "\"LIVE\"");
    } else {
      ASSERT_TRUE(playUntil([&] { return p.Paused == 1; }, 20000));
      EXPECT_EQ(lines(paths::ResetDta()).value(3), "3");
    }
    event([&] { p.ContinueCommand.click(); });
    ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying) << "the song's tail still plays";
    ASSERT_NE(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "the event after the hold waits";
    EXPECT_EQ(lines(paths::ResetDta()), record);
    play(100);
    ASSERT_EQ(p.MMControl2.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(lines(paths::ResetDta()), record);

    testsupport::runResetHooks();
    event([] { forms::get<MDIFormMainMenu>().show(); });
    QCoreApplication::sendPostedEvents();
    auto& q = player();
    ASSERT_TRUE(q.isLoaded());
    EXPECT_NE(q.CurrLabel[0].Caption(), " LIVE !");
    EXPECT_NE(q.Paused, 1);
    starts.clear();
    play(8000);
    EXPECT_EQ(starts.value(0), c.resumedWith);
    EXPECT_FALSE(q.isLoaded());
    expectEachLoggedOnce(c.lineup);
  }
}

}  // namespace
}  // namespace picklisttest
