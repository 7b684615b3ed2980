// Erasing custom templates: the question, the delete of exactly the chosen file, the list
// read again after every question, and the two configurations.
#include "MDIMainMenu/templates/ErasePickCustom.h"
#include "MDIMainMenu/templates/EraseSimSatCustom.h"
#include "ToolsFixture.h"

namespace templatestest {
namespace {

using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

class EraseTest : public ToolsTest {
 protected:
  ErasePickCustom& w() { return forms::get<ErasePickCustom>(); }
  void open() {
    event([this] { w().show(); });
  }
  QStringList listed() {
    QStringList out;
    for (int i = 0; i < w().File1.ListCount(); ++i) out << w().File1.List(i);
    return out;
  }
  void click(const QString& name) {
    for (int i = 0; i < w().File1.ListCount(); ++i)
      if (w().File1.List(i) == name) w().File1.setListIndex(i);
    ASSERT_EQ(w().File1.FileName(), name);
  }
  bool present(const std::string& name) {
    return std::filesystem::exists(platform::fs::driveFolder('C') / "ZDTEMPLT" / name);
  }
};

TEST_F(EraseTest, YesErasesTheChosenTemplateNoKeepsItAndTheListIsReadAgain) {
  put("JAZZ.TPP", {{"M1", ""}});
  put("ROCK.TPP", {{"M2", ""}});
  put("MON.TPT", {{"M3", ""}});
  put("NIGHT.TPL", {{"M4", ""}});
  open();
  EXPECT_EQ(w().Caption(), "Template ERASE Utility (Pick-List)");
  EXPECT_EQ(listed(), (QStringList{"JAZZ.TPP", "ROCK.TPP"}));
  EXPECT_FALSE(w().Command1.Enabled());
  EXPECT_EQ(w().Text1.Text(), "Select an Existing Template to Erase.  This template will not be retrievable ");

  click("ROCK.TPP");
  EXPECT_EQ(w().Text1.Text(), "Double Click or Press Enter to Accept ROCK.TPP for deletion.");
  EXPECT_TRUE(w().Command1.Enabled());
  boxes().expectMsgBox(vbNo);
  event([this] { w().Command1.click(); });
  EXPECT_EQ(lastBox().title, "Erase ROCK.TPP");
  EXPECT_EQ(lastBox().text,
            "Do you really want to erase ROCK.TPP?  You will\nNOT be able to retrieve it from the recycle bin.");
  EXPECT_EQ(lastBox().style, platform::vbYesNo + platform::vbQuestion);
  EXPECT_TRUE(exists("C:\\ZDTEMPLT\\ROCK.TPP"));
  EXPECT_FALSE(w().Command1.Enabled());
  EXPECT_EQ(w().File1.ListIndex(), -1);
  EXPECT_EQ(w().Text1.Text(), "ROCK.TPP selected for deletion ! ");

  // A template added meanwhile shows after the next question.
  put("BLUES.TPP", {{"M5", ""}});
  click("JAZZ.TPP");
  boxes().expectMsgBox(vbYes);
  int enter = 13;
  event([&] { w().File1_KeyPress(enter); });
  EXPECT_FALSE(exists("C:\\ZDTEMPLT\\JAZZ.TPP"));
  EXPECT_EQ(listed(), (QStringList{"BLUES.TPP", "ROCK.TPP"}));
  EXPECT_TRUE(exists("C:\\ZDTEMPLT\\MON.TPT"));

  // Quit hides it; shown again it is as it was left.
  event([this] { w().Quit.click(); });
  EXPECT_TRUE(w().isLoaded());
  EXPECT_FALSE(w().isVisible());
  put("AAA.TPP", {});
  open();
  EXPECT_EQ(listed(), (QStringList{"BLUES.TPP", "ROCK.TPP"}));
}

TEST_F(EraseTest, NothingChosenAsksNothing) {
  put("JAZZ.TPP", {});
  open();
  event([this] { w().Command1_Click(); });
  int enter = 13;
  event([&] { w().File1_KeyPress(enter); });
  event([this] { w().File1_DblClick(); });
  // After a question the name stays but the list has no selection: still nothing.
  click("JAZZ.TPP");
  boxes().expectMsgBox(vbNo);
  event([this] { w().File1_DblClick(); });
  event([this] { w().Command1_Click(); });
  event([&] { w().File1_KeyPress(enter); });
  EXPECT_EQ(boxes().transcript().size(), 1u);
  EXPECT_TRUE(exists("C:\\ZDTEMPLT\\JAZZ.TPP"));
}

TEST_F(EraseTest, AFailedDeleteIsNamedAndAPatternNameErasesNoOtherTemplate) {
  struct Case {
    const char* what;
    std::string name;
    int fault;
    QString error;
  };
  const Case cases[] = {
      {"read-only", "JAZZ.TPP", 70, "Permission denied (error 70)"},
      {"a * in the name", "A*.TPP", 0, "Bad file name (error 52)"},
  };
  put("JAZZ.TPP", {});
  put("AB.TPP", {});
  hostFile("C:\\ZDTEMPLT", "A*.TPP", "\"\",\"\"\r\n");
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QString::fromStdString(c.name);
    if (c.fault) platform::fs::injectFault("C:\\ZDTEMPLT\\" + name, c.fault);
    click(name);
    boxes().expectMsgBox(vbYes);
    boxes().expectMsgBox(vbOK);
    event([this] { w().Command1_Click(); });
    EXPECT_EQ(lastBox().title, "Cannot Erase " + name);
    EXPECT_EQ(lastBox().text, "C:\\ZDTEMPLT\\" + name + " was not erased.\n" + c.error);
    EXPECT_FALSE(w().Command1.Enabled());
    platform::fs::clearFaults();
  }
  EXPECT_TRUE(present("JAZZ.TPP"));
  EXPECT_TRUE(present("AB.TPP"));
  EXPECT_TRUE(present("A*.TPP"));
}

TEST_F(EraseTest, TheSatelliteTwinListsCustomSatelliteTemplates) {
  put("JAZZ.TPP", {});
  put("NIGHT.TPL", {});
  put("MON.TPD", {});
  auto& sat = forms::get<EraseSimSatCustom>();
  event([&] { sat.show(); });
  EXPECT_EQ(sat.Caption(), "Template ERASE Utility (Simple-Sat)");
  ASSERT_EQ(sat.File1.ListCount(), 1);
  sat.File1.setListIndex(0);
  boxes().expectMsgBox(vbYes);
  event([&] { sat.Command1.click(); });
  EXPECT_FALSE(exists("C:\\ZDTEMPLT\\NIGHT.TPL"));
  EXPECT_EQ(sat.File1.ListCount(), 0);
  EXPECT_TRUE(exists("C:\\ZDTEMPLT\\MON.TPD"));
}

}  // namespace
}  // namespace templatestest
