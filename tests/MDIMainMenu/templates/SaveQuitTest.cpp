// The ways out of the template editor (save, play, quit, the close box), Clear, and the
// range calculator.
#include "EditorFixture.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "platform/fs/Fs.h"
#include "records/TextRecord.h"

namespace templatestest {
namespace {

using records::TemplateRecord;
namespace ui = platform::ui;
namespace fs = platform::fs;

class SaveTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    smallCatalogue();
  }
  void press(ui::CommandButton& b) {
    event([&b] { b.onClick(); });
  }
  // A pick-list template editor opened on NAME.TPP holding these ids.
  void openOn(const QList<TemplateRecord>& recs, const QString& name = "SHOW.TPP") {
    mode(records::PickTemplateMode);
    templateFile(name, recs);
    open();
  }
  // A file's bytes; empty when it is missing.
  static QByteArray bytes(const QString& winPath) { return exists(winPath) ? fs::readAll(winPath) : QByteArray(); }
  static QString templ(const QString& name) { return paths::TemplateDir() + "\\" + name; }
  // The close box.
  bool closeBox() {
    bool closed = false;
    event([&] { closed = ed().unload(ui::vbFormControlMenu); });
    return closed;
  }
};

TEST_F(SaveTest, SavedEntriesLoadAgainAsTheyWere) {
  openOn({{"M1", ""}});
  auto& e = ed();
  pick(e.List3, "S2");
  press(e.Command4);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command1);
  EXPECT_EQ(lastBox().title, "Save SHOW.TPP");
  EXPECT_EQ(lastBox().text, "Are you Sure you Want to\nSave Selected Material?");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbQuestion);
  EXPECT_EQ(lines(templ("SHOW.TPP")),
            (QStringList{R"("M1","So What")", R"("S2","Fresh Bread")", R"(">PAUSE<","")", R"("","")"}));
  EXPECT_EQ(e.m.UnsavedChanges, 0);
  EXPECT_TRUE(e.isVisible());  // a plain Save keeps the window open
  const QStringList shown = entries();

  press(e.Command9);  // saved: no question
  EXPECT_FALSE(e.isLoaded());
  open();
  EXPECT_EQ(entries(), shown);
}

TEST_F(SaveTest, AnEmptyEditorSavesTheEndRecordAlone) {
  openOn({{"M1", ""}});
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);
  press(ed().Command7);
  boxes().expectMsgBox(platform::vbOK);
  press(ed().Command1);
  EXPECT_EQ(bytes(templ("SHOW.TPP")), QByteArray("\"\",\"\"\r\n"));
}

TEST_F(SaveTest, CancelAtTheQuestionWritesNothing) {
  openOn({{"M1", ""}});
  const QByteArray before = bytes(templ("SHOW.TPP"));
  pick(ed().List3, "S1");
  boxes().expectMsgBox(platform::vbCancel);
  press(ed().Command1);
  EXPECT_EQ(bytes(templ("SHOW.TPP")), before);
  EXPECT_EQ(ed().m.UnsavedChanges, 1);
}

TEST_F(SaveTest, AFailedWriteKeepsTheOldFileAndTheEntries) {
  openOn({{"M1", ""}});
  const QByteArray before = bytes(templ("SHOW.TPP"));
  auto& e = ed();
  pick(e.List3, "S1");
  fs::injectCommitFault(templ("SHOW.TPP"), 61);

  // Through Quit's "Yes": the window stays, and the next Save asks again.
  boxes().expectMsgBox(platform::vbYes);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command9);
  EXPECT_EQ(lastBox().title, "Can't Save SHOW.TPP");
  EXPECT_TRUE(lastBox().text.startsWith("Error 61: "));
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_EQ(bytes(templ("SHOW.TPP")), before);
  EXPECT_TRUE(e.isVisible());
  EXPECT_EQ(e.m.EntryCount, 2);
  EXPECT_EQ(e.m.SaveAndExit, 0);
  EXPECT_EQ(e.m.UnsavedChanges, 1);

  fs::clearFaults();
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command1);
  EXPECT_EQ(lastBox().title, "Save SHOW.TPP");
  EXPECT_EQ(lines(templ("SHOW.TPP")).size(), 3);
}

TEST_F(SaveTest, AnEditorWithoutATemplateNameRefusesToSave) {
  mode(records::PickTemplateMode);  // no PIKNAME.DTA
  boxes().expectMsgBox(platform::vbOK);  // "File Not Found": open an empty editor
  open();
  pick(ed().List3, "S1");
  boxes().expectMsgBox(platform::vbOK);
  press(ed().Command1);
  EXPECT_EQ(lastBox().title, "No Template Name");
  EXPECT_EQ(lastBox().text, "This editor has no template file name.\nQuit, then choose or name a template.");
  EXPECT_TRUE(fs::listFiles(paths::TemplateDir(), "*.*").isEmpty());
}

// ---------------------------------------------------------------------------------------
// Quit and the close box

struct QuitCase {
  const char* name;
  int mode;          // PIKMODE.DTA value
  bool edit;         // an entry added from a list
  bool slot;         // an open line placed
  int answer;        // answer to the box (0: no box)
  QString title;     // the box
  bool closes;
  bool saved;
};

class QuitTest : public SaveTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, QuitAndTheCloseBoxDecideAlike) {
  const QuitCase& c = GetParam();
  for (bool byCloseBox : {false, true}) {
    SCOPED_TRACE(byCloseBox ? "close box" : "Quit");
    boxes().clear();
    records::writeValues(paths::PikModeDta(), {records::Value::bare(QString::number(c.mode))});
    if (c.mode == records::PickTemplateMode) templateFile("Q.TPP", {{"M1", ""}, {"M2", ""}});
    open();
    auto& e = ed();
    const QByteArray before = bytes(templ("Q.TPP"));
    if (c.edit) pick(e.List3, "S1");
    if (c.slot) {
      if (!c.edit) pick(e.List3, "S1");
      pick(e.List3, "S2");
      press(e.Command2);
      dblClickEntry(0);
      if (c.mode == records::PickTemplateMode) e.m.UnsavedChanges = c.edit ? 1 : 0;
    }
    if (c.answer) boxes().expectMsgBox(c.answer);
    if (byCloseBox) {
      EXPECT_EQ(closeBox(), c.closes);
    } else {
      press(e.Command9);
    }
    if (c.answer) EXPECT_EQ(lastBox().title, c.title);
    else EXPECT_TRUE(boxes().transcript().empty());
    EXPECT_EQ(e.isLoaded(), !c.closes);
    EXPECT_EQ(bytes(templ("Q.TPP")) != before, c.saved);
    if (c.closes) {
      EXPECT_EQ(e.m.SetUpDone + e.m.TemplateLoaded + e.m.SaveAndExit, 0);
    } else {
      // Leave nothing for the next round.
      e.m.OpenSlotPending = e.m.UnsavedChanges = 0;
      press(e.Command9);
    }
    if (c.saved) templateFile("Q.TPP", {{"M1", ""}, {"M2", ""}});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, QuitTest,
    ::testing::Values(
        QuitCase{"SavedTemplate", 0, false, false, 0, "", true, false},
        QuitCase{"EditedNo", 0, true, false, platform::vbNo, "Save Changes?", true, false},
        QuitCase{"EditedYes", 0, true, false, platform::vbYes, "Save Changes?", true, true},
        QuitCase{"EditedCancel", 0, true, false, platform::vbCancel, "Save Changes?", false, false},
        QuitCase{"OpenLine", 0, true, true, platform::vbOK, "Can't Quit while Inserting", false, false},
        QuitCase{"ImmediateWithOpenLine", 1, true, true, 0, "", true, false},
        QuitCase{"OnAirAssistEdited", 4, true, false, 0, "", true, false},
        QuitCase{"UnreadableMode", 7, false, false, 0, "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, AfterQuitsYesALaterSaveAsksAgain) {
  openOn({{"M1", ""}});
  pick(ed().List3, "S1");
  boxes().expectMsgBox(platform::vbYes);
  press(ed().Command9);
  EXPECT_EQ(boxes().transcript().size(), 1u);  // saved without the save question
  EXPECT_FALSE(ed().isLoaded());
  open();
  boxes().expectMsgBox(platform::vbOK);
  press(ed().Command1);
  EXPECT_EQ(lastBox().title, "Save SHOW.TPP");
  EXPECT_TRUE(ed().isVisible());
}

TEST_F(SaveTest, EveryKindOfEditMakesQuitAsk) {
  openOn({{"M1", ""}, {"S1", ""}});
  auto& e = ed();
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"manual", [&] { event([&] { e.Command6_Click(); }); typeManual("S2"); }},
      {"pause", [&] { press(e.Command4); }},
      {"time", [&] { press(e.Command5); }},
      {"cut", [&] { press(e.Command3); dblClickEntry(0); }},
      {"clear", [&] { boxes().expectMsgBox(platform::vbOK); boxes().expectMsgBox(platform::vbOK); press(e.Command7); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    e.m.UnsavedChanges = 0;
    edit();
    EXPECT_EQ(e.m.UnsavedChanges, 1);
  }
}

// ---------------------------------------------------------------------------------------
// Play

class PlayTest : public SaveTest {};

TEST_F(PlayTest, PlayHandsTheLineupAndItsModeToThePlayer) {
  for (int m : {records::ImmediateMode, records::OnAirAssistMode}) {
    SCOPED_TRACE(m);
    mode(m);
    open();
    auto& e = ed();
    pick(e.List3, "S1");
    press(e.Command4);
    event([&] { e.Command6_Click(); });
    typeManual("M1");
    records::writePickMode(records::SatTemplateMode);  // a chooser opened meanwhile
    press(e.Command1);
    EXPECT_EQ(lines(paths::PickListDta()), quoted({"S1", ">PAUSE<", "M1", ""}));
    EXPECT_EQ(lines(paths::PikModeDta()), quoted({QString::number(m)}));
    EXPECT_TRUE(ui::forms::get<PickListForm1>().isVisible());
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(e.m.SetUpDone + e.m.TemplateLoaded, 0);
    event([] { ui::forms::get<PickListForm1>().Command2_Click(); });  // QUIT
  }
}

TEST_F(PlayTest, PlayIsRefusedWhileThePlayerHoldsItsLineup) {
  writeWav("C:\\ZDWAVE\\S1.wav", 3000);
  for (bool started : {false, true}) {
    SCOPED_TRACE(started);
    mode(records::ImmediateMode);
    open();
    pick(ed().List3, "S1");
    press(ed().Command1);
    auto& player = ui::forms::get<PickListForm1>();
    ASSERT_TRUE(player.isVisible());
    if (started) event([&] { player.Start_Click(); });
    ASSERT_TRUE(player.isVisible());

    // The next lineup, built while the first one plays.
    mode(records::OnAirAssistMode);
    const QByteArray pickList = testsupport::readHostFile(paths::PickListDta());
    const QByteArray pikMode = testsupport::readHostFile(paths::PikModeDta());
    open();
    pick(ed().List3, "S2");
    boxes().expectMsgBox(platform::vbOK);
    press(ed().Command1);
    EXPECT_EQ(lastBox().title, "Pick-List Player Running");
    EXPECT_TRUE(lastBox().text.contains("Pick-List Playback Mode"));
    EXPECT_EQ(testsupport::readHostFile(paths::PickListDta()), pickList);
    EXPECT_EQ(testsupport::readHostFile(paths::PikModeDta()), pikMode);
    EXPECT_TRUE(ed().isVisible());
    EXPECT_EQ(ed().m.EntryCount, 1);

    // Once the player is closed, Play hands the waiting lineup over.
    event([&] { player.EndRunCommand_Click(); });
    press(ed().Command1);
    EXPECT_EQ(lines(paths::PickListDta()), quoted({"S2", ""}));
    EXPECT_EQ(lines(paths::PikModeDta()), quoted({QString::number(records::OnAirAssistMode)}));
    EXPECT_TRUE(player.isVisible());
    EXPECT_FALSE(ed().isLoaded());
    event([&] { player.Command2_Click(); });
  }
}

TEST_F(PlayTest, AnEmptyLineupIsTheClosingLineAlone) {
  mode(records::ImmediateMode);
  open();
  press(ed().Command1);
  EXPECT_EQ(lines(paths::PickListDta()), quoted({""}));
  EXPECT_TRUE(ui::forms::get<PickListForm1>().isVisible());
}

TEST_F(PlayTest, PlayWaitsForTheOpenLineOrAWorkingDisk) {
  mode(records::ImmediateMode);
  open();
  auto& e = ed();
  pick(e.List3, "S1");
  pick(e.List3, "S2");
  press(e.Command2);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command1);
  EXPECT_EQ(lastBox().title, "Can't Play while Inserting");
  EXPECT_EQ(lastBox().text, "Can't Play until you replace the >>OPEN<< event ");
  EXPECT_FALSE(exists(paths::PickListDta()));

  dblClickEntry(0);
  press(e.Command5);
  fs::injectFault(paths::PickListDta(), 61);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command1);
  EXPECT_EQ(lastBox().title, "Can't Play");
  EXPECT_TRUE(e.isVisible());
  EXPECT_FALSE(ui::forms::get<PickListForm1>().isLoaded());
}

// ---------------------------------------------------------------------------------------
// Clear, the manual box and the panels

TEST_F(SaveTest, ClearAsksTwiceAndEmptiesTheEntries) {
  openOn({{"M1", ""}, {"S1", ""}});
  auto& e = ed();
  for (int cancelAt : {1, 2}) {
    boxes().expectMsgBox(cancelAt == 1 ? platform::vbCancel : platform::vbOK);
    if (cancelAt == 2) boxes().expectMsgBox(platform::vbCancel);
    press(e.Command7);
    EXPECT_EQ(e.m.EntryCount, 2);
  }
  const auto& t = boxes().transcript();
  EXPECT_EQ(t[0].title, "Clear This File?");
  EXPECT_EQ(t[0].text, "Do you really want to clear all contents of this file?\nAny changes will be lost!");
  EXPECT_EQ(t[2].title, "Last Chance!");
  EXPECT_EQ(t[2].text,
            "Clearing the file will destroy any changes you \nhave made since the last save.  Do you \n"
            "really want to clear all entries now?");
  EXPECT_EQ(t[2].style, platform::vbOKCancel + platform::vbExclamation);

  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command7);
  EXPECT_EQ(e.List2.ListCount(), 0);
  EXPECT_EQ(e.m.EntryCount, 0);
  EXPECT_EQ(e.Text1.Text(), "Total Time: 575.0 sec. (9.58 min.)");  // until the next addition
  pick(e.List3, "S1");
  EXPECT_EQ(e.Text1.Text(), "Total Time: 30.0 sec. (.5 min.)");
  EXPECT_EQ(entries(), QStringList{"0001  S1       Acme Hardware        Spring Sale          30.0   "});
}

TEST_F(SaveTest, ManualBoxAndRangePanelOpenAndClose) {
  openOn({{"M1", ""}});
  auto& e = ed();
  event([&] { e.Command6_Click(); });
  EXPECT_TRUE(e.Text8.Visible());
  EXPECT_TRUE(e.Label7.Visible());
  EXPECT_FALSE(e.Command6.Visible());
  EXPECT_EQ(e.Text3.Text(), "Enter a Valid Spot, Music, or Liner I.D. in the Manual Box - Then Press Enter...");
  event([&] { e.Command15_Click(); });
  EXPECT_FALSE(e.Text8.Visible());
  EXPECT_TRUE(e.Command6.Visible());
  EXPECT_EQ(e.m.ManualBoxOpen, 0);

  EXPECT_FALSE(e.Frame1.Visible());
  press(e.Command13);
  EXPECT_TRUE(e.Frame1.Visible());
  EXPECT_FALSE(e.Command13.Enabled());
  press(e.Command8);
  EXPECT_FALSE(e.Frame1.Visible());
  EXPECT_TRUE(e.Command13.Enabled());
}

// ---------------------------------------------------------------------------------------
// Range calculator

class RangeTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    spot("S3", "Corner Shop", "Open Late", "60.5");
    music("M3", "Art Blakey", "Moanin", "90");
  }
  void from(int index) { ed().List5.setListIndex(index); }
  void to(int index) { ed().List6.setListIndex(index); }
  QStringList shown() { return {ed().Text5.Text(), ed().Text6.Text(), ed().Text7.Text()}; }
};

TEST_F(RangeTest, TheTotalIsShownInSecondsMinutesAndHours) {
  openOn({{"S1", ""}, {"S3", ""}, {"M3", ""}, {">PAUSE<", ""}, {">TIME<", ""}});
  auto& e = ed();
  EXPECT_EQ(shown(), (QStringList{"??????? Seconds", "?????   Minutes", "????    Hours"}));
  from(0);
  EXPECT_EQ(e.Text3.Text(), "Range Calculator:   Now, select an ending event Number from the 'To' Box");
  EXPECT_EQ(shown()[0], "??????? Seconds");
  to(2);
  EXPECT_EQ(e.Text3.Text(), "Range Calculator:   Click or Press <Enter> to Choose an Event");
  EXPECT_EQ(shown(), (QStringList{"180.5  Seconds", "3.0  Minutes", "0.1  Hours"}));

  from(3);
  to(4);
  EXPECT_EQ(shown(), (QStringList{"0.0  Seconds", "0.0  Minutes", "0.0  Hours"}));  // pause and time only
  from(2);
  to(0);  // 03 to 01
  EXPECT_EQ(shown()[0], "180.5  Seconds");
  from(1);
  EXPECT_EQ(shown()[0], "90.5  Seconds");
  from(0);
  to(6);  // 07: the list clicked moves to the last entry, 05
  EXPECT_EQ(e.List6.Text(), "05");
  EXPECT_EQ(shown()[0], "180.5  Seconds");

  e.m.EntryCount = 3;
  from(3);  // 04 is past the end: corrected to 03; To 05 is past the end too, nothing computed
  EXPECT_EQ(e.List5.Text(), "03");
  EXPECT_EQ(shown()[0], "180.5  Seconds");
  to(3);  // 04: corrected to 03
  EXPECT_EQ(e.List6.Text(), "03");
  EXPECT_EQ(shown(), (QStringList{"90.0  Seconds", "1.5  Minutes", "0.0  Hours"}));

  // Refresh recomputes as a click in From does.
  e.Text5.setText("");
  press(e.Command14);
  EXPECT_EQ(shown()[0], "90.0  Seconds");
}

}  // namespace
}  // namespace templatestest
