// "Edit &Data" to "&Save", "&Import File" to the importer, and "Re-Record &Last".
#include "ExistingFixture.h"
#include "MDIMainMenu/catalogue/RecordITSpot.h"
#include "MDIMainMenu/catalogue/RecordIt.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "platform/fs/Fs.h"

namespace existing {
namespace {

using platform::vbOK;
using platform::ui::Control;

const QString kIdle = "Make your selection.  To re-record existing, choose from the list.";
const QString kHint = "Move Up/Down, Then Double Click your selection to continue...";
const QStringList kSpot = {"30.0", "S101", "D", "ACME Tires", "Spring Sale", "03-07-02", "", "P", "J", "60"};
const QStringList kMusic = {"187.3", "M12", "D", "Blondie", "Call Me", "B", "06-15-01", "1980", "\n", "\n"};
const QStringList kLiner = {"12.0", "LL5", "D", "Top of hour", "K", "1", "01-02-26", "12-31-26", "\n", "\n", "#NULL#"};

class ModesTest : public ExistingTest {
 protected:
  void SetUp() override {
    ExistingTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    writeRecord("S101", kSpot);
    writeRecord("M12", kMusic);  // as the recorder leaves it
    writeRecord("LL5", kLiner);
  }
  static void expectOnlyRestartEnabled(EntryScreen& s) {
    for (Control* b : {&s.Command1, &s.Command2, &s.Command3, &s.Command4, &s.Command5, &s.Command6, &s.Command7})
      EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(s.Command8.Enabled());
  }
};

// ---- Edit Data ---------------------------------------------------------------------

TEST_F(ModesTest, EditDataLoadsTheIdAndSaveRewritesTheRecordInTheEntryForm) {
  struct Case {
    Screen screen;
    QString answer;
    QString promptLine;
    QStringList written;  // Text3 edited to "New", the measured length in field 1
  };
  const Case cases[] = {
      {Screen::Spot, "S101", "[Only Spots are Editable in this mode - 'S' ",
       {"1.5", "S101", "D", "New", "Spring Sale", "03-07-02", "", "P", "J", "60"}},
      {Screen::Music, "M12", "[Only Music is Editable in this mode - 'M' ",
       {"1.5", "M12", "D", "New", "Call Me", "B", "06-15-01", "1980"}},
      {Screen::Liner, "LL5", "[Only Liners are Editable in this mode - 'L' ",
       {"1.5", "LL5", "D", "New", "K", "1", "01-02-26", "12-31-26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(screenName(c.screen));
    writeWav("D:\\ZDWAVE\\" + c.answer + ".wav", 1500);
    EntryScreen& s = open(c.screen);
    boxes().expectInput(c.answer);
    s.Command4.click();

    const auto& ask = boxes().transcript().at(0);
    EXPECT_TRUE(ask.input);
    EXPECT_EQ(ask.title, "Edit Data");
    EXPECT_EQ(ask.text, "Enter ID, then 'OK', or 'Cancel' to choose from list..\n" + c.promptLine);
    EXPECT_EQ(ask.defaultText, s.entryKind().prefix);
    EXPECT_EQ(s.BackColor(), QColor(255, 255, 0));
    EXPECT_EQ(s.Label1.BackColor(), QColor(255, 255, 0));
    EXPECT_EQ(s.EditMode, 1);
    EXPECT_EQ(s.Text2.Text(), c.answer);  // no second prefix letter
    EXPECT_EQ(s.Text3.Text(), c.screen == Screen::Spot ? "ACME Tires" : c.screen == Screen::Music ? "Blondie" : "Top of hour");
    EXPECT_EQ(s.Command9.Caption(), "&Save");
    EXPECT_TRUE(s.Command9.Enabled());
    expectOnlyRestartEnabled(s);

    s.Text3.setText(QString());
    type(s.Text3, "New");
    s.Command9.click();
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(s.EditMode, 0);
    EXPECT_EQ(lines("C:\\ZDDATA\\" + c.answer + ".DAT"), quoted(c.written));
    EXPECT_EQ(lines("C:\\ZDDATA\\TEMP.DAT"), quoted(c.written));
    EXPECT_FALSE(exists("C:\\ZEDRA\\TEMPSPOT.DAT"));
    EXPECT_TRUE(exists("D:\\ZDWAVE\\" + c.answer + ".wav"));  // the audio is not touched
    boxes().clear();
  }
  EXPECT_FALSE(forms::get<RecordITSpot>().isLoaded());
  EXPECT_FALSE(forms::get<RecordIt>().isLoaded());
}

TEST_F(ModesTest, EditDataCancelChoosesFromTheList) {
  EntryScreen& s = open(Screen::Spot);
  boxes().expectInputCancel();
  s.Command4.click();
  EXPECT_EQ(s.BackColor(), QColor(255, 255, 0));
  EXPECT_EQ(s.EditMode, 1);
  EXPECT_EQ(s.Text1.Text(), kHint);
  EXPECT_TRUE(s.File1.Enabled());
  EXPECT_FALSE(s.Command9.Enabled());
  expectOnlyRestartEnabled(s);

  doubleClickEntry(s, "S101.DAT");
  EXPECT_EQ(s.Text1.Text(), "S101.DAT is the selected file.  Edit data if needed, then 'Save'");
  EXPECT_TRUE(s.Option2.Value());  // the length class is shown...
  EXPECT_FALSE(s.Option2.Enabled());  // ...but not offered in edit mode
  EXPECT_EQ(s.Command9.Caption(), "&Save");
  EXPECT_TRUE(s.Command9.Enabled());

  s.Text9.setText("K");
  s.Command9.click();
  QStringList written = kSpot;
  written[8] = "K";
  EXPECT_EQ(lines("C:\\ZDDATA\\S101.DAT"), quoted(written));
}

TEST_F(ModesTest, EditDataRefusesIdsOfAnotherKindAndAnswersThatCannotNameARecord) {
  testsupport::writeHostFile("C:\\ZEDRA\\X.DAT", "\"outside\"\r\n");
  EntryScreen& s = open(Screen::Spot);
  const QStringList refused = {"M12", "LL5", "..", "S1/2", "..\\ZEDRA\\X", "S\\..\\x", "S 1", "S#1", "S*", "S999"};
  for (const QString& answer : refused) {
    boxes().expectInput(answer);
    boxes().expectMsgBox(vbOK);
  }
  boxes().expectInput("s101");  // the screen's own kind in either case
  s.Command4.click();

  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), static_cast<size_t>(2 * refused.size() + 1));
  for (int i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(refused[i].toStdString());
    const auto& box = t[static_cast<size_t>(2 * i + 1)];
    EXPECT_EQ(box.title, refused[i] + ".dat Was Not Found");
    EXPECT_EQ(box.text, "Check to make sure the file exists, then try again.");
    EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ(t[static_cast<size_t>(2 * i + 2)].title, "Edit Data");  // asked again
  }
  EXPECT_EQ(s.Text2.Text(), "s101");
  EXPECT_EQ(s.Text3.Text(), "ACME Tires");
  EXPECT_EQ(s.Text8.Text(), "P");  // not the music record's fields
  EXPECT_EQ(s.EditMode, 1);

  // Nothing else was loaded, and "&Save" rewrites the spot only.
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT").size(), 10);
  EXPECT_EQ(lines("C:\\ZDDATA\\S101.DAT").value(1), "\"s101\"");
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\X.DAT"), "\"outside\"\r\n");
}

// ---- Import File -------------------------------------------------------------------

TEST_F(ModesTest, ImportFileYesTakesANewRecordToTheImporter) {
  struct Case {
    Screen screen;
    QString typed, id, code;
    int lines;
  };
  for (const Case& c : {Case{Screen::Spot, "7", "S7", "1", 10}, Case{Screen::Music, "7", "M7", "2", 8},
                        Case{Screen::Liner, "LX", "LLX", "3", 8}}) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = open(c.screen);
    boxes().expectMsgBox(platform::vbYes);
    s.Command5.click();
    const auto box = lastBox();
    EXPECT_EQ(box.title, "Import Recording");
    EXPECT_EQ(box.text, "Is this a new DATA file?  [Click 'NO'\n to select from the list of existing files]");
    EXPECT_EQ(box.style, platform::vbYesNo + platform::vbQuestion);

    EXPECT_EQ(s.ImportMode, 1);
    EXPECT_EQ(s.BackColor(), QColor(204, 207, 252));
    EXPECT_EQ(s.Label4.BackColor(), QColor(204, 207, 252));
    EXPECT_EQ(s.Command9.Caption(), "I&mport Now");
    EXPECT_TRUE(s.Command9.Enabled());
    expectOnlyRestartEnabled(s);
    EXPECT_TRUE(s.Text2.Enabled());
    EXPECT_EQ(s.Text2.MaxLength(), 5);
    EXPECT_TRUE(s.Text3.Enabled());
    EXPECT_TRUE(s.StartMM.Enabled());
    EXPECT_EQ(s.Text4.Text(), "[New]");
    EXPECT_TRUE(s.Drive1.Visible());
    EXPECT_TRUE(s.Label12.Visible());
    EXPECT_FALSE(s.File1.Enabled());
    if (c.screen == Screen::Spot) {
      EXPECT_FALSE(s.Option1.Enabled());
    }

    type(s.Text2, c.typed);
    event([&] { s.Text2_LostFocus(); });
    EXPECT_EQ(s.NewDataFile, 1);
    type(s.Text3, "Promo");
    s.Command9.click();
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(s.ImportMode, 0);
    EXPECT_EQ(lines("C:\\ZEDRA\\IMPORT.DAT"), quoted({c.id, "C", c.code}));
    EXPECT_EQ(lines("C:\\ZDDATA\\" + c.id + ".DAT").size(), c.lines);
    EXPECT_EQ(lines("C:\\ZDDATA\\" + c.id + ".DAT").value(3), "\"Promo\"");
    EXPECT_TRUE(forms::get<ImportWin>().isVisible());
    forms::get<ImportWin>().unload();
  }
}

TEST_F(ModesTest, ImportFileNoLoadsAnExistingRecordFromTheList) {
  struct Case {
    Screen screen;
    QString entry, code, status;
  };
  for (const Case& c :
       {Case{Screen::Spot, "S101.DAT", "1", kHint},  // the spot screen keeps the hint
        Case{Screen::Music, "M12.DAT", "2", "M12.DAT is the selected file.  Edit data if needed, then 'Finished'"}}) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = open(c.screen);
    boxes().expectMsgBox(platform::vbNo);
    s.Command5.click();
    EXPECT_EQ(s.ImportMode, 1);
    EXPECT_EQ(s.Command9.Caption(), "I&mport Now");
    EXPECT_FALSE(s.Command9.Enabled());  // until a record is loaded
    EXPECT_TRUE(s.File1.Enabled());
    EXPECT_FALSE(s.Text2.Enabled());

    doubleClickEntry(s, c.entry);
    EXPECT_EQ(s.Text1.Text(), c.status);
    EXPECT_TRUE(s.Command9.Enabled());
    if (c.screen == Screen::Spot) {
      EXPECT_TRUE(s.Option2.Value());
      EXPECT_FALSE(s.Option2.Enabled());
    }
    s.Command9.click();
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(lines("C:\\ZEDRA\\IMPORT.DAT"), quoted({c.entry.left(c.entry.size() - 4), "D", c.code}));
    EXPECT_TRUE(forms::get<ImportWin>().isVisible());
    forms::get<ImportWin>().unload();
  }
  // The music record leaves the recorder's form for the entry screens' 8 lines.
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT"), quoted(kMusic.mid(0, 8)));
}

// ---- Re-Record Last ----------------------------------------------------------------

TEST_F(ModesTest, ReRecordLastWithoutAPreviousRecordingRestarts) {
  EntryScreen& s = open(Screen::Music);
  s.Text1.setText("before");
  boxes().expectMsgBox(vbOK);
  s.Command6.click();
  ASSERT_EQ(boxes().transcript().size(), 1u);
  EXPECT_EQ(lastBox().title, "Can't Re-Record Last");
  EXPECT_EQ(lastBox().text, "Sorry, There is no previous file to re-record!");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_EQ(s.ReRecordLast, 0);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.Text1.Text(), kIdle);
  EXPECT_TRUE(s.Command1.Enabled());
}

TEST_F(ModesTest, ReRecordLastLoadsOnlyAnIdOfTheScreensKind) {
  struct Case {
    Screen screen;
    QString last;     // in TEMPSPOT.DAT
    QString refusal;  // empty: loaded
  };
  const Case cases[] = {
      {Screen::Spot, "M12", "The last file recorded was not a Spot file!"},
      {Screen::Spot, "s101", "The last file recorded was not a Spot file!"},  // compared exactly
      {Screen::Music, "S101", "The last file recorded was not a Music file!"},
      {Screen::Liner, "M12", "The last file recorded was not a Liner file!"},
      {Screen::Spot, "S101", ""},
      {Screen::Music, "M12", ""},
      {Screen::Liner, "LL5", ""},  // a legal id is a liner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screenName(c.screen)) + " " + c.last.toStdString());
    records::writeLastRecordedId(c.last);
    EntryScreen& s = open(c.screen);
    if (!c.refusal.isEmpty()) {
      boxes().expectMsgBox(vbOK);
      s.Command6.click();
      EXPECT_EQ(lastBox().title, "Can't Re-Record Last");
      EXPECT_EQ(lastBox().text, c.refusal);
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
      EXPECT_EQ(s.ReRecordLast, 0);
      EXPECT_TRUE(s.Command1.Enabled());
      EXPECT_EQ(s.Text1.Text(), kIdle);
      s.Command7.click();
      continue;
    }
    const QColor design = s.BackColor();
    s.Command6.click();  // no list selection needed
    EXPECT_EQ(s.ReRecordLast, 1);
    EXPECT_EQ(s.Text2.Text(), c.last);
    EXPECT_EQ(s.Text1.Text(), kIdle);  // unchanged
    EXPECT_EQ(s.BackColor(), design);
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
    EXPECT_TRUE(s.Command9.Enabled());
    expectOnlyRestartEnabled(s);
    if (c.screen == Screen::Spot) {
      EXPECT_TRUE(s.Option2.Value());
      EXPECT_TRUE(s.Option2.Enabled());
    }
    s.Command9.click();
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(s.ReRecordLast, 0);
    EXPECT_EQ(lines("C:\\ZDDATA\\" + c.last + ".DAT").value(1), '"' + c.last + '"');
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({c.last}));
  }
  EXPECT_EQ(boxes().transcript().size(), 4u);
}

TEST_F(ModesTest, AListChoiceAfterACloseBoxLoadsTheEntryNotTheLastId) {
  writeRecord("M13", {"200.0", "M13", "D", "Other", "Song", "B", "06-15-01", "1981"});
  testsupport::writeHostFile("D:\\ZDWAVE\\M12.wav", "RIFF");
  records::writeLastRecordedId("M12");
  EntryScreen& s = open(Screen::Music);
  s.Command6.click();
  ASSERT_EQ(s.Text2.Text(), "M12");
  event([&] { s.unload(platform::ui::vbFormControlMenu); });  // the close box keeps the flag

  open(Screen::Music);
  ASSERT_EQ(s.ReRecordLast, 1);
  doubleClickEntry(s, "M13.DAT");
  EXPECT_EQ(s.CurrentId, "M13");
  EXPECT_EQ(s.Text2.Text(), "M13");
  EXPECT_EQ(s.ReRecordLast, 0);
  s.Command9.click();
  EXPECT_TRUE(exists("D:\\ZDWAVE\\M12.wav"));  // the last id's take is not removed
  EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({"M13"}));
}

TEST_F(ModesTest, ReRecordLastOfARecordGoneLeavesTheListToItsSelection) {
  records::writeLastRecordedId("S55");  // erased since it was recorded
  EntryScreen& s = open(Screen::Spot);
  s.Command6.click();
  EXPECT_EQ(s.ReRecordLast, 0);
  EXPECT_EQ(s.Text1.Text(), "C:\\ZDDATA\\S55.DAT cannot be read (File not found).");
  EXPECT_TRUE(s.Command1.Enabled());
  EXPECT_TRUE(s.File1.Enabled());

  doubleClickEntry(s, "S101.DAT");
  EXPECT_EQ(s.CurrentId, "S101");
  EXPECT_EQ(s.Text2.Text(), "S101");

  // An empty TEMPSPOT.DAT leaves the current id as it was, and that id loads.
  s.Command8.click();
  testsupport::writeHostFile("C:\\ZEDRA\\TEMPSPOT.DAT", "");
  s.Command6.click();
  EXPECT_EQ(s.ReRecordLast, 1);
  EXPECT_EQ(s.Text2.Text(), "S101");
  EXPECT_TRUE(boxes().transcript().empty());
}

}  // namespace
}  // namespace existing
