// A power cut at any step of a run: after the program starts again, the main window's restart
// dispatch opens the player that RESET.DTA names, which resumes what was on air, neither
// more nor less: no event that had ended plays or is logged again, and no other lineup.
#include <QAction>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "MDIMainMenu/templates/ErasePickCustom.h"
#include "MonitorFixture.h"
#include "../players/EndRunOnAFailingDrive.h"

namespace picklisttest {
namespace {

namespace fs = platform::fs;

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
  // M1 to M3 of 30 s, and the liners and legal ids a random run beside the list needs.
  static void catalogueOfBothPlayers() {
    for (const char* id : {"M1", "M2", "M3"}) item(id, 30.0);
    for (const char* id : {"LA", "LB"}) writeRecord(id, {"1.0", id, "D", "Liner", "J", "1", "06-15-01", ""});
    for (const char* id : {"LL1", "LL2"}) writeRecord(id, {"1.0", id, "D", "Station ID", "J", "1", "06-15-01", ""});
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 1000);
  }
  // A case of a table: no files of the one before, the program started, Auto-Restart enabled.
  static void freshStart() {
    testsupport::runResetHooks();
    clearZedra();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    startProgram();
  }
  // A random run started from the menu.
  static void startRandom() {
    choose("RandomPlaybackMode");
    auto& random = forms::get<RandomForm1>();
    event([&] { random.Start.click(); });
    ASSERT_EQ(random.RunActive, 1);
  }
  static QStringList runRecord(const QString& templ, int event) {
    return {"\"1\"", "\"PICKLIST\"", "\"" + templ + "\"", QString::number(event)};
  }
  static bool plays(MediaPlayer& mm, const QString& id) {
    return mm.Mode() == MediaPlayer::ModePlaying && idOf(mm) == id;
  }
  static QString liveText() { return "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume"; }

  // Songs M1 to M4 and spot S1 with their audio, and the second spot and the liners the
  // template editor needs to open.
  static void catalogue() {
    for (const char* id : {"M1", "M2", "M3", "M4"}) item(id, 2.0);
    writeRecord("S1", {"2.0", "S1", "D", "Acme", "Sale", "", "", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S1.wav", 2000);
    writeRecord("S2", {"30.0", "S2", "D", "Bay", "Bread", "", "", "A", "J", "30"});
    for (const char* id : {"L1", "L2"}) writeRecord(id, {"5.0", id, "D", "Liner", "J", "1", "", ""});
  }
  static void doubleClick(ui::ListBox& list, int index) {
    list.setListIndex(index);
    event([&list] { list.onDblClick(); });
  }
  static int lineOf(ui::ListBox& list, const QString& id) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i).startsWith(id + " ")) return i;
    ADD_FAILURE() << "no line for " << id.toStdString();
    return 0;
  }
  // The editor opened on a pick-list template from the menu and its chooser.
  static BuildTemplate1& editTemplate(const QString& name) {
    choose("EditTemplate");
    auto& chooser = forms::get<BuildTemplate>();
    if (name.endsWith(".TPT")) {
      for (int i = 0; i < chooser.List1.ListCount(); ++i)
        if (chooser.List1.List(i) == name) chooser.List1.setListIndex(i);
      EXPECT_EQ(chooser.List1.Text(), name);
    } else {
      chooser.File1.setFileName(name);
      event([&] { chooser.File1.onClick(); });
    }
    event([&] { chooser.Command2.onClick(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    return forms::get<BuildTemplate1>();
  }
  // "&Insert" before entry `at` (1-based), filled with the song `id`, then "&Save" and "&Quit".
  static void insertAndSave(const QString& name, int at, const QString& id) {
    auto& e = editTemplate(name);
    ASSERT_TRUE(e.isVisible());
    event([&] { e.Command2.onClick(); });
    doubleClick(e.List2, at - 1);
    doubleClick(e.List1, lineOf(e.List1, id));
    boxes().expectMsgBox(platform::vbOK);
    event([&] { e.Command1.onClick(); });
    event([&] { e.Command9.onClick(); });
    EXPECT_FALSE(e.isLoaded());
    QList<records::TemplateRecord> saved;
    records::readTemplateToEnd(name, records::TemplateRecordLimit, saved);
    ASSERT_GE(saved.size(), at);
    EXPECT_EQ(saved[at - 1].EntryId, id);
  }
  static void erase(const QString& name) {
    choose("EraseCustomPickList");
    auto& w = forms::get<ErasePickCustom>();
    w.File1.setFileName(name);
    event([&] { w.File1.onClick(); });
    boxes().expectMsgBox(platform::vbYes);
    event([&] { w.Command1.onClick(); });
    ASSERT_FALSE(exists("C:\\ZDTEMPLT\\" + name));
  }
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

// The template on air is edited in the editor and saved, or erased, while it plays: a power
// cut then resumes the lineup that went on air at START (also a day roll-over's START), at its
// event. No event that had ended plays or is logged again, and the run is not lost.
TEST_F(CrashResumeTest, APowerCutResumesTheTemplateAsItWentOnAirWhateverWasSavedOrErasedSince) {
  struct Case {
    const char* name;
    QString templ;       // run from the chooser's hand-over; MON.TPT rolls over into TUE.TPT
    QStringList lineup;  // of the template that is on air at the power cut
    int onAirAt;
    std::function<void()> change;
    QStringList logged;  // the day log after the resumed run (or its first item) played: the
                         // event on air starts again at each of the two resumes
  };
  const Case cases[] = {
      {"an entry inserted at the top and saved", "PL1.TPP", {"M1", "M2", "M3"}, 2,
       [] { insertAndSave("PL1.TPP", 1, "M4"); }, {"M1", "M2", "M2", "M2", "M3"}},
      {"an entry inserted above the spot that aired", "PL1.TPP", {"M1", "S1", "M2"}, 3,
       [] { insertAndSave("PL1.TPP", 2, "M4"); }, {"M1", "S1", "M2", "M2", "M2"}},
      {"the template erased", "PL1.TPP", {"M1", "M2", "M3"}, 2, [] { erase("PL1.TPP"); }, {"M1", "M2", "M2", "M2", "M3"}},
      {"the next day's template, rolled over into, edited", "MON.TPT", {"M2", "M3"}, 1,
       [] { insertAndSave("TUE.TPT", 1, "M4"); }, {"M1", "M2", "M2", "M2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    catalogue();
    const bool rollsOver = c.templ == "MON.TPT";
    const QString onAir = rollsOver ? "TUE.TPT" : c.templ;
    if (rollsOver) records::writeTemplate("TUE.TPT", {{"M2", ""}, {"M3", ""}});
    startProgram();
    auto& p = run(rollsOver ? QStringList{"M1"} : c.lineup, "0", c.templ);
    ASSERT_TRUE(playUntil([&] { return p.TemplateName == onAir && p.EventIndex == c.onAirAt; }, 8000));
    c.change();
    EXPECT_EQ(reset(), runRecord(onAir, c.onAirAt));

    powerCutAndRestart();
    auto& q = player();
    ASSERT_TRUE(q.isLoaded());
    EXPECT_EQ(q.TemplateName, onAir);
    EXPECT_EQ(q.Label7.Caption(), onAir);
    EXPECT_EQ(q.EventCount, c.lineup.size());
    EXPECT_EQ(q.EventIndex, c.onAirAt);
    EXPECT_TRUE(plays(q.MMControl1, c.lineup[c.onAirAt - 1]));
    EXPECT_EQ(reset(), runRecord(onAir, c.onAirAt));
    // A second power cut resumes the same lineup.
    powerCutAndRestart();
    EXPECT_TRUE(plays(player().MMControl1, c.lineup[c.onAirAt - 1]));
    EXPECT_EQ(player().EventCount, c.lineup.size());
    if (rollsOver) {
      play(500);
    } else {
      play(8000);
      EXPECT_FALSE(player().isLoaded());
    }
    EXPECT_EQ(logged(), c.logged);
  }
}

// The copy of the lineup cannot be written at START (a full disk): the copy of an earlier run of
// the same template must not stand for this one. The error list says so, and a resume reads
// the template as it is.
TEST_F(CrashResumeTest, ACopyNotWrittenAtStartLeavesNoEarlierCopyBehind) {
  catalogue();
  startProgram();
  auto& p = run({"M1", "M2", "M3"}, "0", "PL1.TPP");
  event([&] { p.Command2.click(); });  // QUIT
  handOver("PL1.TPP", {"M3", "M1", "M2"});
  platform::fs::injectCommitFault(paths::PikRunDta(), 61);
  event([] { open().Start.click(); });
  platform::fs::clearFaults();
  EXPECT_FALSE(exists(paths::PikRunDta()));
  EXPECT_TRUE(list(player().List6).contains("PIKRUN.DTA Not Written: Error 61"));
  ASSERT_TRUE(playUntil([&] { return player().EventIndex == 2; }, 3000));
  EXPECT_TRUE(plays(player().MMControl1, "M1"));

  powerCutAndRestart();
  EXPECT_EQ(player().EventIndex, 2);
  EXPECT_TRUE(plays(player().MMControl1, "M1"));
}

// Auto-Restart disabled: the start-up opens no player, and a crash resumes nothing. The lineup
// the operator hands over next plays, from its start, when START is pressed.
TEST_F(CrashResumeTest, WithAutoRestartDisabledTheLineupTheOperatorChoosesPlays) {
  for (bool list : {false, true}) {
    SCOPED_TRACE(list ? "Immediate Playback" : "Run Template");
    freshCase();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"0\"\r\n");
    catalogue();
    records::writeTemplate("PL2.TPP", {{"M4", ""}, {"M1", ""}});
    startProgram();
    auto& p = run({"M1", "M2", "M3", "M4"}, "0", "PL1.TPP");
    ASSERT_TRUE(playUntil([&] { return p.EventIndex == 3; }, 8000));
    EXPECT_EQ(reset(), runRecord("PL1.TPP", 3));

    powerCutAndRestart();
    EXPECT_FALSE(player().isLoaded());
    if (list) {
      choose("ImmediatePickList");
      QCoreApplication::sendPostedEvents();
      platform::ui::test::finishLoads();
      auto& e = forms::get<BuildTemplate1>();
      doubleClick(e.List1, lineOf(e.List1, "M4"));
      event([&] { e.Command1.onClick(); });  // "&Play"
    } else {
      choose("RunTemplate");
      auto& chooser = forms::get<PickPlayTemplate>();
      chooser.File1.setFileName("PL2.TPP");
      event([&] { chooser.File1.onClick(); });
      event([&] { chooser.Command2.onClick(); });
    }
    QCoreApplication::sendPostedEvents();
    auto& q = player();
    ASSERT_TRUE(q.isVisible());
    EXPECT_EQ(q.TemplateName, list ? "X" : "PL2.TPP");
    EXPECT_EQ(q.EventIndex, 1);
    EXPECT_EQ(q.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
    EXPECT_NE(q.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_TRUE(errorLog().isEmpty());
    play(3000);
    EXPECT_EQ(logged(), QStringList({"M1", "M2", "M3"}));

    event([&] { q.Start.click(); });
    EXPECT_TRUE(plays(q.MMControl1, "M4"));
    EXPECT_EQ(reset(), runRecord(list ? "X" : "PL2.TPP", 1));
    event([&] { q.EndRunCommand.click(); });
  }
}

// A list run whose own copy is missing or damaged: a list handed over stands in for it; a
// template never does, the error log says why, and nothing plays.
TEST_F(CrashResumeTest, AListRunWithoutItsCopyNeverResumesATemplate) {
  const QByteArray copies[] = {
      "",                                                                  // missing
      "\r\n",                                                              // empty
      "\x01garbage\xff\r\n",                                                // garbage
      "0\r\n\"PL1.TPP\"\r\n2\r\n\"M3\"\r\n\"M4\"\r\n\"\"\r\n",                 // a template run's
      "1\r\n\"X\"\r\n3\r\n\"M1\"\r\n\"M2\"\r\n",                               // cut short
  };
  for (bool listHandedOver : {true, false}) {
    for (const QByteArray& copy : copies) {
      SCOPED_TRACE((listHandedOver ? "a list handed over, PIKRUN.DTA: " : "a template handed over, PIKRUN.DTA: ") +
                   copy.toStdString());
      freshCase();
      put(paths::RegOcxDta(), "1\r\n");
      put(paths::ResetOnDta(), "\"1\"\r\n");
      catalogue();
      put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"X\"\r\n2\r\n");
      if (!copy.isEmpty()) put(paths::PikRunDta(), copy);
      if (listHandedOver) immediate({"M1", "M2", "M3"});
      else handOver("PL1.TPP", {"M3", "M4"});

      startProgram();
      auto& q = player();
      if (listHandedOver) {
        ASSERT_TRUE(q.isLoaded());
        EXPECT_EQ(q.TemplateName, "X");
        EXPECT_EQ(q.EventIndex, 2);
        EXPECT_TRUE(plays(q.MMControl1, "M2"));
        EXPECT_EQ(reset(), runRecord("X", 2));
        continue;
      }
      EXPECT_FALSE(q.isLoaded());
      play(1000);
      EXPECT_TRUE(logged().isEmpty());
      EXPECT_EQ(file(paths::ResetDta()), kCleared);
      ASSERT_EQ(errorLog().size(), 1);
      EXPECT_EQ(errorLog().first(),
                "\"P 01-05-26 10:00:00 a Auto-Restart Failed: the list on air was not found in PIKRUN.DTA; "
                "nothing resumed\"");
    }
  }
}

// A template run whose own copy is damaged or another run's: the resume plays the template as
// it is now, which may have been edited since START, and says so; a template erased since
// resumes nothing, and says so.
TEST_F(CrashResumeTest, ATemplateRunWithoutItsCopyTellsWhatItResumes) {
  const QByteArray copies[] = {
      "",                                                              // missing
      "\x01garbage\xff\r\n",                                           // garbage
      "0\r\n\"PL1.TPP\"\r\n3\r\n\"M1\"\r\n",                           // cut short
      "1\r\n\"X\"\r\n2\r\n\"M3\"\r\n\"M4\"\r\n\"\"\r\n",                  // a list run's
      "0\r\n\"PL2.TPP\"\r\n2\r\n\"M3\"\r\n\"M4\"\r\n\"\"\r\n",            // another template's
  };
  const QString lost = "the lineup on air was not found in PIKRUN.DTA";
  for (bool erased : {false, true}) {
    for (const QByteArray& copy : copies) {
      SCOPED_TRACE((erased ? "PL1.TPP erased, PIKRUN.DTA: " : "PL1.TPP edited, PIKRUN.DTA: ") + copy.toStdString());
      freshCase();
      put(paths::RegOcxDta(), "1\r\n");
      put(paths::ResetOnDta(), "\"1\"\r\n");
      catalogue();
      // S1 aired at event 2 of {M1, S1, M2}; M4 was inserted above it since.
      put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"PL1.TPP\"\r\n3\r\n");
      if (!copy.isEmpty()) put(paths::PikRunDta(), copy);
      handOver("PL1.TPP", {"M1", "M4", "S1", "M2"});
      if (erased) platform::fs::Kill("C:\\ZDTEMPLT\\PL1.TPP");

      startProgram();
      auto& q = player();
      if (erased) {
        EXPECT_FALSE(q.isLoaded());
        play(1000);
        EXPECT_TRUE(logged().isEmpty());
        EXPECT_EQ(file(paths::ResetDta()), kCleared);
        ASSERT_EQ(errorLog().size(), 1);
        EXPECT_EQ(errorLog().first(),
                  "\"P 01-05-26 10:00:00 a Auto-Restart Failed: " + lost + ", and PL1.TPP is gone; nothing resumed\"");
        continue;
      }
      ASSERT_TRUE(q.isLoaded());
      EXPECT_EQ(q.EventIndex, 3);
      EXPECT_TRUE(plays(q.MMControl1, "S1"));
      const QString told = "Auto-Restart: " + lost +
                           "; PL1.TPP resumed at Event #: 3 as the template is now, which may differ from what was on air";
      EXPECT_TRUE(list(q.List6).contains(told));
      ASSERT_EQ(errorLog().size(), 2);
      EXPECT_EQ(errorLog().first(), "\"P 01-05-26 10:00:00 a " + told + "\"");
      EXPECT_TRUE(errorLog().last().contains("Auto-Restart Complete"));
      event([&] { q.EndRunCommand.click(); });
    }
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

// M3, handed back to channel 1 while M2 plays out on channel 2, is shorter than what is left
// of M2 and ends first: from its end on the record never names it, whatever follows, so a
// power cut then neither plays nor logs M3 again.
// What follows the hand-back item M3, one test each (together they took most of a time limit
// on a loaded machine).
struct HandBackCase {
  const char* what;
  QStringList after;  // the events after M3
  const char* repeat;
  const char* templ;
};
const std::vector<HandBackCase>& handBackCases() {
  static const std::vector<HandBackCase> cases = {
      {"a song", {"M4"}, "0", "LINEUP.TPP"},
      {"a spot", {"S1", "M4"}, "0", "LINEUP.TPP"},
      {"a pause event", {">PAUSE<", "M4"}, "0", "LINEUP.TPP"},
      {"a time announcement", {">TIME<", "M4"}, "0", "LINEUP.TPP"},
      {"an id with no record", {"M9", "M4"}, "0", "LINEUP.TPP"},
      {"the last event, no record", {"M9"}, "0", "LINEUP.TPP"},
      {"the last event", {}, "0", "LINEUP.TPP"},
      {"an expired spot, then no record", {"S9", "M9", "M4"}, "0", "LINEUP.TPP"},
      {"the last event, Repeat on", {}, "1", "LINEUP.TPP"},
      {"the last event of a day template", {}, "0", "MON.TPT"},
  };
  return cases;
}

class HandBackCrash : public CrashResumeTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(HandBackCrash, AHandBackItemThatEndsBeforeTheItemOnChannelTwoIsNotResumed) {
  {
    const HandBackCase& c = handBackCases()[GetParam()];
    SCOPED_TRACE(c.what);
    freshCase();
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    put(paths::PickRepeatDta(), QByteArray(c.repeat) + "\r\n");
    put(paths::SpotDrStDta(), "\"1\"\r\n");
    item("M1", 6.0);
    item("M2", 10.0);
    item("M3", 1.0);
    item("M4", 3.0);
    writeRecord("S1", {"1.0", "S1", "D", "Acme", "Sale", "01-01-26", "12-31-27", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S1.wav", 1000);
    writeRecord("S9", {"1.0", "S9", "D", "Acme", "Old Sale", "01-01-25", "12-31-25", "A", "J", "30"});
    writeWav("D:\\ZDWAVE\\S9.wav", 1000);
    writeWav("C:\\ZDTIME\\T1000.WAV", 1000);
    records::writeTemplate("TUE.TPT", {{"M4", QString()}});
    auto& p = run(QStringList({"M1", "M2", "M3"}) + c.after, "2", c.templ);
    ASSERT_TRUE(playUntil([&] { return plays(p.MMControl1, "M3"); }, 12000));
    ASSERT_TRUE(plays(p.MMControl2, "M2"));
    ASSERT_TRUE(playUntil([&] { return !plays(p.MMControl1, "M3"); }, 1100));
    QCoreApplication::sendPostedEvents();  // the end of M3 reaches the window
    ASSERT_TRUE(plays(p.MMControl2, "M2"));
    EXPECT_NE(reset().value(3), "3");

    powerCutAndRestart();
    play(8000);
    EXPECT_EQ(logged().count("M3"), 1);
    EXPECT_EQ(starts.count("M3@1"), 1);
    if (player().isLoaded()) event([] { player().EndRunCommand.click(); });
  }
}

INSTANTIATE_TEST_SUITE_P(After, HandBackCrash, ::testing::Range<size_t>(0, handBackCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // "the last event, Repeat on" -> TheLastEventRepeatOn
                           std::string name;
                           bool upper = true;
                           for (const char* at = handBackCases()[info.param].what; *at; ++at) {
                             if (!std::isalnum(static_cast<unsigned char>(*at))) {
                               upper = true;
                               continue;
                             }
                             name += upper ? char(std::toupper(static_cast<unsigned char>(*at))) : *at;
                             upper = false;
                           }
                           return name;
                         });

// Both players on air: the one whose run ends hands the record to the other, both ways, and a
// power cut then resumes the run still on air.
TEST_F(CrashResumeTest, EndingOneOfTwoRunsOnAirHandsTheRecordToTheOther) {
  catalogueOfBothPlayers();
  for (bool pickListEnds : {true, false}) {
    SCOPED_TRACE(pickListEnds ? "the pick-list run ends, the random run plays on"
                              : "the random run ends, the pick-list run plays on");
    freshStart();
    auto& random = forms::get<RandomForm1>();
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

// End Run while RESET.DTA cannot be written (the drive read-only or full, or only the record's
// rename failing): the box names the file and the cause while the window is still up and the
// channels are closed. Retry once the drive is writable ends the run for good (cleared, or
// handed to the random run on air), and a restart resumes nothing of it. Cancel leaves the
// record naming the stopped run, and a restart resumes it, as the box says.
TEST_F(CrashResumeTest, AnEndRunThatCannotWriteTheRecordIsToldAndEndsForGoodOnRetry) {
  catalogueOfBothPlayers();
  using playertest::RecordFault;
  struct Case {
    const char* what;
    RecordFault fault;
    int number;
    bool randomOnAir;
    bool retry;  // else Cancel
  } cases[] = {
      {"C:\\ZEDRA read-only", RecordFault::Folder, fs::PermissionDenied, false, true},
      {"RESET.DTA on a full disk", RecordFault::File, fs::DiskFull, false, true},
      {"only the rename of RESET.DTA fails", RecordFault::Rename, fs::DiskFull, false, true},
      {"the rename fails, with a random run on air", RecordFault::Rename, fs::PermissionDenied, true, true},
      {"read-only, and the operator cancels", RecordFault::File, fs::PermissionDenied, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshStart();
    if (c.randomOnAir) startRandom();
    auto& p = run({"M1", "M2", "M3"});
    play(1000);
    ASSERT_EQ(reset(), runRecord("LINEUP.TPP", 1));
    const QByteArray onAir = file(paths::ResetDta());
    const QString told = playertest::endRunOnAFailingDrive(
        c.fault, c.number, c.retry,
        [&] {
          EXPECT_TRUE(p.isLoaded() && p.isVisible()) << "told before the window goes";
          EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen) << "the run has stopped";
        },
        [&] { event([&] { p.EndRunCommand.click(); }); });
    EXPECT_FALSE(p.isLoaded());
    if (c.fault == RecordFault::Folder) {
      // The lineup handed over is asked about; START.TMP, which nothing reads once the run has
      // begun, is not.
      EXPECT_TRUE(told.contains("C:\\ZEDRA\\PICKLIST.DTA Not Written"));
      EXPECT_FALSE(told.contains("START.TMP"));
    }
    if (c.retry) {
      EXPECT_EQ(reset(), c.randomOnAir ? QStringList({"\"1\"", "\"RANDOM\"", "\"\"", "\"\""})
                                       : QStringList({"\"0\"", "\"X\"", "\"X\"", "\"X\"", "\"X\""}));
      EXPECT_EQ(file(paths::StorePikDta()), "\"\"\r\n");
    } else {
      EXPECT_EQ(file(paths::ResetDta()), onAir);
    }

    powerCutAndRestart();
    EXPECT_EQ(player().isLoaded(), !c.retry) << "only a cancelled End Run comes back";
    if (!c.retry) {
      EXPECT_TRUE(plays(player().MMControl1, "M1"));
    }
    EXPECT_EQ(forms::get<RandomForm1>().isLoaded(), c.randomOnAir);
    boxes().clear();
  }
}

}  // namespace
}  // namespace picklisttest
