// Scheduled stop sets: choosing the template in the frame, RANDSAT.DTA, loading the
// template into the stop-set list and table, and the resume of a run.
#include "RandomFixture.h"
#include "platform/fs/Fs.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

using records::TemplateRecord;

class RandomStopSets : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    smallCatalogue();
    spot("S10", "Acme Hardware");
    spot("S11", "Bay Bakery");
    for (const char* id : {"M1", "M2", "LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 2000);
    // Scheduled stop sets (BreakType 2), pause override 20 s.
    settings("\"0\"\r\n\"3\"\r\n\"6\"\r\n\"5\"\r\n\"0\"\r\n\"0\"\r\n\"2\"\r\n\"0\"\r\n\"0\"\r\n\"20\"\r\n");
    records::writeTemplate("TUE.TPD", {{"10:56 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {">PAUSE<", "Pause"},
                                       {"", ""},
                                       {">TIME<", "Time"},
                                       {"S11", "Bay Bakery"}});
    records::writeTemplate("EVENT.TPL", {{"S11", "Bay Bakery"}});
  }
  StopSetRow row(int j) { return player().StopSetTable.value(j); }
};

TEST_F(RandomStopSets, FirstLoadShowsTheFrameWithTheLastChoiceRemembered) {
  put(paths::RandSatDta(), "\"TUE.TPD\"\r\n");
  open();
  RandomForm1& p = player();
  EXPECT_TRUE(p.Frame2.Visible());
  EXPECT_FALSE(p.Start.Enabled());
  EXPECT_FALSE(p.Done.Enabled());
  EXPECT_EQ(p.StopSetTemplate, "TUE.TPD");
  EXPECT_EQ(items(p.File1), QStringList{"EVENT.TPL"});
  EXPECT_EQ(items(p.File2), QStringList{"TUE.TPD"});
  EXPECT_EQ(p.TemplatePrepared, 1);
  EXPECT_EQ(items(p.List7), QStringList{}) << "the template is loaded only when chosen";
  EXPECT_TRUE(items(p.List4).contains("Pause Override Len. (Secs) 20"));
}

TEST_F(RandomStopSets, ChoosingALoadsTheTemplateAndWritesItsChoiceFile) {
  struct Case {
    const char* name;
    std::function<void(RandomForm1&)> choose;
    QByteArray randsat;
    bool correction;
  } cases[] = {
      {"daily by double click", [](RandomForm1& p) { p.File2.setListIndex(0), p.File2_DblClick(); },
       "\"TUE.TPD\"\r\n", false},
      {"daily by Enter",
       [](RandomForm1& p) {
         p.File2.setListIndex(0);
         int k = 13;
         p.File2.onKeyPress(k);
       },
       "\"TUE.TPD\"\r\n", false},
      {"custom by double click", [](RandomForm1& p) { p.File1.setListIndex(0), p.File1_DblClick(); },
       "\"EVENT.TPL\"\r\n\"1\"\r\n\r\n", true},
      {"both clicked, then Done: the daily one wins",
       [](RandomForm1& p) {
         p.File1.setListIndex(0);
         p.File1_Click();
         p.File2.setListIndex(0);
         p.File2_Click();
         EXPECT_EQ(p.File1.FileName(), "") << "a click clears the other list";
         EXPECT_TRUE(p.Done.Enabled());
         p.Done_Click();
       },
       "\"TUE.TPD\"\r\n\"1\"\r\n0\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    if (exists(paths::CorrctOnDta())) platform::fs::Kill(paths::CorrctOnDta());
    open();
    RandomForm1& p = player();
    event([&] { c.choose(p); });
    EXPECT_FALSE(p.Frame2.Visible());
    EXPECT_TRUE(p.Start.Enabled());
    EXPECT_TRUE(p.Command4.Enabled());
    EXPECT_EQ(p.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
    EXPECT_EQ(file(paths::RandSatDta()), c.randsat);
    EXPECT_EQ(exists(paths::CorrctOnDta()), c.correction);
    if (c.correction) {
      EXPECT_EQ(file(paths::CorrctOnDta()), "0\r\n");
    }
    EXPECT_EQ(p.StopSetIndex, 1);
    EXPECT_EQ(p.TemplateMissing, 0);
  }
}

TEST_F(RandomStopSets, TheTableLooksUpCatalogueEntriesOnly) {
  open();
  RandomForm1& p = player();
  p.File2.setListIndex(0);
  event([&] { p.File2_DblClick(); });
  EXPECT_EQ(p.Label8.Caption(), "Stop Sets: TUE.TPD");
  EXPECT_EQ(items(p.List7),
            (QStringList{"-top-", "10:56 AM", "S10", ">PAUSE<", "EMPTY!!!", ">TIME<", "S11"}));
  EXPECT_EQ(p.StopSetCount, 7) << "the end record counts";
  const StopSetRow s10 = row(2);
  EXPECT_EQ(s10.LengthSeconds, "30.0");
  EXPECT_EQ(s10.AudioDrive, "D");
  EXPECT_EQ(s10.ItemText1, "Acme Hardware");
  EXPECT_EQ(s10.ItemText2, "Sale");
  EXPECT_EQ(row(1).ItemText1, "****LOCAL BREAK***");
  EXPECT_EQ(row(1).LengthSeconds, "") << "a local break is never found";
  EXPECT_EQ(row(3).ItemText1, "Pause");
  EXPECT_EQ(row(3).LengthSeconds, "");
  EXPECT_EQ(row(4).EntryId, "EMPTY!!!");
  EXPECT_EQ(row(4).ItemText1, "EMPTY!!!");
  EXPECT_EQ(row(6).ItemText1, "Bay Bakery");
  EXPECT_EQ(p.StopSetTotalSeconds, 60);
  EXPECT_EQ(items(p.List1).size(), 0) << "the start list is filled by the load";
}

TEST_F(RandomStopSets, TemplateFilesOfEveryShape) {
  struct Case {
    const char* name;
    QByteArray bytes;  // nullptr-like empty name: no file
    QStringList list7;
    int count;
    int missing;
    const char* boxTitle;
  } cases[] = {
      {"one entry", "\"S10\",\"Acme\"\r\n\"\",\"\"\r\n", {"-top-", "S10"}, 2, 0, nullptr},
      {"empty file", "", {}, 0, 0, nullptr},
      {"record cut short", "\"S10\",\"Acme\"\r\n\"S11\"", {"-top-", "S10"}, 5, 0,
       "Possible Data Corruption in: ONE.TPL [Error 62]"},
      {"no file", "-", {"-top-"}, 5, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    const QString path = "C:\\ZDTEMPLT\\ONE.TPL";
    if (exists(path)) platform::fs::Kill(path);
    if (c.bytes != "-") put(path, c.bytes);
    open();
    RandomForm1& p = player();
    p.StopSetCount = 5;
    p.TemplateMissing = 0;
    p.StopSetTemplate = "ONE.TPL";
    if (c.boxTitle) boxes().expectMsgBox(platform::vbOK);
    event([&] { p.Done_Click(); });
    EXPECT_EQ(items(p.List7), c.list7);
    EXPECT_EQ(p.StopSetCount, c.count);
    EXPECT_EQ(p.TemplateMissing, c.missing);
    if (c.boxTitle) {
      EXPECT_EQ(lastBox().title, c.boxTitle);
    }
    if (c.missing) {
      EXPECT_TRUE(p.Label9.Visible());
      EXPECT_EQ(p.Label9.Caption(),
                " NO SCHEDULED PLAYBACK WILL TAKE PLACE TODAY.  THE TEMPLATE ONE.TPL WAS NOT FOUND. WAITING UNTIL "
                "MIDNIGHT TO LOAD NEXT DAY.  RANDOM PLAYBACK WILL CONTINUE");
    }
  }
}

TEST_F(RandomStopSets, NoTemplateChosen) {
  open();
  RandomForm1& p = player();
  boxes().expectMsgBox(platform::vbOK);
  event([&] { p.Quit_Click(); });
  EXPECT_EQ(lastBox().title, "No File Selected");
  EXPECT_EQ(lastBox().text, "Playback will be possible, but there will be no \nStop-Set files played in the rotation...");
  EXPECT_EQ(p.StopSetTemplate, "Null");
  EXPECT_EQ(file(paths::RandSatDta()), "\"Null\"\r\n");
  EXPECT_EQ(items(p.List7), QStringList{"-top-"});
  EXPECT_TRUE(p.Label9.Caption().contains("THE TEMPLATE Null WAS NOT FOUND"));
  EXPECT_TRUE(p.Start.Enabled());
  EXPECT_FALSE(p.Frame2.Visible());
}

TEST_F(RandomStopSets, ABadNameIsNotFound) {
  open();
  RandomForm1& p = player();
  for (const char* name : {"..", "..\\ZEDRA\\RESET.DTA", "*.TPD"}) {
    SCOPED_TRACE(name);
    p.StopSetTemplate = name;
    event([&] { p.Done_Click(); });
    EXPECT_EQ(p.TemplateMissing, 1);
  }
}

TEST_F(RandomStopSets, ResumeOfARandomRun) {
  struct Case {
    const char* name;
    QByteArray reset;
    QByteArray settingsBreakType;  // line 7
    bool resumes;
    QStringList list7;
    const char* resetOn = "\"1\"\r\n";  // RESETON.DTA; nullptr: none
  } cases[] = {
      {"stop sets", "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n", "2", true,
       {"-top-", "10:56 AM", "S10", ">PAUSE<", "EMPTY!!!", ">TIME<", "S11"}},
      {"internal breaks", "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n", "1", true, {}},
      {"a pick-list run", "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n", "2", false, {}},
      {"cleared", "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n", "2", false, {}},
      {"a missing template", "\"1\"\r\n\"RANDOM\"\r\n\"GONE.TPD\"\r\n\"\"\r\n", "2", true, {"-top-"}},
      {"an empty template", "\"1\"\r\n\"RANDOM\"\r\n\"EMPTY.TPL\"\r\n\"\"\r\n", "2", true, {}},
      {"no template", "\"1\"\r\n\"RANDOM\"\r\n\"Null\"\r\n\"\"\r\n", "2", true, {"-top-"}},
      // Auto-Restart disabled: a crash resumes nothing, the window waits for START.
      {"Auto-Restart disabled", "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n", "2", false, {}, "\"0\"\r\n"},
      {"Auto-Restart never set", "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n", "1", false, {}, nullptr},
  };
  put("C:\\ZDTEMPLT\\EMPTY.TPL", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    for (const QString& f : {paths::ZdErrorLog(), paths::dayLogPath(platform::time::clock().now().date())})
      if (exists(f)) platform::fs::Kill(f);
    for (const QString& f : {paths::RandSatDta(), paths::ResetOnDta()})
      if (exists(f)) platform::fs::Kill(f);
    if (c.resetOn) put(paths::ResetOnDta(), c.resetOn);
    settings("\"0\"\r\n\"3\"\r\n\"6\"\r\n\"5\"\r\n\"0\"\r\n\"0\"\r\n\"" + c.settingsBreakType +
             "\"\r\n\"0\"\r\n\"0\"\r\n\"20\"\r\n");
    put(paths::ResetDta(), c.reset);
    open();
    RandomForm1& p = player();
    const QStringList errors = items(p.List6);
    const QStringList logged = lines(paths::ZdErrorLog());
    if (!c.resumes) {
      EXPECT_EQ(errors, QStringList{"-- error log --"});
      EXPECT_TRUE(logged.isEmpty());
      EXPECT_EQ(p.RunActive, 0);
      EXPECT_NE(p.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying);
      EXPECT_EQ(items(p.List7), QStringList{});
      EXPECT_EQ(file(paths::ResetDta()), c.reset) << "the record stays until START or the player's close";
      continue;
    }
    ASSERT_GE(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith("Auto-Restart Complete: ")) << errors[1].toStdString();
    EXPECT_EQ(errors.filter("Auto-Restart").size(), 1);
    ASSERT_GE(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("  Auto-Restart Complete: " + errors[1].mid(23))) << logged[0].toStdString();
    EXPECT_EQ(logged.filter("Auto-Restart").size(), 1);
    EXPECT_EQ(items(p.List7), c.list7);
    EXPECT_FALSE(p.Frame2.Visible());
    EXPECT_EQ(p.RestartRun, "0");
    const QString name = QString(c.reset.split('"')[5]);
    if (c.settingsBreakType == "2") {
      EXPECT_EQ(lines(paths::RandSatDta()).value(0), "\"" + name + "\"");
    }
    // One START: the run is on, its record written again, its first item playing and logged once.
    EXPECT_FALSE(p.Start.Visible());
    EXPECT_EQ(p.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying);
    EXPECT_EQ(lines(paths::ResetDta()).mid(0, 2), (QStringList{"\"1\"", "\"RANDOM\""}));
    EXPECT_EQ(lines(paths::dayLogPath(platform::time::clock().now().date())).size(), 1);
    EXPECT_EQ(p.LastLabel[0].Caption(), "") << "a second START would have moved the first item to Last Played";
  }
}

TEST_F(RandomStopSets, AResumeNeverWaitsOnABox) {
  put("C:\\ZDTEMPLT\\BAD.TPD", "\"S10\",\"Acme\"\r\n\"S11\"");
  put(paths::ResetDta(), "\"1\"\r\n\"RANDOM\"\r\n\"BAD.TPD\"\r\n\"\"\r\n");
  put(paths::ResetOnDta(), "\"1\"\r\n");
  open();  // an unscripted box would fail the test
  RandomForm1& p = player();
  EXPECT_TRUE(items(p.List6).contains("Possible Data Corruption in: BAD.TPD [Error 62]"));
  EXPECT_TRUE(lines(paths::ZdErrorLog()).join('\n').contains("Possible Data Corruption in: BAD.TPD [Error 62]"));
  EXPECT_EQ(items(p.List7), (QStringList{"-top-", "S10"}));
  EXPECT_EQ(p.RestartRun, "0");
  // START once: the run is on with its first item logged, and nothing followed it.
  EXPECT_EQ(p.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying);
  EXPECT_EQ(lines(paths::dayLogPath(platform::time::clock().now().date())).size(), 1);
  EXPECT_EQ(p.LastLabel[0].Caption(), "");
}

}  // namespace
}  // namespace randomtest
