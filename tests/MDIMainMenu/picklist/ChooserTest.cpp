// The template choosers and their hand-overs.
#include <QFile>

#include "LaunchTesting.h"
#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/picklist/SatPlayTemplate.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "PickListFixture.h"

namespace picklisttest {
namespace {

class ChooserTest : public PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    platform::launch::setLauncher(&launcher);
    for (const char* name : {"A.TPP", "B.TPP", "MON.TPT", "SAT1.TPL", "MON.TPD"})
      records::writeTemplate(name, {{"M1", "One"}, {"M2", "Two"}});
  }
  void TearDown() override {
    platform::launch::setLauncher(nullptr);
    PickListTest::TearDown();
  }
  static PickPlayTemplate& pick() { return forms::get<PickPlayTemplate>(); }
  static PickPlayTemplate& openPick() {
    event([] { pick().show(); });
    return pick();
  }
  static void choose(ui::FileListBox& list, const QString& name) {
    event([&] {
      for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == name) list.setListIndex(i);
    });
  }
  platform::launch::test::RecordingLauncher launcher;
};

TEST_F(ChooserTest, PickListChooserOffersItsTemplatesAndTheDayListWins) {
  auto& c = openPick();
  EXPECT_EQ(list(c.File1), QStringList({"A.TPP", "B.TPP"}));
  EXPECT_EQ(list(c.File2), QStringList({"MON.TPT"}));
  EXPECT_FALSE(c.Command2.Enabled());
  choose(c.File1, "B.TPP");
  EXPECT_TRUE(c.Command2.Enabled());
  choose(c.File2, "MON.TPT");
  EXPECT_EQ(c.File1.ListIndex(), -1);
  event([&] { c.Command2.click(); });
  EXPECT_EQ(file(paths::StorePikDta()), "\"MON.TPT\"\r\n");
  EXPECT_EQ(file(paths::PikModeDta()), "0\r\n");
  EXPECT_FALSE(c.isVisible());
  EXPECT_TRUE(c.isLoaded());  // hidden, never unloaded
  EXPECT_TRUE(player().isVisible());
  EXPECT_EQ(player().TemplateName, "MON.TPT");
  EXPECT_EQ(c.Text1.Text(), "Select an Existing Template for Playback by Double Clicking or pressing <Enter>...");

  // Opened again: fresh lists, "&Done" disabled.
  openPick();
  EXPECT_FALSE(c.Command2.Enabled());
  EXPECT_EQ(c.File2.ListIndex(), -1);
}

TEST_F(ChooserTest, EnterActsAsADoubleClickAndAnOpenPlayerIsOnlyBroughtForward) {
  auto& c = openPick();
  choose(c.File1, "A.TPP");
  testsupport::sendKey(c.File1.widget(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(file(paths::StorePikDta()), "\"A.TPP\"\r\n");
  ASSERT_TRUE(player().isVisible());
  EXPECT_EQ(player().TemplateName, "A.TPP");

  openPick();
  choose(c.File1, "B.TPP");
  event([&] { c.File1_DblClick(); });
  // The files stay as the open player's run left them: a crash resumes that run.
  EXPECT_EQ(file(paths::StorePikDta()), "\"A.TPP\"\r\n");
  EXPECT_EQ(player().TemplateName, "A.TPP");  // the lineup it holds
  EXPECT_FALSE(c.isVisible());
}

TEST_F(ChooserTest, DoneWithoutANameDoesNothingAndNamesWithAQuoteAreNotOffered) {
  for (const char* bad : {"BAD\".TPP", "TAB\t.TPP"}) {
    QFile f(testsupport::hostPath("C:\\ZDTEMPLT") + "/" + bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto& c = openPick();
  EXPECT_EQ(list(c.File1), QStringList({"A.TPP", "B.TPP"}));
  event([&] { c.Command2_Click(); });
  EXPECT_FALSE(exists(paths::StorePikDta()));
  EXPECT_TRUE(c.isVisible());
  EXPECT_FALSE(player().isLoaded());
}

TEST_F(ChooserTest, SatelliteChooserWritesItsFilesAndStartsTheBreakConfiguration) {
  put(paths::RegOcxDta(), "1\r\n");  // a station set up before
  event([] { forms::get<MDIFormMainMenu>().show(); });
  auto& c = forms::get<SatPlayTemplate>();
  event([&] { c.show(); });
  EXPECT_EQ(list(c.File1), QStringList({"SAT1.TPL"}));
  EXPECT_EQ(list(c.File2), QStringList({"MON.TPD"}));
  choose(c.File1, "SAT1.TPL");
  event([&] { c.File1_DblClick(); });
  EXPECT_EQ(file(paths::CorrctOnDta()), "0\r\n");
  EXPECT_EQ(file(paths::StoreSatDta()), "\"SAT1.TPL\"\r\n\"1\"\r\n0\r\n");
  EXPECT_EQ(file(paths::SatVerDta()), "1\r\n");
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, "C:\\ZEDRA\\BRKCONF.EXE");
  EXPECT_EQ(launcher.starts[0].windowStyle, platform::launch::vbNormalFocus);
  EXPECT_FALSE(c.isVisible());

  // "&Done" with no selection hands the last template again.
  event([&] { c.show(); });
  event([&] { c.File2_Click(); });
  event([&] { c.Command2.click(); });
  EXPECT_EQ(file(paths::StoreSatDta()), "\"SAT1.TPL\"\r\n\"1\"\r\n0\r\n");
  EXPECT_EQ(launcher.starts.size(), 2u);
  EXPECT_FALSE(player().isLoaded());
}

}  // namespace
}  // namespace picklisttest
