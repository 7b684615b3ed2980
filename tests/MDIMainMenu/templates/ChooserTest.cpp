// The template chooser: picking a custom or a day template, naming a new one, and the
// hand-over to the editor.
#include "EditorFixture.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "platform/fs/Fs.h"

namespace templatestest {
namespace {

namespace ui = platform::ui;
namespace fs = platform::fs;

class ChooserTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    smallCatalogue();
    records::writeTemplate("OLD.TPP", {{"M1", ""}});
    records::writeTemplate("MON.TPT", {{"S1", ""}});
  }
  BuildTemplate& ch() { return ui::forms::get<BuildTemplate>(); }
  // Opens the chooser as the menu's pick-list item does.
  void openChooser(bool satellite = false) {
    mode(satellite ? records::SatTemplateMode : records::PickTemplateMode);
    event([this, satellite] {
      auto& c = ch();
      c.setCaption(satellite ? "Select Template (Satellite/Random)" : "Select Template (Pick-List)");
      c.File1.setPattern(satellite ? "*.TPL" : "*.TPP");
      c.List1.Clear();
      for (const char* d : {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"})
        c.List1.AddItem(QString(d) + (satellite ? ".TPD" : ".TPT"));
      c.showFree();
    });
  }
  void press(ui::CommandButton& b) {
    event([&b] { b.onClick(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();  // the editor's set-up and template load
  }
  void clickFile(const QString& name) {
    ch().File1.setFileName(name);
    event([this] { ch().File1.onClick(); });
  }
  QString handedOver() {
    const QStringList l = lines(paths::PikNameDta());
    return l.isEmpty() ? QString("<none>") : l[0];
  }
};

TEST_F(ChooserTest, LoadsWithTheCustomTemplatesAndDoneDisabled) {
  openChooser();
  auto& c = ch();
  EXPECT_EQ(c.Caption(), "Select Template (Pick-List)");
  EXPECT_EQ(c.Text1.Text(), "Select an existing Template to edit, or click 'New Template' to create a new Template.");
  ASSERT_EQ(c.File1.ListCount(), 1);
  EXPECT_EQ(c.File1.List(0), "OLD.TPP");
  EXPECT_FALSE(c.Command2.Enabled());
  EXPECT_EQ(fs::CurDir(u'C'), paths::TemplateDir());

  // Quit and the close box only hide it; a template saved meanwhile shows at the next opening.
  press(c.Command3);
  EXPECT_TRUE(c.isLoaded());
  EXPECT_FALSE(c.isVisible());
  records::writeTemplate("NEW.TPP", {});
  openChooser();
  EXPECT_EQ(c.File1.ListCount(), 2);
  bool closed = true;
  event([&] { closed = c.unload(ui::vbFormControlMenu); });
  EXPECT_FALSE(closed);
  EXPECT_TRUE(c.isLoaded());
  EXPECT_FALSE(c.isVisible());
}

TEST_F(ChooserTest, DoneHandsOverTheListClickedLast) {
  openChooser();
  auto& c = ch();
  clickFile("OLD.TPP");
  EXPECT_TRUE(c.Command2.Enabled());
  c.List1.setListIndex(0);  // a day after a custom file
  EXPECT_EQ(c.DayListClicked, 1);
  EXPECT_EQ(c.File1.FileName(), "");
  press(c.Command2);
  EXPECT_EQ(handedOver(), "\"MON.TPT\"");
  EXPECT_FALSE(c.isVisible());
  EXPECT_TRUE(ed().isVisible());
  EXPECT_EQ(ed().Label2.Caption(), "Template in Use: MON.TPT");
  EXPECT_EQ(c.ChosenTemplate, "MON.TPT");

  // With the editor open, Done still hands over, and the editor is only brought forward.
  openChooser();
  c.List1.setListIndex(2);
  clickFile("OLD.TPP");  // a file after a day: the day is deselected
  EXPECT_EQ(c.List1.ListIndex(), -1);
  int enter = 13;
  event([&] { c.File1.onKeyPress(enter); });  // Enter acts as Done
  EXPECT_EQ(handedOver(), "\"OLD.TPP\"");
  EXPECT_EQ(ed().Label2.Caption(), "Template in Use: MON.TPT");
}

TEST_F(ChooserTest, DoneWithNothingChosenDoesNothingOrRepeatsTheLastName) {
  openChooser();
  auto& c = ch();
  c.Command2.setEnabled(true);
  press(c.Command2);
  EXPECT_EQ(handedOver(), "<none>");
  EXPECT_TRUE(c.isVisible());

  clickFile("OLD.TPP");
  press(c.Command2);
  event([] { ui::forms::get<BuildTemplate1>().Command9_Click(); });
  fs::Kill(paths::PikNameDta());
  openChooser();  // the lists are refreshed: nothing selected
  press(c.Command2);
  EXPECT_EQ(handedOver(), "\"OLD.TPP\"");
}

TEST_F(ChooserTest, DoneRepeatsOnlyANameOfTheFamilyOpenNow) {
  records::writeTemplate("SAT.TPL", {{"S1", ""}});
  records::writeTemplate("MON.TPD", {{"S1", ""}});
  const struct {
    bool firstSatellite;
    const char* chosen;  // handed over in the first family
    bool day;
  } cases[] = {{false, "OLD.TPP", false}, {false, "MON.TPT", true}, {true, "SAT.TPL", false}, {true, "MON.TPD", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.chosen);
    openChooser(k.firstSatellite);
    auto& c = ch();
    if (k.day) c.List1.setListIndex(0);
    else clickFile(k.chosen);
    press(c.Command2);
    ASSERT_EQ(handedOver(), QString("\"%1\"").arg(k.chosen));
    event([] { ui::forms::get<BuildTemplate1>().Command9_Click(); });
    fs::Kill(paths::PikNameDta());

    // The other family, nothing selected: nothing is handed over and the chooser stays.
    openChooser(!k.firstSatellite);
    press(c.Command2);
    EXPECT_EQ(handedOver(), "<none>");
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(ed().isLoaded());
    EXPECT_EQ(c.ChosenTemplate, k.chosen);

    // Its own family again: the name is handed over once more.
    openChooser(k.firstSatellite);
    press(c.Command2);
    EXPECT_EQ(handedOver(), QString("\"%1\"").arg(k.chosen));
    event([] { ui::forms::get<BuildTemplate1>().Command9_Click(); });
  }
}

TEST_F(ChooserTest, AHandOverThatCannotBeWrittenKeepsTheChooser) {
  openChooser();
  fs::injectFault(paths::PikNameDta(), 70);
  clickFile("OLD.TPP");
  boxes().expectMsgBox(platform::vbOK);
  press(ch().Command2);
  EXPECT_TRUE(lastBox().text.contains("PIKNAME.DTA"));
  EXPECT_TRUE(ch().isVisible());
  EXPECT_FALSE(ed().isLoaded());
}

// ---------------------------------------------------------------------------------------
// New

struct Name {
  const char* typed;
  QString refusal;  // box title, or "" when accepted
};

TEST_F(ChooserTest, NewNamesAreCheckedCharacterByCharacter) {
  const QList<Name> names = {
      {"A.B", "No Extensions Allowed"},
      {"A/B.C", "Bad Character in Filename"},
      {"A.B/C", "No Extensions Allowed"},
      {"   ", "No File Name"},
      {" AB", ""},
      {"A:B", "Bad Character in Filename"},
      {"A\"B", "Bad Character in Filename"},
      {"A?B", "Bad Character in Filename"},
      {"A<B>", "Bad Character in Filename"},
      {"A\tB", "Bad Character in Filename"},
      {"A\u20acB", ""},       // the euro sign is in the code page
      {"A\u4e2dB", "Bad Character in Filename"},  // not in it: would be written as "?"
      {"A#B", "Bad Character in Filename"},
      {"ABCDEFGHIJKL", ""},
      {"A B", ""},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.typed);
    EXPECT_EQ(BuildTemplate::refusalOf(QString::fromUtf8(n.typed), ".TPP"), n.refusal);
  }
}

TEST_F(ChooserTest, ARefusedNameAsksAgainAndTheNextOneOpensTheEditor) {
  openChooser();
  auto& c = ch();
  boxes().expectInput("A.B");
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectInput("A/B");
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectInput("   ");
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectInput(" AB");
  boxes().expectMsgBox(platform::vbOK);  // the editor's "File Not Found": OK makes it new
  press(c.Command1);
  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_TRUE(t[0].input);
  EXPECT_EQ(t[0].title, "New Template ID");
  EXPECT_EQ(t[0].text,
            "Enter New ID (Do not enter file extension), then 'OK'...\n\n"
            "[Filename should not exceed 8 digits if DOS playback is desired.]");
  EXPECT_EQ(t[1].title, "No Extensions Allowed");
  EXPECT_EQ(t[1].text,
            "You entered a file Extension, or a period somewhere in the filename.\n"
            "Please use only letters or numeric characters");
  EXPECT_EQ(t[1].style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_EQ(t[3].title, "Bad Character in Filename");
  EXPECT_EQ(t[3].text, "Use only numeric(0-9) or alphabetic(A-Z) characters in your filename.");
  EXPECT_EQ(t[5].title, "No File Name");
  EXPECT_EQ(t[5].text, "You must enter at least one character as a filename.");
  EXPECT_EQ(t[7].title, "File Not Found");

  EXPECT_EQ(handedOver(), "\" AB.TPP\"");
  EXPECT_EQ(c.Text1.Text(), "Last template:  AB.TPP");
  EXPECT_EQ(c.ChosenTemplate, " AB.TPP");
  EXPECT_FALSE(c.isVisible());
  EXPECT_EQ(ed().Label2.Caption(), "Template in Use:  AB.TPP");
}

TEST_F(ChooserTest, CancelledPromptsLeaveTheChooserOpen) {
  openChooser();
  auto& c = ch();
  clickFile("OLD.TPP");
  press(c.Command2);  // OLD.TPP handed over
  event([] { ui::forms::get<BuildTemplate1>().Command9_Click(); });
  openChooser();

  boxes().expectInputCancel();
  press(c.Command1);
  EXPECT_TRUE(c.isVisible());
  EXPECT_EQ(c.ChosenTemplate, "");  // New starts from no name
  boxes().expectInput("A*B");
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectInputCancel();  // the repeated prompt
  press(c.Command1);
  EXPECT_TRUE(c.isVisible());
  EXPECT_FALSE(ed().isLoaded());
  EXPECT_EQ(handedOver(), "\"OLD.TPP\"");
  // Done now has no name to hand over.
  press(c.Command2);
  EXPECT_TRUE(c.isVisible());
}

TEST_F(ChooserTest, TheSatelliteFamilyNamesItsNewTemplatesTPL) {
  mode(records::SatTemplateMode);
  event([this] {
    auto& c = ch();
    c.File1.setPattern("*.TPL");
    c.showFree();
  });
  boxes().expectInput("EVE");
  boxes().expectMsgBox(platform::vbOK);
  press(ch().Command1);
  EXPECT_EQ(handedOver(), "\"EVE.TPL\"");
  EXPECT_EQ(ed().Caption(), "Simple-Sat Playback Select");
}

}  // namespace
}  // namespace templatestest
