// The end of the lineup: repeat, the day roll-over, the endings, and lineups where nothing plays.
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "PickListFixture.h"

namespace picklisttest {
namespace {

using platform::audio::MediaPlayer;

class EndTest : public RunTest {
 protected:
  static void playable(const QString& id) {
    song(id, "2.0", "Artist", "Title");
    writeWav("D:\\ZDWAVE\\" + id + ".wav", 500);
  }
  static void dayTemplate(const QString& name, const QStringList& ids) {
    QList<records::TemplateRecord> entries;
    for (const QString& id : ids) entries.append({id, QString()});
    records::writeTemplate(name, entries);
  }
};

TEST_F(EndTest, DayTemplateRollsOverToTheNextWeekdayThatExists) {
  struct Case {
    QString ended;
    QStringList existing;  // day templates besides the one that ended
    QStringList notFound;
    QString next;  // "" when the run ends
  };
  const Case cases[] = {
      {"SUN.TPT", {"MON.TPT"}, {}, "MON.TPT"},
      {"TUE.TPT", {"FRI.TPT"}, {"WED.TPT", "THU.TPT"}, "FRI.TPT"},
      {"XMAS.TPT", {}, {}, "XMAS.TPT"},  // not a weekday: the same template again
      {"mon.tpt", {"TUE.TPT"}, {}, ""},  // capitals only
      {"MON.TPP", {"TUE.TPT"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ended.toStdString());
    testsupport::runResetHooks();
    clearZedra();
    for (const QString& f : platform::fs::listFiles("C:\\ZDTEMPLT", "*.*")) platform::fs::Kill("C:\\ZDTEMPLT\\" + f);
    playable("M1");
    playable("M2");
    for (const QString& t : c.existing) dayTemplate(t, {"M2", "M1"});
    auto& p = start(c.ended, {"M1"});
    itemEnded();
    if (c.next.isEmpty()) {
      EXPECT_FALSE(p.isLoaded());
      EXPECT_EQ(file(paths::ResetDta()), kCleared);
      continue;
    }
    ASSERT_TRUE(p.isLoaded());
    EXPECT_EQ(p.TemplateName, c.next);
    EXPECT_EQ(file(paths::StorePikDta()), "\"" + c.next.toLatin1() + "\"\r\n");
    QStringList expected = {"-- error log --"};
    for (const QString& t : c.notFound) expected << t + " Not Found!";
    expected << "-- error log --";
    EXPECT_EQ(list(p.List6), expected);
    EXPECT_EQ(errorLog().size(), c.notFound.size());
    // The new day's first event plays, and the record names it as running.
    EXPECT_EQ(p.EventIndex, 1);
    EXPECT_EQ(p.NextDayLoad, 0);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(lines(paths::ResetDta()), QStringList({"\"1\"", "\"PICKLIST\"", "\"" + c.next + "\"", "1"}));
    // The old day's events stay in List1; the new ones follow.
    EXPECT_EQ(p.List1.ListCount(), 1 + p.EventCount);
  }
}

TEST_F(EndTest, NewDaysFirstEventIsLoggedOnce) {
  playable("M1");
  playable("M2");
  dayTemplate("TUE.TPT", {"M2"});
  start("MON.TPT", {"M1"});
  itemEnded();
  EXPECT_EQ(dayLog().size(), 2);
  EXPECT_TRUE(dayLog().last().contains("\"M2\""));
  EXPECT_EQ(player().MaxPlayNextDepth, 2);  // only the reload's START nests
}

TEST_F(EndTest, NoDayTemplateTriesEachWeekdayOnceThenEnds) {
  playable("M1");
  auto& p = start("MON.TPT", {"M1"});
  platform::fs::Kill("C:\\ZDTEMPLT\\MON.TPT");
  itemEnded();
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(errorLog().size(), 7);
  EXPECT_TRUE(errorLog().last().endsWith(" MON.TPT Not Found!\""));
  EXPECT_EQ(file(paths::StorePikDta()), "\"\"\r\n");
  EXPECT_EQ(file(paths::ResetDta()), kCleared);
}

TEST_F(EndTest, RepeatStartsEventOneAgain) {
  playable("M1");
  playable("M2");
  put(paths::PickRepeatDta(), "1\r\n");
  auto& p = start("MON.TPT", {"M1", "M2"});
  itemEnded();
  p.LineupSeconds = 1;
  itemEnded();
  EXPECT_EQ(p.EventIndex, 1);
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(p.LineupSeconds, 4);  // restored from the load's total
  EXPECT_EQ(p.TemplateName, "MON.TPT");  // repeat wins over the roll-over
}

TEST_F(EndTest, EndingsEmptyTheHandOverAndBringBackTheEditorForOnAirAssist) {
  for (const char* mode : {"\"1\"", "\"4\""}) {
    SCOPED_TRACE(mode);
    testsupport::runResetHooks();
    clearZedra();
    // The template editor comes back only on a catalogue of two songs, spots and liners.
    for (const char* id : {"M2", "S1", "S2", "L1", "L2"}) writeRecord(id, {"1.0", id});
    playable("M1");
    immediate({"M1"}, mode);
    auto& p = open();
    event([&] { p.Start.click(); });
    itemEnded();
    EXPECT_FALSE(p.isLoaded());
    EXPECT_EQ(file(paths::PickListDta()), "\"\"\r\n");
    EXPECT_EQ(file(paths::StorePikDta()), "\"\"\r\n");
    EXPECT_EQ(file(paths::ResetDta()), kCleared);
    EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(forms::get<BuildTemplate1>().isVisible(), QByteArray(mode) == "\"4\"");
    EXPECT_EQ(p.LineupSeconds, 0);
  }
}

// While an on-air-assist list plays, a menu item writes its own mode to PIKMODE.DTA for the
// window it opens, and that window is closed again. The run's end still brings back the
// on-air-assist editor for the next list; PIKMODE.DTA keeps what the menu item wrote (a power
// cut leaves nothing half-written), and Play hands the new list over as on-air assist.
TEST_F(EndTest, TheOnAirAssistEndingBringsBackItsEditorWhateverAMenuItemWroteSince) {
  struct Case {
    const char* item;
    void (MDIFormMainMenu::*click)();
    const char* written;  // PIKMODE.DTA as the item leaves it
    bool endRun;          // End Run, else the lineup's end
    int boxes = 0;        // boxes of the window the item opens, each answered Cancel
  } const cases[] = {
      {"Immediate Playback", &MDIFormMainMenu::ImmediatePickList_Click, "\"1\"", true},
      {"Edit Template (Pick-List)", &MDIFormMainMenu::EditTemplate_Click, "\"0\"", false},
      {"Edit Template (Satellite/Random)", &MDIFormMainMenu::EditSatTemplate_Click, "\"2\"", true},
      // The rotation file, none made yet: its editor asks whether to make ROTATWIN.DTA. At the
      // list's end that question must not come back in place of the on-air-assist editor.
      {"Edit Spot/PSA File", &MDIFormMainMenu::EditSpotPSAFile_Click, "\"3\"", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    testsupport::runResetHooks();
    clearZedra();
    for (const char* id : {"S1", "S2", "L1", "L2"}) writeRecord(id, {"1.0", id});
    playable("M1");
    playable("M2");
    immediate({"M1"}, "\"4\"");
    auto& p = open();
    event([&] { p.Start.click(); });
    ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);

    for (int i = 0; i < c.boxes; ++i) boxes().expectMsgBox(platform::vbCancel);
    event([&] { (forms::get<MDIFormMainMenu>().*c.click)(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    for (ui::Form* f : std::initializer_list<ui::Form*>{&forms::get<BuildTemplate1>(), &forms::get<BuildTemplate>()})
      if (f->isLoaded()) f->unload();
    ASSERT_EQ(file(paths::PikModeDta()), QByteArray(c.written) + "\r\n");

    if (c.endRun) event([&] { p.EndRunCommand.click(); });
    else itemEnded();
    ASSERT_FALSE(p.isLoaded());
    auto& editor = forms::get<BuildTemplate1>();
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.Label2.Caption(), "ON-AIR ASSIST");
    EXPECT_EQ(editor.Command1.Caption(), "&Play");
    EXPECT_EQ(editor.m.EditorMode, 1);
    EXPECT_EQ(file(paths::PikModeDta()), QByteArray(c.written) + "\r\n");
    EXPECT_EQ(boxes().transcript().size(), static_cast<size_t>(c.boxes));

    // The next list, played: the player takes it as on-air assist.
    editor.Text8.setText("M2");
    int enter = 13;
    event([&] { editor.Text8_KeyPress(enter); });
    event([&] { editor.Command1.click(); });
    ASSERT_TRUE(p.isLoaded());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(p.LineupMode.text(), "4");
    EXPECT_EQ(p.EventCount, 1);
    EXPECT_EQ(p.EventIds[1], "M2");
    event([&] { p.Command2.click(); });
    if (editor.isLoaded()) editor.unload();
  }
}

TEST_F(EndTest, EmptyLineupEndsAtOnceEvenWithRepeat) {
  put(paths::PickRepeatDta(), "1\r\n");
  immediate({});
  auto& p = open();
  event([&] { p.Start.click(); });
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(file(paths::ResetDta()), kCleared);
}

TEST_F(EndTest, LongStretchOfMissingAudioIsPassedWithoutNesting) {
  // Each passed event rewrites the restart record durably: a hundred show the loop.
  const int events = 100;
  QByteArray lineup;
  for (int i = 1; i <= events; ++i) {
    const QByteArray id = "M" + QByteArray::number(i);
    put("C:\\ZDDATA\\" + id + ".DAT", "\"1.0\"\r\n\"" + id + "\"\r\n\"D\"\r\n\"A\"\r\n\"T\"\r\n");
    lineup += "\"" + id + "\",\"\"\r\n";
  }
  put("C:\\ZDTEMPLT\\BIG.TPP", lineup + "\"\",\"\"\r\n");
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat" : "no repeat");
    testsupport::runResetHooks();
    clearZedra();
    put(paths::PickRepeatDta(), repeat ? "1\r\n" : "0\r\n");
    records::writePickModeBare(0);
    records::writeStorePik("BIG.TPP");
    auto& p = open();
    ASSERT_EQ(p.EventCount, events);
    event([&] { p.Start.click(); });
    EXPECT_EQ(p.MaxPlayNextDepth, 1);
    if (!repeat) {
      EXPECT_FALSE(p.isLoaded());
      EXPECT_EQ(file(paths::ResetDta()), kCleared);
      continue;
    }
    // Nothing can play: the run stops, the window stays for End Run, the record stays.
    ASSERT_TRUE(p.isLoaded());
    EXPECT_EQ(p.Text1.Text(), "Nothing Playable in Lineup: Playback Stopped. Press END RUN now!");
    EXPECT_EQ(p.Text1.BackColor(), ui::qbColor(14));
    EXPECT_EQ(p.Timer2.Interval(), 0);
    EXPECT_EQ(p.List6.List(p.List6.ListCount() - 1), "Nothing Playable: Run Stopped at Event #: 1");
    EXPECT_TRUE(errorLog().last().endsWith(" Nothing Playable: Run Stopped at Event #: 1\""));
    EXPECT_EQ(lines(paths::ResetDta()).value(0), "\"1\"");
  }
}

TEST_F(EndTest, DayRollOverShowsTheNewDaysRemainingTimeAtOnce) {
  // Begin Next past the last event rolls over to Tuesday's shorter lineup: the time left is
  // Tuesday's from its START, not Monday's until the next tick (the 'Begin Next' pause would
  // hold that stale figure on screen).
  playable("M1");
  playable("M2");
  dayTemplate("TUE.TPT", {"M1"});
  auto& p = start("MON.TPT", {"M1", "M2"});
  event([&] { p.Timer2_Timer(); });
  ASSERT_EQ(p.TotalRemain[0].Caption(), "4.0 Seconds");
  event([&] { p.BeginNextCommand.click(); });
  event([&] { p.BeginNextCommand.click(); });
  ASSERT_EQ(p.TemplateName, "TUE.TPT");
  EXPECT_EQ(p.TotalRemain[0].Caption(), "2.0 Seconds");
}

TEST_F(EndTest, ARunStoppedForNothingPlayableKeepsSayingSoUntilSomethingPlays) {
  // Pause, Re-Queue and Go Live would replace the line that says the station is silent.
  put(paths::PickRepeatDta(), "1\r\n");
  song("M1", "2.0");  // a record, no audio
  auto& p = start("ONE.TPP", {"M1"});
  const QString stopped = "Nothing Playable in Lineup: Playback Stopped. Press END RUN now!";
  ASSERT_EQ(p.Text1.Text(), stopped);
  for (ui::CommandButton* b : {&p.PauseCommand, &p.RequeueCommand, &p.GoLive}) EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(p.BeginNextCommand.Enabled());
  EXPECT_TRUE(p.EndRunCommand.Enabled());
  // Begin Next tries again; once the audio is there the item plays and the console is whole.
  writeWav("D:\\ZDWAVE\\M1.wav", 500);
  event([&] { p.BeginNextCommand.click(); });
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  for (ui::CommandButton* b : {&p.PauseCommand, &p.RequeueCommand, &p.GoLive}) EXPECT_TRUE(b->Enabled());
}

TEST_F(EndTest, SkippedSpotLeavesItsRestartRecord) {
  // The spot is skipped for its date; with nothing else to play the run stops and the record
  // still names the spot: it was written before the skip.
  put(paths::SpotDrStDta(), "\"1\"\r\n");
  put(paths::PickRepeatDta(), "1\r\n");
  writeRecord("S1", {"30.0", "S1", "D", "Acme", "Sale", "01-07-26", "", "A", "B", "30"});
  auto& p = start("SPOTS.TPP", {"S1"});
  EXPECT_EQ(p.Text1.Text(), "Nothing Playable in Lineup: Playback Stopped. Press END RUN now!");
  EXPECT_EQ(lines(paths::ResetDta()), QStringList({"\"1\"", "\"PICKLIST\"", "\"SPOTS.TPP\"", "1"}));
}

TEST_F(EndTest, AfterTheHundredAndFiftiethExpiredSpotTheNextEventPlaysUnchecked) {
  put(paths::SpotDrStDta(), "\"1\"\r\n");
  QByteArray lineup;
  for (int i = 1; i <= 152; ++i) {
    const QByteArray id = "S" + QByteArray::number(i);
    put("C:\\ZDDATA\\" + id + ".DAT", "\"30.0\"\r\n\"" + id +
                                          "\"\r\n\"D\"\r\n\"A\"\r\n\"T\"\r\n\"\"\r\n\"01-01-26\"\r\n\"A\"\r\n\"B\"\r\n\"30\"\r\n");
    lineup += "\"" + id + "\",\"\"\r\n";
  }
  writeWav("D:\\ZDWAVE\\S152.wav", 500);
  put("C:\\ZDTEMPLT\\SPOTS.TPP", lineup + "\"\",\"\"\r\n");
  records::writePickModeBare(0);
  records::writeStorePik("SPOTS.TPP");
  auto& p = open();
  event([&] { p.Start.click(); });
  // 151 reported; the 152nd, expired too, plays without its check.
  EXPECT_EQ(errorLog().size(), 151);
  EXPECT_EQ(p.Text1.Text(), "Endless Loop Aborted: This EXPIRED spot will not play. Press END RUN now!");
  EXPECT_EQ(p.Text1.BackColor(), ui::qbColor(14));
  EXPECT_EQ(p.MMControl1.FileName(), "D:\\ZDWAVE\\S152.wav");
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.EventIndex, 152);
  EXPECT_EQ(p.ExpiredSkipCount, 0);
  // The labels and the record still show the 151st.
  EXPECT_EQ(p.EventLbl.Caption(), "Event #: 151 out of 152");
  EXPECT_EQ(lines(paths::ResetDta()).value(3), "151");
  EXPECT_EQ(p.MaxPlayNextDepth, 1);
}

}  // namespace
}  // namespace picklisttest
