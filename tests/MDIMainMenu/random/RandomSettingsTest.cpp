// The player's switches, its settings reload and the settings editor.
#include "RandomFixture.h"
#include "platform/fs/Fs.h"

namespace randomtest {
namespace {

class RandomSwitches : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    smallCatalogue();
  }
  // Writes the file (nullptr removes it) and opens the player as a fresh program would
  // (first) or opens it again in the same program (later).
  void load(const QString& path, const char* bytes, bool first) {
    if (first) testsupport::runResetHooks();
    else if (player().isLoaded()) event([this] { player().unload(); });
    if (bytes) put(path, bytes);
    else if (exists(path)) platform::fs::Kill(path);
    open();
    ASSERT_TRUE(player().isLoaded());
  }
};

TEST_F(RandomSwitches, PlayLogSwitch) {
  struct Case {
    const char* before;  // file at an earlier load of the same program; nullptr: a first load
    const char* file;
    const char* state;
    int checked;
    const char* caption;
    QByteArray after;
  } cases[] = {
      {nullptr, nullptr, "ON", 1, "Verification Log: ON", "0\r\n"},
      {nullptr, "\r\n", "ON", 1, "Verification Log: ON", "0\r\n"},
      {nullptr, "0\r\n", "ON", 1, "Verification Log: ON", "0\r\n"},
      {nullptr, "1\r\n", "OFF", 0, "Verification Log: OFF", "1\r\n"},
      {nullptr, "2\r\n", "", 0, "Verification Log: ", "2\r\n"},
      {"1\r\n", nullptr, "OFF", 0, "Verification Log: OFF", ""},  // a missing file keeps the last value
      {"0\r\n", "2\r\n", "ON", 0, "Verification Log: ", "2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "first") + " / " + (c.file ? c.file : "missing"));
    if (c.before) load(paths::RndVerLgDta(), c.before, true);
    load(paths::RndVerLgDta(), c.file, !c.before);
    EXPECT_EQ(player().VerificationLogState, c.state);
    EXPECT_EQ(player().Check2.Value(), c.checked);
    EXPECT_EQ(player().Check2.Caption(), c.caption);
    EXPECT_EQ(file(paths::RndVerLgDta()), c.after);
  }
  // Unchecking turns the log off and writes 1.
  player().Check2.setValue(1);
  EXPECT_EQ(file(paths::RndVerLgDta()), "0\r\n");
  player().Check2.setValue(0);
  EXPECT_EQ(player().VerificationLogState, "OFF");
  EXPECT_EQ(player().Check2.Caption(), "Verification Log: OFF");
  EXPECT_EQ(file(paths::RndVerLgDta()), "1\r\n");
}

TEST_F(RandomSwitches, SpotDateCheckAndBeginNextPause) {
  struct Case {
    const char* spot;
    int spotValue;
    const char* spotCaption;
    const char* pause;
    int pauseValue;
  } cases[] = {
      {nullptr, 0, "Spot Date Check: ?", nullptr, 0},
      {"", 0, "Spot Date Check: OFF", "", 0},  // 0-byte files
      {"\"\"\r\n", 0, "Spot Date Check: OFF", "\r\n", 0},
      {"\"0\"\r\n", 0, "Spot Date Check: OFF", "0\r\n", 0},
      {"\"1\"\r\n", 1, "Spot Date Check: ON", "1\r\n", 1},
      {"\"2\"\r\n", 0, "Spot Date Check: OFF", "2\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spot ? c.spot : "missing") + " / " + (c.pause ? c.pause : "missing"));
    if (c.pause) put(paths::RndPNextDta(), c.pause);
    else if (exists(paths::RndPNextDta())) platform::fs::Kill(paths::RndPNextDta());
    load(paths::SpotDrStDta(), c.spot, true);
    EXPECT_EQ(player().Check4.Value(), c.spotValue);
    EXPECT_EQ(player().Check4.Caption(), c.spotCaption);
    EXPECT_EQ(player().Check3.Value(), c.pauseValue);
    // The load rewrites a file only where a box changed: the same value, or nothing.
    EXPECT_EQ(file(paths::SpotDrStDta()), QByteArray(c.spot ? c.spot : ""));
    EXPECT_EQ(file(paths::RndPNextDta()), QByteArray(c.pause ? c.pause : ""));
  }
  // A later load with the files gone: the pause box is cleared, the spot box kept.
  load(paths::RndPNextDta(), nullptr, false);
  EXPECT_EQ(player().Check3.Value(), 0);
  player().Check3.setValue(1);
  EXPECT_EQ(file(paths::RndPNextDta()), "1\r\n");
  player().Check4.setValue(1);
  EXPECT_EQ(file(paths::SpotDrStDta()), "\"1\"\r\n");
  EXPECT_EQ(player().Check4.Caption(), "Spot Date Check: ON");
  player().Check4.setValue(0);
  EXPECT_EQ(file(paths::SpotDrStDta()), "\"0\"\r\n");
  EXPECT_EQ(player().Check4.Caption(), "Spot Date Check: OFF");
}

TEST_F(RandomSwitches, OverlapFileAndTheSaveButton) {
  struct Case {
    const char* before;
    const char* file;
    const char* shown;
  } cases[] = {
      {nullptr, nullptr, "0"},       {nullptr, "\"\"\r\n", "0"}, {nullptr, "\"0\"\r\n", "0"},
      {nullptr, "\"1\"\r\n", "1"},   {nullptr, "\"2\"\r\n", "2"},
      {"\"7\"\r\n", nullptr, "7"},  // a missing file keeps the last value read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "missing");
    if (c.before) load(paths::OverlapDta(), c.before, true);
    load(paths::OverlapDta(), c.file, !c.before);
    EXPECT_EQ(player().List2.Text(), c.shown);
    EXPECT_EQ(player().List2.ListCount(), 10);
    EXPECT_FALSE(player().Command6.Visible());
  }
  player().List2.setText("5");
  EXPECT_TRUE(player().Command6.Visible());
  EXPECT_TRUE(player().Command6.Enabled());
  player().Command6_Click();
  EXPECT_EQ(file(paths::OverlapDta()), "\"5\"\r\n");
  EXPECT_FALSE(player().Command6.Enabled());
  EXPECT_TRUE(player().Command6.Visible());
}

TEST_F(RandomSwitches, RefreshRunsTheLoadAgainOnTheOpenWindow) {
  load(paths::OverlapDta(), nullptr, true);
  player().Refresh_Click();
  player().Refresh_Click();
  EXPECT_EQ(items(player().List6), (QStringList(3, "-- error log --")));
  EXPECT_EQ(player().List2.ListCount(), 10);
  EXPECT_EQ(player().List3.ListCount(), 6);
  EXPECT_EQ(player().List4.ListCount(), 9) << "the settings list is rebuilt, never doubled";
}

// ---------------------------------------------------------------------------------------

QStringList settingsLines(const QString& liners, const QString& breaks, const QString& spots, const QString& start,
                          const QString& end, const QString& linerOff, const QString& breakOff) {
  return {"Settings:",
          QString(58, '-'),
          "No. Songs Between Liners = " + liners,
          "No. Songs Between Breaks = " + breaks,
          "Max. Spots in Each Break = " + spots,
          "Start Internal Break w/ Liner: " + start,
          "End Internal Break w/ Liner: " + end,
          "Liner Playback Disabled: " + linerOff,
          "Break Playback Disabled: " + breakOff};
}

TEST_F(RandomSwitches, SettingsAreReadWithTheirDefaults) {
  struct Case {
    const char* name;
    const char* file;
    QStringList list4;
    const char* label1;
  } cases[] = {
      {"missing", nullptr, settingsLines("3", "6", "5", "NO", "NO", "YES", "YES"), "Spot/PSA File: [Disabled]"},
      {"zeros", "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n",
       settingsLines("3", "6", "5", "NO", "NO", "YES", "YES"), "Spot/PSA File: [Disabled]"},
      {"liners off force both break liners", "2\r\n4\r\n8\r\n5\r\n0\r\n1\r\n1\r\n1\r\n1\r\n0\r\n",
       settingsLines("4", "8", "5", "NO", "NO", "YES", "NO"), "Spot/PSA File:"},
      {"stop sets", "2\r\n40\r\n12\r\n3\r\n1\r\n1\r\n2\r\n1\r\n0\r\n30\r\n",
       settingsLines("40", "12", "3", "YES", "NO", "NO", "NO") +
           QStringList{"Satellite List Play Enabled = YES", "Pause Override Len. (Secs) 30"},
       "Spot/PSA File:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(paths::RandDataDta(), c.file, true);
    EXPECT_EQ(items(player().List4), c.list4);
    EXPECT_EQ(player().Label1.Caption(), c.label1);
  }
  // The last case has stop sets: the start time stays off and the stop-set label untouched.
  EXPECT_FALSE(player().Command4.Enabled());
  EXPECT_EQ(player().Label8.Caption(), "Stop Sets:");

  // Stop sets without a rotation file: no breaks until the settings are read again.
  EXPECT_EQ(player().BreakType, 0);
  // "&Refresh Settings" reads the same values; a value stored as 0 shows its default,
  // lines the file lacks keep theirs.
  put(paths::RandDataDta(), "2\r\n0\r\n7\r\n4\r\n1\r\n1\r\n2\r\n");
  player().Command5_Click();
  EXPECT_EQ(player().List4.List(2), "No. Songs Between Liners = 3");
  EXPECT_EQ(player().List4.List(3), "No. Songs Between Breaks = 7");
  EXPECT_EQ(player().List4.List(10), "Pause Override Len. (Secs) 30");
  EXPECT_EQ(player().List4.ListCount(), 11);
  player().Command5_Click();
  EXPECT_EQ(player().List4.ListCount(), 11) << "emptied first";
}

TEST_F(RandomSwitches, RestartRecordIsReadIntoTheWindow) {
  put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n");
  load(paths::RandDataDta(), nullptr, true);
  EXPECT_EQ(player().RestartRun, "1");
  EXPECT_EQ(player().RestartPlayerMode, "PICKLIST");
  EXPECT_EQ(player().RestartTemplate, "MON.TPT");
  EXPECT_EQ(file(paths::ResetDta()), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n");
}

// ---------------------------------------------------------------------------------------

class RandomSetupTest : public RandomTest {
 protected:
  void openSetup() { event([this] { setup().show(); }); }
  void save() {
    boxes().expectMsgBox(platform::vbOK);
    setup().Command1_Click();
    EXPECT_EQ(lastBox().title, "Save Random Settings");
    EXPECT_EQ(lastBox().text, "Do You Wish to Save the New Values?");
    EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbInformation);
  }
};

TEST_F(RandomSetupTest, NoFileOpensWithTheEditorDefaults) {
  openSetup();
  auto& s = setup();
  const std::pair<ui::ListBox*, const char*> selected[] = {
      {&s.List1, "2"},  {&s.List2, "4"},     {&s.List3, "8"},  {&s.List4, "5"},  {&s.List8, "Yes"},
      {&s.List9, "Yes"}, {&s.List5, "None"}, {&s.List6, "No"}, {&s.List7, "No"},
  };
  for (const auto& [list, text] : selected) EXPECT_EQ(list->Text(), text);
  EXPECT_EQ(s.List10.ListIndex(), -1);
  EXPECT_EQ(s.List10.ListCount(), 1000);
  EXPECT_EQ(s.Label11.Caption(), "Current Value =  Seconds");
  EXPECT_EQ(s.Label2.ToolTipText(),
            "Select number songs to play between eachliner (material starting with 'L').");
  save();
  EXPECT_EQ(file(paths::RandDataDta()), "2\r\n4\r\n8\r\n5\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n");
  EXPECT_EQ(s.Text1.Text(), "DATA SAVED...  To exit, click QUIT");
}

TEST_F(RandomSetupTest, SavedValuesComeBackAsTheyWere) {
  const QByteArray stored[] = {"3\r\n6\r\n5\r\n4\r\n1\r\n0\r\n2\r\n1\r\n0\r\n30\r\n",
                               "2\r\n40\r\n8\r\n5\r\n1\r\n1\r\n1\r\n0\r\n1\r\n999\r\n"};
  for (const QByteArray& bytes : stored) {
    testsupport::runResetHooks();
    put(paths::RandDataDta(), bytes);
    openSetup();
    save();
    EXPECT_EQ(file(paths::RandDataDta()), bytes);
  }
  // The hand-edited 40 matches no choice: nothing selected, and it is written again.
  EXPECT_EQ(setup().List2.ListIndex(), -1);
  EXPECT_EQ(setup().Label11.Caption(), "Current Value = 999 Seconds");

  // Choices made in the lists are saved; "Yes" under "Disable Liner Playback?" writes 0.
  setup().List8.setText("Yes");
  setup().List5.setText("Scheduled Stop-Set");
  setup().List10.setText("45");
  EXPECT_EQ(setup().Label11.Caption(), "Current Value = 45 Seconds");
  save();
  EXPECT_EQ(file(paths::RandDataDta()), "2\r\n40\r\n8\r\n5\r\n0\r\n1\r\n2\r\n0\r\n1\r\n45\r\n");
}

TEST_F(RandomSetupTest, RefreshAddsTheChoicesAgainAndSelectsTheFirstCopy) {
  put(paths::RandDataDta(), "7\r\n");
  openSetup();
  setup().List1.setText("9");
  setup().Command2_Click();
  setup().Command2_Click();
  EXPECT_EQ(setup().List1.ListCount(), 45);
  EXPECT_EQ(setup().List1.ListIndex(), 6) << "the file's 7, first copy";
}

TEST_F(RandomSetupTest, RefreshWithAValueOutsideTheChoicesSelectsNothing) {
  put(paths::RandDataDta(), "3\r\n6\r\n5\r\n4\r\n1\r\n0\r\n2\r\n1\r\n0\r\n30\r\n");
  openSetup();
  auto& s = setup();
  // The file edited by hand meanwhile: every value outside its list's choices.
  const QByteArray edited = "3\r\n40\r\n60\r\n11\r\n5\r\n7\r\n3\r\n9\r\n4\r\n30\r\n";
  put(paths::RandDataDta(), edited);
  s.Command2_Click();
  for (ui::ListBox* list : {&s.List2, &s.List3, &s.List4, &s.List8, &s.List9, &s.List5, &s.List6, &s.List7})
    EXPECT_EQ(list->ListIndex(), -1) << list->Text().toStdString();
  EXPECT_EQ(s.List1.Text(), "3");
  save();
  EXPECT_EQ(file(paths::RandDataDta()), edited) << "the values stay as read";
}

TEST_F(RandomSetupTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  const QByteArray old = "3\r\n6\r\n5\r\n4\r\n1\r\n0\r\n2\r\n1\r\n0\r\n30\r\n";
  put(paths::RandDataDta(), old);
  openSetup();
  setup().List2.setText("9");
  platform::fs::injectCommitFault(paths::RandDataDta(), 61);
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);
  setup().Command1_Click();
  EXPECT_TRUE(lastBox().text.contains("RANDDATA.DTA"));
  EXPECT_TRUE(lastBox().text.contains("61"));
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
  EXPECT_EQ(setup().Text1.Text(), "DATA NOT SAVED...");
  EXPECT_EQ(file(paths::RandDataDta()), old);

  // Cancel saves nothing; Quit closes without a question.
  platform::fs::clearFaults();
  boxes().expectMsgBox(platform::vbCancel);
  setup().Command1_Click();
  EXPECT_EQ(file(paths::RandDataDta()), old);
  event([this] { setup().Command3_Click(); });
  EXPECT_FALSE(setup().isLoaded());
}

}  // namespace
}  // namespace randomtest
