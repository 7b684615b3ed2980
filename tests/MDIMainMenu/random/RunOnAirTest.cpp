// What a crash, a reload of the window and a template chosen during a run do to the run on
// air: the program started again as the station starts it (the main window's restart
// dispatch with Auto-Restart enabled), the engine rendered by the test, real WAV files.
#include <QAction>
#include <QCoreApplication>
#include <functional>
#include <memory>
#include <string>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "RandomFixture.h"
#include "../players/EndRunOnAFailingDrive.h"
#include "platform/audio/AudioEngine.h"
#include "platform/time/Clock.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

using platform::audio::MediaPlayer;

const char* const kNoBreaks = "0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
const char* const kStopSets = "0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n2\r\n0\r\n0\r\n0\r\n";

class RunOnAir : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    freshCase();
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    RandomTest::TearDown();
  }

  // A case of a table starts from no run, no logs and Monday 10:00: songs M1..M8 of
  // `seconds` on drive D, the liners and legal ids, a spot S1 on D, the station set up
  // before and Auto-Restart "Enabled".
  void freshCase(double seconds = 2) {
    testsupport::runResetHooks();
    for (const QString& dir : {QStringLiteral("C:\\ZEDRA"), QStringLiteral("C:\\ZDTEMPLT")})
      for (const QString& f : platform::fs::listFiles(dir, "*")) platform::fs::Kill(dir + "\\" + f);
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    for (int i = 1; i <= 8; ++i) {
      const QString id = "M" + QString::number(i);
      writeRecord(id, {QString::number(seconds), id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
      writeWav("D:\\ZDWAVE\\" + id + ".wav", static_cast<int>(seconds * 1000));
    }
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 1000);
    writeRecord("S1", {"1.0", "S1", "D", "Acme Hardware", "Sale", "", "", "H", "J", "1"});
    writeWav("D:\\ZDWAVE\\S1.wav", 1000);
    std::vector<double> v;
    for (int i = 0; i < 997; ++i) v.push_back(((i * 7919) % 997) / 997.0);
    rnd = std::make_unique<platform::time::ScriptedRandom>(v);
    platform::time::setRandom(rnd.get());
    put(paths::RegOcxDta(), "1\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "0");
  }

  static MDIFormMainMenu& menu() { return forms::get<MDIFormMainMenu>(); }
  // The program as the station starts it: the main window's load is the start-up.
  static void startProgram() {
    event([] { menu().show(); });
    QCoreApplication::sendPostedEvents();
  }
  // The power fails: every window goes without a handler running; then the program starts.
  static void powerCutAndRestart() {
    testsupport::runResetHooks();
    startProgram();
  }
  // "Ra&ndom Playback" > "&Random Playback Mode".
  RandomForm1& openFromMenu() {
    QAction* a = menu().menuItem("RandomPlaybackMode");
    EXPECT_NE(a, nullptr);
    if (a) event([a] { a->trigger(); });
    return player();
  }
  // The window opened from the menu, the template (with stop sets), START.
  RandomForm1& startRun(const QString& dayTemplate = QString()) {
    startProgram();
    openFromMenu();
    if (!dayTemplate.isEmpty()) chooseDayTemplate(player(), dayTemplate);
    click(player().Start);
    return player();
  }
  // An immediate list (M7 and M8 unless told) started in the pick-list player: its record names it.
  static void pickListBeside(const QStringList& ids = {"M7", "M8"}) {
    records::writePickMode(records::ImmediateMode);
    records::writePickList(ids);
    auto& pick = forms::get<PickListForm1>();
    event([&] { pick.show(); });
    QCoreApplication::sendPostedEvents();
    click(pick.Start);
    EXPECT_TRUE(records::currentRestartRecord().isPickListRun());
  }
  static void chooseDayTemplate(RandomForm1& p, const QString& name) {
    event([&] {
      for (int i = 0; i < p.File2.ListCount(); ++i)
        if (p.File2.List(i) == name) p.File2.setListIndex(i);
      p.File2_DblClick();
    });
  }
  // The run a resume left with the frame up: no template yet, and the run plays.
  RandomForm1& resumedWithoutTemplate() {
    settings(kStopSets);
    records::writeRandomRestartRecord("");
    startProgram();
    auto& p = player();
    EXPECT_EQ(p.RunActive, 1);
    EXPECT_TRUE(p.Frame2.Visible());
    return p;
  }

  // Plays `ms` in steps of 10 ms: the audio, then the clock.
  void play(int ms) {
    for (int done = 0; done < ms; done += 10) {
      platform::audio::AudioEngine::instance().render(441);
      QCoreApplication::sendPostedEvents();
      clock.advance(10);
    }
  }
  bool playUntil(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 10) {
      if (done()) return true;
      play(10);
    }
    return done();
  }
  static void click(ui::CommandButton& b) { event([&] { b.click(); }); }
  static QStringList reset() { return lines(paths::ResetDta()); }
  static QStringList runRecord(const QString& templ) { return {"\"1\"", "\"RANDOM\"", "\"" + templ + "\"", "\"\""}; }
  // The ids this player put in the day log, in order.
  static QStringList logged() {
    QStringList ids;
    for (const QString& line : lines("C:\\ZDTEMPLT\\Mon.LOG"))
      if (line.section(',', 4, 4) == "\"R\"") ids << line.section(',', 2, 2).remove('"');
    return ids;
  }
  static bool onAir(RandomForm1& p) {
    return p.MMControl1.Mode() == MediaPlayer::ModePlaying || p.MMControl2.Mode() == MediaPlayer::ModePlaying;
  }
  static QString liveText() { return "AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume"; }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
};

// "Go Live Next", the item plays out, the break is taken; the power fails. The program starts
// again, its start-up opens the player, and the run comes back into the break: nothing plays
// over the presenter until the break ends, by Continue or Begin Next, which starts one item.
TEST_F(RunOnAir, ALiveBreakHeldAtACrashComesBackIntoTheBreak) {
  struct Case {
    const char* name;
    const char* settings;
    QString dayTemplate;  // chosen before START; the resume loads it
    bool beginNext;       // the break ends by Begin Next, else Continue
  } const cases[] = {
      {"no breaks, Continue", kNoBreaks, "", false},
      {"no breaks, Begin Next", kNoBreaks, "", true},
      {"stop sets from MON.TPD, Continue", kStopSets, "MON.TPD", false},
      {"stop sets from MON.TPD, Begin Next", kStopSets, "MON.TPD", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    settings(c.settings);
    records::writeTemplate("MON.TPD", {{"11:00 AM", records::LocalBreakText()}, {"S1", "Acme Hardware"}});
    auto& p = startRun(c.dayTemplate);
    ASSERT_EQ(p.RunActive, 1);
    play(500);
    click(p.GoLive);
    ASSERT_TRUE(playUntil([&] { return p.PausedFlag == 1; }, 3000));
    ASSERT_EQ(p.Text1.Text(), liveText());
    const QStringList aired = logged();
    EXPECT_EQ(reset(), runRecord(c.dayTemplate) << "\"LIVE\"");

    for (int cut = 1; cut <= 3; ++cut) {
      const char* const how[] = {"the power cut in the break", "a second one in the same break",
                                 "the window's close box, then the menu"};
      SCOPED_TRACE(how[cut - 1]);
      if (cut < 3) {
        powerCutAndRestart();
      } else {
        // The close box leaves the record as it was: the window opened again resumes.
        event([this] { player().unload(platform::ui::vbFormControlMenu); });
        EXPECT_FALSE(onAir(player()));
        openFromMenu();
      }
      auto& q = player();
      ASSERT_TRUE(q.isLoaded());
      EXPECT_EQ(q.RunActive, 1);
      EXPECT_EQ(q.Text1.Text(), liveText());
      EXPECT_EQ(q.Text1.BackColor(), ui::qbColor(14));
      EXPECT_EQ(q.GoLive.Caption(), "LIVE NOW!");
      EXPECT_FALSE(q.GoLive.Enabled());
      EXPECT_EQ(q.CurrLabel[0].Caption(), " LIVE !");
      EXPECT_TRUE(q.ContinueCommand.Visible());
      EXPECT_TRUE(q.EndRunCommand.Visible());
      if (!c.dayTemplate.isEmpty()) {
        EXPECT_EQ(q.StopSetTemplate, c.dayTemplate);
        EXPECT_EQ(items(q.List7), QStringList({"-top-", "11:00 AM", "S1"}));
      }
      play(5000);
      EXPECT_FALSE(onAir(q)) << "nothing plays over the presenter";
      EXPECT_EQ(logged(), aired);
      EXPECT_EQ(reset(), runRecord(c.dayTemplate) << "\"LIVE\"");
    }

    auto& r = player();
    click(c.beginNext ? r.BeginNextCommand : r.ContinueCommand);
    EXPECT_TRUE(onAir(r));
    EXPECT_EQ(logged().size(), aired.size() + 1) << "one item starts";
    EXPECT_EQ(reset(), runRecord(c.dayTemplate)) << "the break is over: a crash now resumes the run";
    EXPECT_EQ(r.GoLive.Caption(), "Go &Live Next");
    EXPECT_EQ(r.LiveBreakPending, 0);
    EXPECT_EQ(r.PausedFlag, 0);
  }
}

// The frame's "&Refresh" during a run reloads the window. The run goes on with its console,
// whichever run RESET.DTA names (a pick-list run started beside this one writes it at every
// event), and the item on air plays on: it is neither cut nor started and logged again.
TEST_F(RunOnAir, AReloadDuringARunGoesByTheWindowsOwnRun) {
  struct Case {
    const char* name;
    bool pickListBeside;
    bool liveBreak;  // the run is held in a live break at the reload
  } const cases[] = {
      {"the pick-list run beside wrote the record last", true, false},
      {"the record names this run", false, false},
      {"held in a live break, the pick-list run beside", true, true},
      {"held in a live break", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    auto& p = resumedWithoutTemplate();
    if (c.liveBreak) {
      click(p.GoLive);
      ASSERT_TRUE(playUntil([&] { return p.PausedFlag == 1; }, 3000));
    } else {
      play(500);
    }
    if (c.pickListBeside) pickListBeside();
    const QStringList aired = logged();
    const QString onChannel1 = p.MMControl1.FileName();
    const qint64 position = p.MMControl1.Position();
    const bool sounding = onAir(p);

    click(p.Refresh);
    EXPECT_EQ(logged(), aired) << "the reload logs nothing";
    if (sounding) {
      EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying) << "the item on air plays on";
      EXPECT_EQ(p.MMControl1.FileName(), onChannel1);
      EXPECT_GE(p.MMControl1.Position(), position) << "not from its start";
      EXPECT_EQ(p.Text1.Text(), QString(48, ' ') + "Digital Audio Playback in Progress");
      // Played out, it is followed by one item, logged once.
      ASSERT_TRUE(playUntil([&] { return p.MMControl1.FileName() != onChannel1; }, 3000));
      EXPECT_EQ(logged().size(), aired.size() + 1);
    }
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(p.RunActive, 1);
    EXPECT_TRUE(p.Frame2.Visible()) << "still no template";
    for (ui::CommandButton* b : {&p.PauseCommand, &p.ContinueCommand, &p.BeginNextCommand, &p.RequeueCommand,
                                 &p.EndRunCommand})
      EXPECT_TRUE(b->Visible()) << b->Caption().toStdString();
    EXPECT_FALSE(p.Start.Visible());
    // Its channels play only while its console shows.
    for (int t = 0; t < 3000; t += 10) {
      play(10);
      if (onAir(p) && !p.EndRunCommand.Visible()) FAIL() << "the run plays with no console at " << t << " ms";
    }
    if (c.liveBreak) {
      EXPECT_EQ(p.Text1.Text(), liveText());
      EXPECT_FALSE(onAir(p)) << "the reload keeps the live break";
      EXPECT_EQ(logged(), aired);
      click(p.ContinueCommand);
    }
    EXPECT_TRUE(onAir(p));
    click(p.PauseCommand);
    EXPECT_EQ(p.PausedFlag, 1);
    EXPECT_FALSE(onAir(p));
    click(p.EndRunCommand);
    EXPECT_FALSE(p.isLoaded());
    EXPECT_FALSE(onAir(p));
  }
}

// A template chosen in the frame during a run (a resume left it up) is the one on air: its
// stop sets play, RESET.DTA names it, and a crash resumes the run with it.
// Each case plays four minutes: one test per case, so that each takes half the time.
class TemplateChosenDuringARun : public RunOnAir, public ::testing::WithParamInterface<int> {};

TEST_P(TemplateChosenDuringARun, IsTheOneAResumePlays) {
  struct Case {
    const char* name;
    std::function<void(RandomForm1&)> choose;
    QString chosen;
  } const cases[] = {
      {"a day template by double click", [](RandomForm1& p) { chooseDayTemplate(p, "MON.TPD"); }, "MON.TPD"},
      {"none, by the frame's Quit",
       [](RandomForm1& p) {
         boxes().expectMsgBox(platform::vbOK);
         event([&] { p.Quit.click(); });
       },
       "Null"},
  };
  {
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.name);
    freshCase();
    records::writeTemplate("MON.TPD", {{"10:01 AM", records::LocalBreakText()},
                                       {"S1", "Acme Hardware"},
                                       {"10:03 AM", records::LocalBreakText()},
                                       {"S1", "Acme Hardware"}});
    auto& p = resumedWithoutTemplate();
    play(500);
    c.choose(p);
    EXPECT_EQ(p.StopSetTemplate, c.chosen);
    EXPECT_FALSE(p.Frame2.Visible());
    EXPECT_EQ(reset(), runRecord(c.chosen));
    const bool stopSets = c.chosen == "MON.TPD";
    if (stopSets) {
      EXPECT_EQ(items(p.List7), QStringList({"-top-", "10:01 AM", "S1", "10:03 AM", "S1"}));
    }

    // 10:02: the first stop set has played its spot, with the spot's own drive and account.
    play(120 * 1000 - 500);
    const auto spots = [] {
      QStringList out;
      for (const QString& line : lines("C:\\ZDTEMPLT\\Mon.LOG"))
        if (line.section(',', 2, 2).remove('"').startsWith("S")) out << line.section(',', 2, 3).remove('"');
      return out;
    };
    EXPECT_EQ(spots(), stopSets ? QStringList{"S1*,Acme Hardware"} : QStringList{});

    powerCutAndRestart();
    auto& q = player();
    ASSERT_TRUE(q.isLoaded());
    EXPECT_EQ(q.RunActive, 1);
    EXPECT_EQ(q.StopSetTemplate, c.chosen);
    EXPECT_FALSE(q.Frame2.Visible()) << "the resume has its template";
    EXPECT_EQ(lines(paths::RandSatDta()).value(0), "\"" + c.chosen + "\"");
    EXPECT_EQ(reset(), runRecord(c.chosen));
    if (stopSets) {
      EXPECT_EQ(items(q.List7), QStringList({"-top-", "10:01 AM", "S1", "10:03 AM", "S1"}));
    }
    // 10:04: the second stop set has played on the resumed run.
    play(120 * 1000);
    EXPECT_EQ(spots(), stopSets ? QStringList({"S1*,Acme Hardware", "S1*,Acme Hardware"}) : QStringList{});
    EXPECT_TRUE(onAir(q));
  }
}

INSTANTIATE_TEST_SUITE_P(ByDoubleClickOrQuit, TemplateChosenDuringARun, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "DayTemplate" : "NoneByQuit");
                         });

// A live break taken at the end of a stop set's spot: the stop set's pause override (5 s here)
// ends the set's pauses, not the presenter's break, which waits for Continue however long.
TEST_F(RunOnAir, ALiveBreakInAStopSetWaitsForContinue) {
  settings("0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n2\r\n0\r\n0\r\n5\r\n");
  records::writeTemplate("MON.TPD",
                         {{"10:01 AM", records::LocalBreakText()}, {"S1", "Acme Hardware"}, {"M5", "Song"}});
  auto& p = startRun("MON.TPD");
  ASSERT_TRUE(playUntil([&] { return p.CurrLabel[0].Caption().startsWith(" S1*") && onAir(p); }, 70 * 1000));
  click(p.GoLive);
  ASSERT_TRUE(playUntil([&] { return p.PausedFlag == 1; }, 2000));
  EXPECT_EQ(p.StopSetDue, 1);
  const int events = p.EventCount;
  play(12 * 1000);
  EXPECT_EQ(p.Text1.Text(), liveText());
  EXPECT_FALSE(onAir(p)) << "the override ended the live break";
  // The break shows its own length, and no event passed: the override never ended it to take
  // it again.
  EXPECT_NEAR(p.CurrLabel[3].Caption().section(':', 1).trimmed().toDouble(), 12, 0.5);
  EXPECT_EQ(p.EventCount, events);
  EXPECT_EQ(logged().last(), "S1*");
  click(p.ContinueCommand);
  EXPECT_TRUE(onAir(p));
  EXPECT_EQ(logged().last(), "M5*") << "the stop set goes on";
}

// "Go Live Next" armed while a stop set holds at its pause, or at an item of the set the
// operator paused: when the pause override (5 s) ends that pause, the break is taken there,
// as at the end of any item. No item plays over the presenter, RESET.DTA holds the break, and
// Continue goes on with the stop set.
TEST_F(RunOnAir, ALiveBreakArmedInAStopSetPauseIsTakenWhenTheOverrideEndsThePause) {
  struct Case {
    const char* name;
    bool pausedItem;  // the operator's Pause on the set's spot, else the set's own pause entry
  } const cases[] = {{"the stop set's pause entry", false}, {"the operator's Pause on the set's spot", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    settings("0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n2\r\n0\r\n0\r\n5\r\n");
    QList<records::TemplateRecord> set = {{"10:01 AM", records::LocalBreakText()}, {"S1", "Acme Hardware"}};
    if (!c.pausedItem) set << records::TemplateRecord{records::PauseEntryId(), "Pause"};
    records::writeTemplate("MON.TPD", set << records::TemplateRecord{"M5", "Song"});
    auto& p = startRun("MON.TPD");
    if (c.pausedItem) {
      ASSERT_TRUE(playUntil([&] { return p.CurrLabel[0].Caption().startsWith(" S1*") && onAir(p); }, 70 * 1000));
      click(p.GoLive);
      click(p.PauseCommand);
    } else {
      ASSERT_TRUE(playUntil([&] { return p.Text1.Text().contains("Press <Begin Next> to Resume"); }, 70 * 1000));
      EXPECT_TRUE(p.GoLive.Enabled());
      click(p.GoLive);
    }
    ASSERT_EQ(p.LiveBreakPending, 1);
    const QStringList aired = logged();
    play(6000);
    EXPECT_EQ(p.Text1.Text(), liveText()) << "the override took the break";
    EXPECT_EQ(p.GoLive.Caption(), "LIVE NOW!");
    EXPECT_EQ(reset(), runRecord("MON.TPD") << "\"LIVE\"");
    play(20 * 1000);
    EXPECT_FALSE(onAir(p)) << "music over the presenter";
    EXPECT_EQ(logged(), aired);
    EXPECT_EQ(p.Text1.Text(), liveText());

    click(p.ContinueCommand);
    EXPECT_TRUE(onAir(p));
    EXPECT_EQ(reset(), runRecord("MON.TPD"));
    EXPECT_EQ(logged().mid(aired.size()), QStringList{"M5*"}) << "the stop set goes on";
  }
}

// Auto-Restart disabled: the start-up after a power cut opens no player, and the player opened
// from the menu resumes nothing of the run the crash left in RESET.DTA. It opens as for a fresh
// start (with stop sets, the frame up and no template), nothing plays and nothing is logged, and
// the record stays; START then starts a new run.
TEST_F(RunOnAir, WithAutoRestartDisabledACrashedRunWaitsForStart) {
  struct Case {
    const char* name;
    const char* settings;
    QString dayTemplate;  // chosen before the crash and again before START
  } const cases[] = {
      {"no breaks", kNoBreaks, ""},
      {"stop sets from MON.TPD", kStopSets, "MON.TPD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    put(paths::ResetOnDta(), "\"0\"\r\n");
    settings(c.settings);
    records::writeTemplate("MON.TPD", {{"11:00 AM", records::LocalBreakText()}, {"S1", "Acme Hardware"}});
    startRun(c.dayTemplate);
    ASSERT_TRUE(playUntil([&] { return logged().size() >= 2; }, 8000));
    const QStringList aired = logged();
    const QStringList crashed = reset();
    ASSERT_EQ(crashed, runRecord(c.dayTemplate));

    powerCutAndRestart();
    EXPECT_FALSE(player().isLoaded()) << "the start-up opens no player";
    auto& q = openFromMenu();
    ASSERT_TRUE(q.isLoaded());
    EXPECT_EQ(q.RunActive, 0);
    EXPECT_EQ(items(q.List6), QStringList{"-- error log --"}) << "no Auto-Restart line";
    EXPECT_FALSE(lines(paths::ZdErrorLog()).join('\n').contains("Auto-Restart"));
    EXPECT_EQ(q.Frame2.Visible(), !c.dayTemplate.isEmpty()) << "no template taken from the record";
    EXPECT_TRUE(items(q.List7).isEmpty());
    if (!c.dayTemplate.isEmpty()) chooseDayTemplate(q, c.dayTemplate);
    EXPECT_EQ(q.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
    EXPECT_TRUE(q.Start.Visible());
    EXPECT_TRUE(q.Start.Enabled());
    play(5000);
    EXPECT_FALSE(onAir(q));
    EXPECT_EQ(logged(), aired);
    EXPECT_EQ(reset(), crashed) << "the record stays until START";

    click(q.Start);
    EXPECT_EQ(q.RunActive, 1);
    EXPECT_TRUE(onAir(q));
    EXPECT_EQ(logged().size(), aired.size() + 1);
    EXPECT_EQ(reset(), runRecord(c.dayTemplate));
    click(q.EndRunCommand);
    EXPECT_FALSE(onAir(q));
  }
}

// The window opened beside a pick-list run: RESET.DTA's first line is "1", but it names the
// other run, so no resume is in progress here, and a template chosen waits for START.
TEST_F(RunOnAir, ATemplateChosenBesideAPickListRunWaitsForStart) {
  settings(kStopSets);
  records::writeTemplate("MON.TPD", {{"11:00 AM", records::LocalBreakText()}, {"S1", "Acme Hardware"}});
  startProgram();
  pickListBeside();
  auto& p = openFromMenu();
  ASSERT_TRUE(p.Frame2.Visible());
  chooseDayTemplate(p, "MON.TPD");
  EXPECT_EQ(items(p.List7), QStringList({"-top-", "11:00 AM", "S1"}));
  EXPECT_EQ(p.RunActive, 0);
  EXPECT_TRUE(p.Start.Visible());
  EXPECT_TRUE(p.Start.Enabled());
  EXPECT_EQ(p.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
  play(1000);
  EXPECT_FALSE(onAir(p));
  EXPECT_TRUE(logged().isEmpty());
  EXPECT_TRUE(records::currentRestartRecord().isPickListRun());
}

// End Run while RESET.DTA cannot be written (the drive read-only or full, or only the record's
// rename failing): the box names the file and the cause while the window is still up and the
// channels are closed. Retry once the drive is writable ends the run for good (cleared, or
// handed to the pick-list run on air), and a restart resumes nothing of it. Cancel leaves the
// record naming the stopped run, and a restart resumes it, as the box says.
TEST_F(RunOnAir, AnEndRunThatCannotWriteTheRecordIsToldAndEndsForGoodOnRetry) {
  namespace fs = platform::fs;
  using playertest::RecordFault;
  struct Case {
    const char* what;
    RecordFault fault;
    int number;
    bool pickListOnAir;
    bool retry;  // else Cancel
  } const cases[] = {
      {"C:\\ZEDRA read-only", RecordFault::Folder, fs::PermissionDenied, false, true},
      {"RESET.DTA on a full disk", RecordFault::File, fs::DiskFull, false, true},
      {"only the rename of RESET.DTA fails", RecordFault::Rename, fs::PermissionDenied, false, true},
      {"the rename fails, with a pick-list run on air", RecordFault::Rename, fs::DiskFull, true, true},
      {"read-only, and the operator cancels", RecordFault::File, fs::PermissionDenied, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCase();
    settings(kNoBreaks);
    startProgram();
    if (c.pickListOnAir) {
      // One long item, started before the random run: that one's record names the random run.
      writeRecord("P1", {"20", "P1", "D", "Artist", "Long Song", "A", "06-15-01", "1999"});
      writeWav("D:\\ZDWAVE\\P1.wav", 20000);
      pickListBeside({"P1"});
    }
    auto& p = openFromMenu();
    click(p.Start);
    ASSERT_TRUE(playUntil([&] { return logged().size() >= 2; }, 8000));
    ASSERT_EQ(reset(), runRecord(""));
    const QByteArray onAirRecord = file(paths::ResetDta());
    playertest::endRunOnAFailingDrive(
        c.fault, c.number, c.retry,
        [&] {
          EXPECT_TRUE(p.isLoaded() && p.isVisible()) << "told before the window goes";
          EXPECT_FALSE(onAir(p)) << "the run has stopped";
        },
        [&] { click(p.EndRunCommand); });
    EXPECT_FALSE(p.isLoaded());
    if (c.retry) {
      if (c.pickListOnAir) {
        EXPECT_TRUE(records::currentRestartRecord().isPickListRun());
      } else {
        EXPECT_EQ(reset(), QStringList({"\"0\"", "\"X\"", "\"X\"", "\"X\"", "\"X\""}));
      }
    } else {
      EXPECT_EQ(file(paths::ResetDta()), onAirRecord);
    }

    const QStringList aired = logged();
    powerCutAndRestart();
    EXPECT_EQ(player().isLoaded(), !c.retry) << "only a cancelled End Run comes back";
    if (!c.retry) {
      EXPECT_EQ(player().RunActive, 1);
      EXPECT_TRUE(onAir(player()));
    }
    EXPECT_EQ(forms::get<PickListForm1>().isLoaded(), c.pickListOnAir);
    boxes().clear();
  }
}

}  // namespace
}  // namespace randomtest
