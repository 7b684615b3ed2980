// Resuming a broken-off run from the restart record, and the load's failures.
#include "PickListFixture.h"

namespace picklisttest {
namespace {

const QString kAutoRestart = "Auto-Restart Complete: 10:00:00  1/5/2026";

TEST_F(PickListTest, RestartRecordResumesOnlyARunOfThisPlayerAndLineup) {
  struct Case {
    const char* name;
    QByteArray reset;     // RESET.DTA; empty: none
    const char* mode;     // "0": the template MON.TPT handed over; else an immediate list
    const char* storePik;
    int startsAt;         // 0: no resume
    QString templateName;
    const char* resetOn = "\"1\"\r\n";  // RESETON.DTA; nullptr: none
  };
  const QByteArray mon37 = "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n37\r\n";
  const Case cases[] = {
      {"the template of the record", mon37, "0", "MON.TPT", 37, "MON.TPT"},
      // The hand-over files name what the menus last handed over: the run on air resumes.
      {"another template handed over", mon37, "0", "XMAS.TPP", 37, "MON.TPT"},
      {"an immediate list handed over", mon37, "\"1\"", "MON.TPT", 37, "MON.TPT"},
      {"an immediate list's own run", "\"1\"\r\n\"PICKLIST\"\r\n\"X\"\r\n4\r\n", "\"4\"", "", 4, "X"},
      {"a run of the random player", "\"1\"\r\n\"RANDOM\"\r\n\"MON.TPT\"\r\n\"\"\r\n", "0", "MON.TPT", 0, "MON.TPT"},
      {"the cleared record", kCleared, "\"1\"", "", 0, "X"},
      {"a record cut short", "\"1\"\r\n\"PICKLIST\"\r\n", "0", "MON.TPT", 0, "MON.TPT"},
      {"letter case counts", "\"1\"\r\n\"Picklist\"\r\n\"MON.TPT\"\r\n5\r\n", "0", "MON.TPT", 0, "MON.TPT"},
      // Auto-Restart disabled: a crash resumes nothing, the lineup handed over plays.
      {"Auto-Restart disabled", mon37, "0", "XMAS.TPP", 0, "XMAS.TPP", "\"0\"\r\n"},
      {"Auto-Restart never set", mon37, "0", "MON.TPT", 0, "MON.TPT", nullptr},
      {"Auto-Restart disabled, a list handed over", mon37, "\"1\"", "", 0, "X", "\"0\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clearZedra();
    if (!c.reset.isEmpty()) put(paths::ResetDta(), c.reset);
    if (c.resetOn) put(paths::ResetOnDta(), c.resetOn);
    // The player's own copy of MON.TPT's run, of the kind that kept only the name: the
    // template as it is then resumes, with no word.
    put(paths::PikRunDta(), "0\r\n\"MON.TPT\"\r\n\"\"\r\n");
    handOver("MON.TPT", ids(40));
    handOver("XMAS.TPP", ids(40));
    if (QByteArray(c.mode) == "0") {
      records::writeStorePik(c.storePik);
    } else {
      immediate(ids(40), c.mode);
    }
    auto& p = open();
    EXPECT_EQ(p.TemplateName, c.templateName);
    EXPECT_EQ(boxes().transcript().size(), 0u);
    if (c.startsAt == 0) {
      EXPECT_EQ(p.List6.ListCount(), 1);
      EXPECT_TRUE(errorLog().isEmpty());
      EXPECT_EQ(p.EventIndex, 1);
    } else {
      EXPECT_EQ(list(p.List6), QStringList({"-- error log --", kAutoRestart}));
      EXPECT_EQ(errorLog(), QStringList({"\"P 01-05-26 10:00:00 a " + kAutoRestart + "\""}));
      EXPECT_EQ(p.EventIndex, c.startsAt);
      EXPECT_EQ(p.Label1.Caption(), "Set First Event: (1)");  // the design caption stays
    }
    EXPECT_EQ(p.RestartPending, 0);
  }
}

TEST_F(PickListTest, AResumeTakesNoKeptLineupOfAnotherTemplate) {
  // A crash between the roll-over's record of TUE.TPT and its START's copy of the lineup:
  // PIKRUN.DTA still keeps MON.TPT's run. The resume plays TUE.TPT as it is, and says so.
  handOver("MON.TPT", {"A1", "A2", "A3"});
  handOver("TUE.TPT", {"B1", "B2", "B3"});
  records::writePickListRun({records::PickTemplateMode, "MON.TPT", {"A1", "A2", "A3"}, true});
  put(paths::ResetOnDta(), "\"1\"\r\n");
  put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"TUE.TPT\"\r\n2\r\n");
  auto& p = open();
  EXPECT_EQ(p.TemplateName, "TUE.TPT");
  EXPECT_EQ(QStringList({p.EventIds[1], p.EventIds[2], p.EventIds[3]}), QStringList({"B1", "B2", "B3"}));
  EXPECT_TRUE(list(p.List6).join('\n').contains("the lineup on air was not found in PIKRUN.DTA"));
}

// The random player's record names its own run: the list neither resumes it nor takes its
// template's name, whatever the hand-over files hold, and leaves the record for the random
// run to resume.
TEST_F(PickListTest, ARandomRunsRecordLendsTheListNoTemplateName) {
  const QByteArray random = "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n";
  const QByteArray randomLive = "\"1\"\r\n\"RANDOM\"\r\n\"X\"\r\n\"\"\r\n\"LIVE\"\r\n";
  struct Case {
    const char* what;
    QByteArray reset;
    const char* missing;  // the hand-over file not written, or nullptr
    const char* mode;     // PIKMODE.DTA
    QString title;        // the box; empty: none
  } const cases[] = {
      {"no lineup handed over ever", random, "PIKMODE", "0", "File Doesn't Exist: PIKMODE.DTA [Error 53]"},
      {"a template mode without its name", random, "STOREPIK", "0", "File Doesn't Exist: STOREPIK.DTA [Error 53]"},
      {"a list mode without its list", random, "PICKLIST", "\"1\"", "File Doesn't Exist: PICKLIST.DTA [Error 53]"},
      {"a record held in a live break naming X", randomLive, "PIKMODE", "0",
       "File Doesn't Exist: PIKMODE.DTA [Error 53]"},
      {"a mode with no lineup", random, nullptr, "\"2\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::runResetHooks();
    clearZedra();
    records::writeTemplate("TUE.TPD", {{"M1", ""}, {"M2", ""}});  // the random run's stop sets
    // No STOREPIK.DTA: no template was ever handed over.
    const QString missing = c.missing ? c.missing : "";
    if (missing != "PIKMODE") put(paths::PikModeDta(), QByteArray(c.mode) + "\r\n");
    if (missing != "PICKLIST") records::writePickList(ids(2));
    put(paths::ResetOnDta(), "\"1\"\r\n");
    put(paths::ResetDta(), c.reset);
    if (!c.title.isEmpty()) boxes().expectMsgBox(platform::vbOK);
    auto& p = open();
    if (c.title.isEmpty()) {
      EXPECT_EQ(boxes().transcript().size(), 0u);
      EXPECT_TRUE(p.isLoaded());
      EXPECT_NE(p.TemplateName, "TUE.TPD");
      EXPECT_EQ(p.EventCount, 0);
      EXPECT_EQ(p.List6.ListCount(), 1);  // no resume
      // START on no lineup ends the run at once.
      event([&] { p.Start.click(); });
      EXPECT_FALSE(p.isLoaded());
    } else {
      EXPECT_EQ(lastBox().title, c.title);
      EXPECT_FALSE(p.isLoaded());
    }
    EXPECT_TRUE(errorLog().isEmpty());
    // The random run's record as it was: it resumes after a power cut.
    EXPECT_EQ(file(paths::ResetDta()), c.reset);
  }
}

// The lineup files fail: the operator sees the box; a resume (nobody at the station) puts
// the same into the error list and the error log and goes on.
TEST_F(PickListTest, LoadFailuresShowTheirBoxOrAreLoggedWhenUnattended) {
  struct Case {
    const char* name;
    int fault;          // injected on LOAD.TPP (0: none)
    QByteArray file;    // LOAD.TPP when no fault
    int style;
    QString title;
    QString text;
    bool closes;
    int events;
  };
  const QString corruptText =
      "This template may contain data abnormalities! Loading will continue, but note\n"
      "that you may experience difficulty during playback. Make sure there are NO empty events in LOAD.TPP.";
  const QString missingText =
      "This template wasn't found.  The player will close.  Check to see if template exists.\n"
      "This program should not be run alone from the command line or Windows(tm) Explorer.";
  const Case cases[] = {
      {"62: empty file", 0, "", 64, "Possible Data Corruption in: LOAD.TPP [Error 62]", corruptText, false, 0},
      {"62: a record cut short keeps the whole ones", 0, "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n\"M3\"\r\n", 64,
       "Possible Data Corruption in: LOAD.TPP [Error 62]", corruptText, false, 2},
      {"53: missing", 53, "", 16, "File Doesn't Exist: LOAD.TPP [Error 53]", missingText, true, 0},
      {"52: a refused name is a missing file", 52, "", 16, "File Doesn't Exist: LOAD.TPP [Error 53]", missingText,
       true, 0},
      {"70: permission denied", 70, "", 48, "There is a Problem with Template: LOAD.TPP",
       "Note the error and check documentation.  You may need to recreate the template\nError = 70", false, 0},
  };
  for (bool resume : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (resume ? " (resume)" : " (operator)"));
      testsupport::runResetHooks();
      platform::fs::clearFaults();
      clearZedra();
      handOver("LOAD.TPP", ids(40));  // a lineup of an earlier load: none of it may stay
      open();
      event([] { player().Command2_Click(); });
      handOver("LOAD.TPP", {});
      put("C:\\ZDTEMPLT\\LOAD.TPP", c.file);
      if (c.fault) platform::fs::injectFault("C:\\ZDTEMPLT\\LOAD.TPP", c.fault);
      if (resume) {
        put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"LOAD.TPP\"\r\n3\r\n");
        put(paths::ResetOnDta(), "\"1\"\r\n");
        put(paths::PikRunDta(), "0\r\n\"LOAD.TPP\"\r\n\"\"\r\n");  // the name only: the template is read
      }
      if (!resume) boxes().expectMsgBox(platform::vbOK);
      const QByteArray resetBefore = file(paths::ResetDta());
      const QByteArray storePikBefore = file(paths::StorePikDta());
      auto& p = open();
      // Read before any control is touched: touching one would load the window again.
      const bool loaded = p.isLoaded();
      if (!resume) {
        EXPECT_EQ(lastBox().title, c.title);
        EXPECT_EQ(lastBox().text, c.text);
        EXPECT_EQ(lastBox().style, c.style);
      } else {
        EXPECT_EQ(boxes().transcript().size(), 0u);
        QString line = c.title + " " + c.text;
        line.replace('\n', ' ');
        if (loaded) {
          EXPECT_TRUE(list(p.List6).contains(line));
        }
        ASSERT_FALSE(errorLog().isEmpty());
        EXPECT_EQ(errorLog().first(), "\"P 01-05-26 10:00:00 a " + line + "\"");
      }
      // A resume goes on with START: only the operator's window stays as the load left it.
      if (!resume || c.closes) {
        EXPECT_EQ(loaded, !c.closes);
      }
      if (!c.closes && !resume) {
        EXPECT_EQ(p.EventCount, c.events);
        EXPECT_EQ(p.List1.ListCount(), c.events);
        EXPECT_EQ(p.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
      } else if (c.closes) {
        // The player closes as if the program had stopped there: the program and a random player
        // on air go on, and the restart record and the hand-over keep what they held.
        EXPECT_EQ(file(paths::ResetDta()), resetBefore);
        EXPECT_EQ(file(paths::StorePikDta()), storePikBefore);
        EXPECT_EQ(p.ActivationGuard, 0);
        if (resume) {
          // The template is back: the next start resumes the run at its event.
          platform::fs::clearFaults();
          put("C:\\ZDTEMPLT\\LOAD.TPP", "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n\"M3\",\"c\"\r\n\"M4\",\"d\"\r\n\"\",\"\"\r\n");
          auto& again = open();
          ASSERT_TRUE(again.isLoaded());
          EXPECT_TRUE(list(again.List6).filter("Auto-Restart Complete").size() == 1) << list(again.List6).join("|").toStdString();
          EXPECT_EQ(again.EventIndex, 3);
          event([] { player().Command2_Click(); });
        }
      }
    }
  }
}

TEST_F(PickListTest, MissingModeOrHandOverFileClosesThePlayerNamingThatFile) {
  for (const char* missing : {"PIKMODE", "STOREPIK", "PICKLIST"}) {
    SCOPED_TRACE(missing);
    testsupport::runResetHooks();
    clearZedra();
    const QString which = missing;
    if (which == "PICKLIST") {
      put(paths::PikModeDta(), "\"1\"\r\n");
    } else {
      handOver("MON.TPT", ids(2));
      platform::fs::Kill(which == "PIKMODE" ? paths::PikModeDta() : paths::StorePikDta());
    }
    put(paths::ResetDta(), "\"0\"\r\n\"X\"\r\n\"OLD.TPP\"\r\n\"X\"\r\n\"X\"\r\n");
    boxes().expectMsgBox(platform::vbOK);
    auto& p = open();
    // Not the template name held when the file failed ("X" for a list, OLD.TPP from the
    // record): that file may well exist.
    EXPECT_EQ(lastBox().title, "File Doesn't Exist: " + which + ".DTA [Error 53]");
    EXPECT_FALSE(p.isLoaded());
  }
}

}  // namespace
}  // namespace picklisttest
