// The first-use set-up: the question at start, the chain of three windows, both Cancels.
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/InstallInfo.h"
#include "MDIMainMenu/shell/InstallInfo2.h"
#include "MDIMainMenu/shell/MMregOCX.h"
#include "MDIMainMenu/shell/frmSplash.h"
#include "ShellFixture.h"

namespace shelltest {
namespace {

const QString kFirstUse =
    "Welcome to The Zedra.  Your software\nhas detected that this is a new install. \nPress OK to prepare your system.";
const QStringList kTree = {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDTIME", "C:\\ZDWAVE", "C:\\ZDTEMPLT"};

class SetupTest : public ShellTest {
 protected:
  // Starts on an empty data root and answers the first-use question.
  void startFirstUse(int answer) {
    dialogs().expectMsgBox(answer);
    startProgram();
    const auto& q = dialogs().transcript().at(0);
    EXPECT_EQ(q.text, kFirstUse);
    EXPECT_EQ(q.title, "Getting Ready for First Use");
    EXPECT_EQ(q.style, platform::vbOKCancel + platform::vbInformation);
  }
};

TEST_F(SetupTest, FirstUseChainPreparesTheMachineAndTheNextStartShowsTheSplash) {
  makeDrive('D');
  makeDrive('E');
  makeDrive('Z');
  platform::fs::injectFault("E:\\ZDWAVE", 71);  // a CD-ROM drive with no disc
  startFirstUse(platform::vbOK);

  auto& reg = forms::get<MMregOCX>();
  EXPECT_EQ(howShown(reg), "modal");
  EXPECT_EQ(reg.widget()->parentWidget(), menu().widget());
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_EQ(reg.Caption(), "OCX Register");

  reg.Command1_Click();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, launch::programs::Registration());
  EXPECT_EQ(launcher.starts[0].args, (QStringList{"MMTypesX.OCX", "MMWaveX.OCX"}));
  EXPECT_FALSE(reg.isLoaded());
  auto& info = forms::get<InstallInfo>();
  EXPECT_EQ(howShown(info), "modal");
  EXPECT_EQ(info.Caption(), "Zedra Install");

  info.Command1_Click();
  for (const QString& d : kTree) EXPECT_TRUE(platform::fs::dirExists(d)) << d.toStdString();
  EXPECT_FALSE(info.isLoaded());
  auto& info2 = forms::get<InstallInfo2>();
  EXPECT_EQ(howShown(info2), "modal");
  EXPECT_EQ(info2.Caption(), "Audio Storage Configure");

  dialogs().expectMsgBox(platform::vbOK);
  dialogs().expectMsgBox(platform::vbOK);
  info2.Command1_Click();
  EXPECT_TRUE(platform::fs::dirExists("D:\\ZDWAVE"));
  EXPECT_TRUE(platform::fs::dirExists("Z:\\ZDWAVE"));
  platform::fs::clearFaults();
  EXPECT_FALSE(platform::fs::dirExists("E:\\ZDWAVE"));
  EXPECT_FALSE(platform::fs::driveExists('F'));
  EXPECT_EQ(info2.Label2.Caption(), "Done...");
  // Z was the last drive set up; the windows that follow start from C.
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_FALSE(info2.Label1.Visible());
  EXPECT_FALSE(info2.Command1.Visible());
  EXPECT_FALSE(info2.isVisible());
  EXPECT_EQ(file(paths::RegOcxDta()), "1\r\n");
  const auto& boxes = dialogs().transcript();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text,
            "Important:  Before you use any playback features,\nyou must first make at least two (2) recordings\n"
            "each of Spots, Liners, and Music.  Otherwise\nyour Random Playback and Pick-List\n"
            "screens will not run correctly.\n\n"
            "Random Playback also needs at least two (2) Legal I.D.s\n"
            "(ids starting with LL) and two (2) regular Liners\n"
            "(ids starting with L, but not LL or LM).");
  EXPECT_EQ(boxes[2].text,
            "This completes installation.  Before recording for the first time,\n"
            "it is advisable to reboot your system once again.  This will\n"
            "ensure your system has registered the new configuration.");
  for (int i : {1, 2}) {
    EXPECT_EQ(boxes[i].title, "Getting Ready for First Use");
    EXPECT_EQ(boxes[i].style, platform::vbOKOnly + platform::vbInformation);
  }
  // This start shows no splash and arms no hand-over.
  EXPECT_TRUE(menu().isVisible());
  EXPECT_FALSE(forms::get<frmSplash>().isLoaded());
  EXPECT_FALSE(menu().Timer1.isTicking());

  restartProgram();
  startProgram();  // no question now
  EXPECT_TRUE(forms::get<frmSplash>().isVisible());
  EXPECT_FALSE(menu().isVisible());
  clock.advance(2800);
  EXPECT_TRUE(menu().isVisible());
  EXPECT_FALSE(forms::get<frmSplash>().isVisible());
}

TEST_F(SetupTest, SecondRunOverAnInstallationReportsNothingAndWritesTheMarkAgain) {
  makeDrive('D');
  for (const QString& d : kTree) platform::fs::MkDir(d);
  platform::fs::MkDir("D:\\ZDWAVE");
  startSetUp();
  clock.advance(2800);
  choose("RecordingDrivers");
  auto& reg = forms::get<MMregOCX>();
  EXPECT_EQ(howShown(reg), "free");
  reg.Command1_Click();
  forms::get<InstallInfo>().Command1_Click();
  dialogs().expectMsgBox(platform::vbOK);
  dialogs().expectMsgBox(platform::vbOK);
  forms::get<InstallInfo2>().Command1_Click();
  EXPECT_EQ(dialogs().transcript().size(), 2u);  // only the two closing boxes
  EXPECT_EQ(file(paths::RegOcxDta()), "1\r\n");
}

TEST_F(SetupTest, RunningTheChainAgainInOneSessionShowsTheLastStepWithItsQuestionAndButtons) {
  startSetUp();
  auto& info2 = forms::get<InstallInfo2>();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    choose("RecordingDrivers");
    forms::get<MMregOCX>().Command1_Click();
    forms::get<InstallInfo>().Command1_Click();
    EXPECT_EQ(howShown(info2), "modal");
    EXPECT_TRUE(info2.Label1.Visible());
    EXPECT_TRUE(info2.Command1.Visible());
    EXPECT_TRUE(info2.Command2.Visible());
    EXPECT_TRUE(info2.Label2.Caption().startsWith("*Note:  If this is a re-install"));
    dialogs().expectMsgBox(platform::vbOK);
    dialogs().expectMsgBox(platform::vbOK);
    info2.Command1_Click();
    EXPECT_FALSE(info2.isVisible());
  }
}

TEST_F(SetupTest, CancellingTheQuestionBringsTheMainWindowUpAndAsksAgainNextTime) {
  startFirstUse(platform::vbCancel);
  EXPECT_TRUE(menu().isVisible());
  EXPECT_FALSE(forms::get<MMregOCX>().isLoaded());
  EXPECT_FALSE(forms::get<frmSplash>().isLoaded());
  EXPECT_FALSE(menu().Timer1.isTicking());

  restartProgram();
  startFirstUse(platform::vbCancel);
}

TEST_F(SetupTest, RestartDispatchRunsBeforeTheFirstUseQuestion) {
  put(paths::ResetOnDta(), "\"1\"\r\n");
  put(paths::ResetDta(), "\"1\"\r\n\"RANDOM\"\r\n");
  putRandomCatalogue();
  startFirstUse(platform::vbCancel);
  EXPECT_EQ(howShown(forms::get<RandomForm1>()), "owned");
}

TEST_F(SetupTest, InstallCancelEndsTheProgramOnlyOnTheFirstUsePath) {
  startFirstUse(platform::vbOK);
  forms::get<MMregOCX>().Command1_Click();
  dialogs().expectMsgBox(platform::vbOK);
  EXPECT_THROW(forms::get<InstallInfo>().Command2_Click(), platform::ProgramEnded);
  const auto& box = dialogs().transcript().back();
  EXPECT_EQ(box.text, "Installation was Ended Before Completion\nRun Installation Again When Ready.");
  EXPECT_EQ(box.style, platform::vbOKOnly);
  EXPECT_EQ(box.title, "Zedra");
  EXPECT_FALSE(exists(paths::RegOcxDta()));

  // From the Help menu a player may be on air: the window closes, the program goes on.
  restartProgram();
  startSetUp();
  choose("RecordingDrivers");
  forms::get<MMregOCX>().Command1_Click();
  dialogs().expectMsgBox(platform::vbOK);
  EXPECT_NO_THROW(forms::get<InstallInfo>().Command2_Click());
  EXPECT_FALSE(forms::get<InstallInfo>().isLoaded());
  EXPECT_FALSE(forms::get<InstallInfo2>().isLoaded());
}

TEST_F(SetupTest, AudioStorageCancelLeavesTheOtherDrivesAndTheMarkAlone) {
  makeDrive('D');
  startFirstUse(platform::vbOK);
  forms::get<MMregOCX>().Command1_Click();
  forms::get<InstallInfo>().Command1_Click();
  forms::get<InstallInfo2>().Command2_Click();
  EXPECT_FALSE(forms::get<InstallInfo2>().isVisible());
  for (const QString& d : kTree) EXPECT_TRUE(platform::fs::dirExists(d));
  EXPECT_FALSE(platform::fs::dirExists("D:\\ZDWAVE"));
  EXPECT_FALSE(exists(paths::RegOcxDta()));

  restartProgram();
  startFirstUse(platform::vbCancel);  // asked again
}

}  // namespace
}  // namespace shelltest
