// Where RESET.DTA turns to what plays next: Continue ending a hold (a live break, a pause
// event), and Repeat or the day roll-over beginning the next pass while the last item's tail
// still plays. A power cut at each of those moments resumes what plays next, never the hold
// the operator ended and never an item that had ended.
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MonitorFixture.h"

namespace picklisttest {
namespace {

class RecordTurnTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    autoRestart();
  }
  static void autoRestart() {
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
  }
  // M1 and M2 of 12 s, so that with an overlap of 5 s the item after M2 is handed back under
  // its last 6 s; a liner and a legal ID shorter than that; a spot; M3 of 3 s.
  static void catalogue() {
    item("M1", 12);
    item("M2", 12);
    item("M3", 3);
    item("L1", 1);
    item("LL1", 4);
    writeRecord("S1", {"2.0", "S1", "D", "Acme", "Sale", "01-01-26", "12-31-27", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S1.wav", 2000);
  }
  // Plays as the program does: the channels' events (an item's end) are handled as they come.
  void playOn(int ms) {
    for (int done = 0; done < ms; done += 10) {
      play(10);
      QCoreApplication::sendPostedEvents();
    }
  }
  bool playOnUntil(const std::function<bool()>& until, int limitMs) {
    for (int done = 0; done < limitMs; done += 10) {
      if (until()) return true;
      playOn(10);
    }
    return until();
  }
  static QStringList runRecord(const QString& name, int event) {
    return {"\"1\"", "\"PICKLIST\"", "\"" + name + "\"", QString::number(event)};
  }
  static bool plays(MediaPlayer& mm, const QString& id) {
    return mm.Mode() == MediaPlayer::ModePlaying && idOf(mm) == id;
  }
  // The power fails (no handler runs, the disk holds `record` and `log`), and the program starts.
  static PickListForm1& powerCutAndRestart(const QByteArray& record, const QByteArray& log) {
    testsupport::runResetHooks();
    put(paths::ResetDta(), record);
    put("C:\\ZDTEMPLT\\Mon.LOG", log);
    event([] { forms::get<MDIFormMainMenu>().show(); });
    QCoreApplication::sendPostedEvents();
    return player();
  }
};

// Continue (or Begin Next, which ends a hold as Continue does) writes the record before it
// does anything else: the disk as it stands at the first change the click makes on screen is
// what a power cut then leaves, and the program resumes from it at the event that plays next.
// A live break ended, a lower-case pause event left (with the song before it playing out, or
// with nothing playing); a capital pause event holds against Continue and is left by Begin Next.
TEST_F(RecordTurnTest, ContinueMovesTheRecordPastTheHoldBeforeAnythingElse) {
  enum class Hold { LiveBreak, PauseEvent };
  struct Case {
    const char* what;
    QStringList lineup;
    Hold hold;
    bool beginNext;  // the click: Begin Next, else Continue
    int named;       // the event RESET.DTA names at the click's first change on screen
    bool heldAgain;  // the resume holds at the pause event (Continue never left it)
  } const cases[] = {
      {"live break under the song's tail", {"M1", "M2", "LL1", "S1", "M3"}, Hold::LiveBreak, false, 4, false},
      {"live break, Begin Next", {"M1", "M2", "LL1", "S1", "M3"}, Hold::LiveBreak, true, 4, false},
      {"pause event under the song's tail", {"M1", "M2", ">pause<", "S1", "M3"}, Hold::PauseEvent, false, 4, false},
      {"pause event, nothing playing", {"M3", ">pause<", "S1"}, Hold::PauseEvent, false, 3, false},
      {"capital pause event, Begin Next", {"M3", ">PAUSE<", "S1"}, Hold::PauseEvent, true, 3, false},
      {"capital pause event, Continue", {"M3", ">PAUSE<", "S1"}, Hold::PauseEvent, false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    autoRestart();
    catalogue();
    auto& p = run(c.lineup, "5");
    if (c.hold == Hold::LiveBreak) {
      ASSERT_TRUE(playOnUntil([&] { return plays(p.MMControl1, "LL1"); }, 30000));
      event([&] { p.GoLive.click(); });
      ASSERT_TRUE(playOnUntil([&] { return p.CurrLabel[0].Caption() == " LIVE !"; }, 6000));
      ASSERT_EQ(lines(paths::ResetDta()), QStringList(runRecord("LINEUP.TPP", c.named)) << "\"LIVE\"");
    } else {
      ASSERT_TRUE(playOnUntil([&] { return p.Paused == 1; }, 30000));
      ASSERT_EQ(lines(paths::ResetDta()), runRecord("LINEUP.TPP", c.named - (c.heldAgain ? 0 : 1)));
    }
    // The disk at the click's first change on screen (the status line), or after the click
    // when it changes nothing.
    std::optional<QByteArray> record, log;
    p.Text1.onChange = [&] {
      if (record) return;
      record = file(paths::ResetDta());
      log = file("C:\\ZDTEMPLT\\Mon.LOG");
    };
    event([&] { (c.beginNext ? p.BeginNextCommand : p.ContinueCommand).click(); });
    p.Text1.onChange = nullptr;
    if (!record) {
      record = file(paths::ResetDta());
      log = file("C:\\ZDTEMPLT\\Mon.LOG");
    }
    EXPECT_EQ(QString::fromLatin1(*record).split("\r\n", Qt::SkipEmptyParts), runRecord("LINEUP.TPP", c.named));

    auto& q = powerCutAndRestart(*record, *log);
    ASSERT_TRUE(q.isLoaded());
    EXPECT_NE(q.CurrLabel[0].Caption(), " LIVE !");
    if (c.heldAgain) {
      EXPECT_EQ(q.EventIndex, c.named);
      EXPECT_EQ(q.Paused, 1);
      EXPECT_TRUE(q.Text1.Text().contains("Press <Begin Next>"));
      event([&] { q.EndRunCommand.click(); });
      continue;
    }
    starts.clear();
    playOn(8000);
    EXPECT_EQ(starts.value(0), "S1@1");
    EXPECT_FALSE(q.isLoaded());
    expectEachLoggedOnce(c.lineup);
  }
}

// The last event, a liner handed back under the song before it, ends while that song plays
// out. Repeat begins the next pass at once (its first event starts under the tail, or has
// nothing to play and is passed), and the day roll-over loads the next day's template, whose
// spot waits for the tail under a status line that says so. The record names the next pass's
// first event meanwhile, and a power cut then resumes there.
TEST_F(RecordTurnTest, RepeatAndTheRollOverBeginTheNextPassUnderTheLastItemsTail) {
  struct Case {
    const char* what;
    QString name;
    QStringList lineup;
    QString next;         // the template of the next pass
    const char* resumed;  // the resume's first start
  } const cases[] = {
      {"Repeat, a song first", "LINEUP.TPP", {"M1", "M2", "L1"}, "LINEUP.TPP", "M1@1"},
      {"Repeat, an id with no record first", "LINEUP.TPP", {"M9", "M1", "M2", "L1"}, "LINEUP.TPP", "M1@1"},
      {"roll-over, a spot first", "MON.TPT", {"M1", "M2", "L1"}, "TUE.TPT", "S1@1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    autoRestart();
    catalogue();
    QList<records::TemplateRecord> tuesday;
    for (const char* id : {"S1", "M3"}) tuesday.append({id, QString()});
    records::writeTemplate("TUE.TPT", tuesday);
    const bool repeat = c.next == c.name;
    put(paths::PickRepeatDta(), repeat ? "1\r\n" : "0\r\n");
    auto& p = run(c.lineup, "5", c.name);
    ASSERT_TRUE(playOnUntil([&] { return plays(p.MMControl1, "L1"); }, 40000));
    ASSERT_TRUE(plays(p.MMControl2, "M2"));
    ASSERT_TRUE(playOnUntil([&] { return !plays(p.MMControl1, "L1"); }, 2000));
    ASSERT_TRUE(plays(p.MMControl2, "M2")) << "the song plays out";
    EXPECT_EQ(p.TemplateName, c.next);
    EXPECT_EQ(lines(paths::ResetDta()), runRecord(c.next, 1));
    if (!repeat) {
      EXPECT_FALSE(p.Start.Visible());
      EXPECT_EQ(p.Text1.Text().trimmed(), "Next Day: TUE.TPT Starts When the Item on Air Ends");
      EXPECT_NE(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "the spot waits for the tail";
    }
    playOn(100);
    EXPECT_EQ(lines(paths::ResetDta()), runRecord(c.next, 1));

    auto& q = powerCutAndRestart(file(paths::ResetDta()), file("C:\\ZDTEMPLT\\Mon.LOG"));
    ASSERT_TRUE(q.isLoaded());
    EXPECT_EQ(q.TemplateName, c.next);
    starts.clear();
    playOn(2000);
    EXPECT_EQ(starts.value(0), c.resumed);
    if (q.isLoaded()) event([&] { q.EndRunCommand.click(); });
  }
}

}  // namespace
}  // namespace picklisttest
