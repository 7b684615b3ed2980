// The audio drive: the ZDWAVE check when the drive list changes or is left, the offer to
// create a missing folder, and a drive that is not there.
#include <QDir>

#include "CatalogueFixture.h"
#include "platform/fs/Fs.h"

namespace cattest {
namespace {

namespace fs = platform::fs;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

class AudioDriveTest : public CatalogueTest {
 protected:
  static EntryScreen& newRecording(Screen which) {
    EntryScreen& s = open(which);
    s.Command1.click();
    s.Drive1.Refresh();  // drives made by the test after the window loaded
    return s;
  }
  static void leaveList(EntryScreen& s) {
    event([&] { s.Drive1_LostFocus(); });
  }
  static const platform::ui::test::ScriptedDialogs::Box& lastBox() { return boxes().transcript().back(); }
};

const QString question =
    "You can select a different drive, or create the folder to hold recordings.\n\n"
    "Do you want to try to create the ZDWAVE folder on drive D now?";

TEST_F(AudioDriveTest, ADriveWithItsFolderBecomesTheAudioDrive) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  EntryScreen& s = newRecording(Screen::Spot);
  s.Drive1.setDrive("d");
  EXPECT_TRUE(boxes().transcript().empty());
  EXPECT_EQ(s.Text1.Text(), "d:\\zdwave");
  EXPECT_EQ(s.AudioDrive, "D");

  type(s.Text2, "12");
  event([&] { s.Text2_LostFocus(); });
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT").value(2), "\"D\"");
}

TEST_F(AudioDriveTest, PassingThroughTheListStoresItsDrive) {
  EntryScreen& s = newRecording(Screen::Liner);
  ASSERT_TRUE(s.Drive1.Drive().startsWith('c'));
  leaveList(s);
  EXPECT_EQ(s.AudioDrive, "C");
  EXPECT_EQ(s.Text1.Text(), "c:\\zdwave");
}

TEST_F(AudioDriveTest, AMissingFolderIsOfferedForCreation) {
  makeDrive('D');
  EntryScreen& s = newRecording(Screen::Spot);
  s.AudioDrive = "C";

  // No: nothing changes, and leaving the list asks again (the spot screen's leave icon).
  boxes().expectMsgBox(vbNo);
  s.Drive1.setDrive("d");
  EXPECT_EQ(lastBox().title, "The ZDWAVE Folder Doesn't Exist on Drive D");
  EXPECT_EQ(lastBox().text, question);
  EXPECT_EQ(lastBox().style, platform::vbYesNo + platform::vbExclamation);
  EXPECT_EQ(s.Text1.Text(), "d:\\zdwave");
  EXPECT_EQ(s.AudioDrive, "C");
  boxes().expectMsgBox(vbNo);
  leaveList(s);
  EXPECT_EQ(lastBox().style, platform::vbYesNo + platform::vbInformation);

  // Yes, then Cancel: nothing is created.
  boxes().expectMsgBox(vbYes);
  boxes().expectMsgBox(platform::vbCancel);
  leaveList(s);
  EXPECT_EQ(lastBox().title, "About to Attempt ZDWAVE Folder Creation");
  EXPECT_EQ(lastBox().text,
            "We will now try to create the ZDWAVE directory on Drive D.  An error will\n"
            "occur if you are trying to write to a 'read-only' device such as a CD ROM.");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbInformation);
  EXPECT_FALSE(fs::dirExists("D:\\ZDWAVE"));

  // Yes, then OK: the folder is made; the drive is taken at the next check.
  boxes().expectMsgBox(vbYes);
  boxes().expectMsgBox(vbOK);
  leaveList(s);
  EXPECT_TRUE(fs::dirExists("D:\\ZDWAVE"));
  EXPECT_EQ(s.AudioDrive, "C");
  leaveList(s);
  EXPECT_EQ(s.AudioDrive, "D");
}

TEST_F(AudioDriveTest, TheMusicScreenAsksWithTheExclamationIconOnLeavingToo) {
  makeDrive('D');
  EntryScreen& s = newRecording(Screen::Music);
  boxes().expectMsgBox(vbNo);
  s.Drive1.setDrive("d");
  boxes().expectMsgBox(vbNo);
  leaveList(s);
  EXPECT_EQ(lastBox().style, platform::vbYesNo + platform::vbExclamation);
}

TEST_F(AudioDriveTest, ADriveThatIsNotThereLeavesTheAudioDriveAlone) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  EntryScreen& s = newRecording(Screen::Liner);
  s.Drive1.setDrive("d");
  ASSERT_EQ(s.AudioDrive, "D");
  s.AudioDrive = "C";
  // The medium goes away while the list shows the drive.
  ASSERT_TRUE(QDir(QString::fromStdString(fs::driveFolder('D').string())).removeRecursively());
  boxes().expectMsgBox(vbOK);
  leaveList(s);
  EXPECT_EQ(lastBox().title, "An Error Has Occurred: Err = 68");
  EXPECT_EQ(lastBox().text,
            "Make sure the D Drive is ready, and try again.\nOtherwise, select a different recording drive.");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_EQ(s.AudioDrive, "C");

  // A drive that is there but not ready answers with its own number.
  makeDrive('D');
  fs::injectFault("d:\\zdwave", 71);
  boxes().expectMsgBox(vbOK);
  leaveList(s);
  EXPECT_EQ(lastBox().title, "An Error Has Occurred: Err = 71");
  EXPECT_EQ(s.AudioDrive, "C");
}

}  // namespace
}  // namespace cattest
