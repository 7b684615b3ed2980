// A power cut at any step of a run: after the program starts again, the main window's restart
// dispatch opens the player that RESET.DTA names, which resumes what was on air, neither
// more nor less: no event that had ended plays or is logged again, and no other lineup.
#include <QAction>

#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MonitorFixture.h"

namespace picklisttest {
namespace {

class CrashResumeTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    put(paths::RegOcxDta(), "1\r\n");    // the set-up was done before
    put(paths::ResetOnDta(), "\"1\"\r\n");  // "Enabled" in the Auto-Restart window
  }
  static MDIFormMainMenu& menu() { return forms::get<MDIFormMainMenu>(); }
  // The program as the station starts it: the main window's load is the start-up.
  static void startProgram() {
    event([] { menu().show(); });
    QCoreApplication::sendPostedEvents();
  }
  static void choose(const char* item) {
    QAction* a = menu().menuItem(item);
    ASSERT_NE(a, nullptr) << item;
    event([a] { a->trigger(); });
  }
  // The power fails: every window goes without a handler running; then the program starts.
  static void powerCutAndRestart() {
    testsupport::runResetHooks();
    startProgram();
  }
  static QStringList reset() { return lines(paths::ResetDta()); }
  static QStringList runRecord(const QString& templ, int event) {
    return {"\"1\"", "\"PICKLIST\"", "\"" + templ + "\"", QString::number(event)};
  }
  static bool plays(MediaPlayer& mm, const QString& id) {
    return mm.Mode() == MediaPlayer::ModePlaying && idOf(mm) == id;
  }
  static QString liveText() { return "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume"; }
};

// "Go Live Next" during M1: M1 ends and the break begins. The record names M2 and holds the
// break; the resume comes back into the break, and M1 is neither played nor logged again.
TEST_F(CrashResumeTest, APowerCutInALiveBreakComesBackIntoTheBreak) {
  for (const char* id : {"M1", "M2", "M3"}) item(id, 2.0);
  auto& p = run({"M1", "M2", "M3"});
  play(500);
  event([&] { p.GoLive.click(); });
  ASSERT_TRUE(playUntil([&] { return p.Paused == 1; }, 3000));
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 2) << "\"LIVE\"");

  powerCutAndRestart();
  auto& q = player();
  ASSERT_TRUE(q.isLoaded());
  EXPECT_EQ(q.Text1.Text(), liveText());
  EXPECT_EQ(q.GoLive.Caption(), "LIVE NOW!");
  EXPECT_EQ(q.CurrLabel[0].Caption(), " LIVE !");
  EXPECT_EQ(q.Text1.BackColor(), ui::qbColor(14));
  EXPECT_EQ(q.Next1Label[0].Caption(), " M2  Artist");
  EXPECT_EQ(q.TotalRemain[0].Caption(), "4.0 Seconds");
  EXPECT_EQ(q.EventIndex, 2);
  play(3000);
  EXPECT_NE(q.MMControl1.Mode(), MediaPlayer::ModePlaying) << "nothing plays over the presenter";
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 2) << "\"LIVE\"");
  // A second power cut in the same break is the same.
  powerCutAndRestart();
  auto& r = player();
  EXPECT_EQ(r.Text1.Text(), liveText());

  event([&] { r.ContinueCommand.click(); });
  EXPECT_TRUE(plays(r.MMControl1, "M2"));
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 2));
  play(5000);
  EXPECT_FALSE(r.isLoaded());
  EXPECT_EQ(starts, QStringList({"M1@1", "M2@1", "M3@1"}));
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));
}

// M1 has just played to its end, before the monitor's next tick: the record already names M2,
// so a power cut then never plays or logs M1 again.
TEST_F(CrashResumeTest, APowerCutRightAfterAnItemEndedResumesTheNextOne) {
  for (const char* id : {"M1", "M2"}) item(id, 1.0);
  auto& p = run({"M1", "M2"});
  ASSERT_TRUE(playUntil([&] { return p.MMControl1.Mode() != MediaPlayer::ModePlaying; }, 1100));
  QCoreApplication::sendPostedEvents();  // the end of M1 reaches the window
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 2));

  powerCutAndRestart();
  EXPECT_TRUE(plays(player().MMControl1, "M2"));
  play(2000);
  EXPECT_EQ(logged(), QStringList({"M1", "M2", "M2"}));  // M2 had begun: it plays again
}

// While a run plays, the menus and the editor rewrite the hand-over files for the player's
// next opening; a power cut then resumes the lineup on air, at its event.
TEST_F(CrashResumeTest, APowerCutResumesTheLineupOnAirWhateverWasHandedOverSince) {
  struct Case {
    const char* name;
    bool list;  // an immediate list on air, else the template PL1.TPP
  } const cases[] = {{"template on air", false}, {"immediate list on air", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    for (const char* id : {"M1", "M2", "M3"}) item(id, 2.0);
    // The catalogue the template editor opens on.
    for (const char* id : {"S1", "S2"}) writeRecord(id, {"30.0", id, "D", "Acme", "Sale", "", "", "A", "J", "30"});
    for (const char* id : {"L1", "L2"}) writeRecord(id, {"5.0", id, "D", "Liner", "J", "1", "", ""});
    handOver("OTHER.TPP", {"M3"});
    startProgram();
    if (c.list) {
      immediate({"M1", "M2", "M3"});
      open();
      event([] { player().Start.click(); });
    } else {
      run({"M1", "M2", "M3"}, "0", "PL1.TPP");
    }
    auto& p = player();
    ASSERT_TRUE(playUntil([&] { return p.EventIndex == 2; }, 3000));
    // The operator opens "Immediate Playback", the editor hands a list over, the chooser a
    // template: the open player only comes forward.
    choose("ImmediatePickList");
    records::writePickList({"M3"});
    records::writeStorePik("OTHER.TPP");
    if (c.list) records::writePickModeBare(records::PickTemplateMode);
    const QByteArray mode = file(paths::PikModeDta());
    const QString name = c.list ? "X" : "PL1.TPP";
    EXPECT_EQ(reset(), runRecord(name, 2));

    powerCutAndRestart();
    auto& q = player();
    ASSERT_TRUE(q.isLoaded());
    EXPECT_EQ(q.TemplateName, name);
    EXPECT_EQ(q.EventCount, 3);
    EXPECT_EQ(q.EventIndex, 2);
    EXPECT_TRUE(plays(q.MMControl1, "M2"));
    // The hand-over files keep what the menus wrote, for the windows that read them.
    EXPECT_EQ(file(paths::PikModeDta()), mode);
    EXPECT_EQ(lines(paths::PickListDta()), QStringList({"\"M3\"", "\"\""}));
    play(5000);
    EXPECT_FALSE(q.isLoaded());
    EXPECT_EQ(logged(), QStringList({"M1", "M2", "M2", "M3"}));  // M2 was on air: it plays again
  }
}

// The next item fails to start on channel 2 (no audio) while the item before it plays out on
// channel 1: that item is on air, and the record names it until its end.
TEST_F(CrashResumeTest, AFailedOverlapStartLeavesTheRecordOnTheItemOnAir) {
  item("M1", 20.0);
  song("M2", "3.0");  // a record, no audio
  item("M3", 2.0);
  auto& p = run({"M1", "M2", "M3"}, "5");
  ASSERT_TRUE(playUntil([&] { return p.EventIndex == 2; }, 20000));
  EXPECT_TRUE(plays(p.MMControl1, "M1"));
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 1));

  powerCutAndRestart();
  auto& q = player();
  EXPECT_EQ(q.EventIndex, 1);
  EXPECT_TRUE(plays(q.MMControl1, "M1"));
}

// The item on channel 2 hands back to channel 1 and the next event has no record: the item on
// channel 2 is on air, and the record names it until its end.
TEST_F(CrashResumeTest, AHandBackToAnEventWithNoRecordLeavesTheRecordOnTheItemOnAir) {
  item("M1", 20.0);
  item("M2", 10.0);
  item("M3", 2.0);
  auto& p = run({"M1", "M2", "M9", "M3"}, "3");
  ASSERT_TRUE(playUntil([&] { return p.EventIndex == 3; }, 30000));
  EXPECT_TRUE(plays(p.MMControl2, "M2"));
  EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 2));

  powerCutAndRestart();
  EXPECT_EQ(player().EventIndex, 2);
  EXPECT_TRUE(plays(player().MMControl1, "M2"));
}

// Both players on air: the one whose run ends hands the record to the other, both ways, and a
// power cut then resumes the run still on air.
TEST_F(CrashResumeTest, EndingOneOfTwoRunsOnAirHandsTheRecordToTheOther) {
  for (const char* id : {"M1", "M2", "M3"}) item(id, 30.0);
  for (const char* id : {"LA", "LB"}) writeRecord(id, {"1.0", id, "D", "Liner", "J", "1", "06-15-01", ""});
  for (const char* id : {"LL1", "LL2"}) writeRecord(id, {"1.0", id, "D", "Station ID", "J", "1", "06-15-01", ""});
  for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 1000);
  for (bool pickListEnds : {true, false}) {
    SCOPED_TRACE(pickListEnds ? "the pick-list run ends, the random run plays on"
                              : "the random run ends, the pick-list run plays on");
    testsupport::runResetHooks();
    clearZedra();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    startProgram();
    auto& random = forms::get<RandomForm1>();
    const auto startRandom = [&] {
      choose("RandomPlaybackMode");
      event([&] { random.Start.click(); });
      ASSERT_EQ(random.RunActive, 1);
    };
    if (pickListEnds) startRandom();
    auto& p = run({"M1", "M2", "M3"});
    play(1000);
    if (!pickListEnds) startRandom();
    play(1000);
    if (pickListEnds) {
      event([&] { p.EndRunCommand.click(); });
      EXPECT_EQ(reset(), QStringList({"\"1\"", "\"RANDOM\"", "\"\"", "\"\""}));
    } else {
      event([&] { random.EndRunCommand.click(); });
      EXPECT_EQ(reset(), runRecord("LINEUP.TPP", 1));
    }

    powerCutAndRestart();
    EXPECT_EQ(forms::get<RandomForm1>().isLoaded(), pickListEnds);
    EXPECT_EQ(player().isLoaded(), !pickListEnds);
    if (pickListEnds) {
      EXPECT_EQ(forms::get<RandomForm1>().RunActive, 1);
    } else {
      EXPECT_TRUE(plays(player().MMControl1, "M1"));
    }
  }
}

}  // namespace
}  // namespace picklisttest
