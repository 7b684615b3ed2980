// Copying a satellite template's data over another and removing the spots of one: what the
// rewritten file holds, the questions and boxes, and that a failed write leaves the file whole.
#include "MDIMainMenu/templates/CopySatTemp.h"
#include "MDIMainMenu/templates/RemoveSatSpot.h"
#include "ToolsFixture.h"

namespace templatestest {
namespace {

using platform::vbCancel;
using platform::vbOK;

const QByteArray kEnd = "\"\",\"\"\r\n";

class SatToolsTest : public ToolsTest {
 protected:
  CopySatTemp& cp() { return forms::get<CopySatTemp>(); }
  RemoveSatSpot& rm() { return forms::get<RemoveSatSpot>(); }

  static void click(ui::FileListBox& list, const QString& name) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == name) list.setListIndex(i);
    ASSERT_EQ(list.FileName(), name);
  }
  // Opens the copy window, chooses source and destination and answers the question with OK.
  void copy(const QString& source, const QString& destination, QList<int> after = {vbOK}) {
    if (!cp().isLoaded()) event([this] { cp().show(); });
    click(cp().File1, source);
    click(cp().File2, destination);
    boxes().expectMsgBox(vbOK);
    for (int a : after) boxes().expectMsgBox(a);
    event([this] { cp().Command1.click(); });
  }
  void removeSpots(const QString& name, QList<int> after = {vbOK}) {
    if (!rm().isVisible()) event([this] { rm().show(); });
    click(rm().File1, name);
    boxes().expectMsgBox(vbOK);
    for (int a : after) boxes().expectMsgBox(a);
    event([this] { rm().Command1.click(); });
  }
};

TEST_F(SatToolsTest, CopyWritesEveryRecordOfTheSourceAndTheEndRecord) {
  QByteArray big;
  for (int i = 1; i <= 2500; ++i) big += "\"M" + QByteArray::number(i) + "\",\"\"\r\n";
  struct Case {
    const char* what;
    QByteArray source;
    QByteArray expected;
  };
  const Case cases[] = {
      {"end record only", kEnd, kEnd},
      {"an inner empty id", "\"07:30 PM\",\"****LOCAL BREAK***\"\r\n\"\",\"\"\r\n\"S1\",\"Sale\"\r\n" + kEnd,
       "\"07:30 PM\",\"****LOCAL BREAK***\"\r\n\"\",\"\"\r\n\"S1\",\"Sale\"\r\n" + kEnd},
      {"no end record: added, nothing lost", "\"M1\",\"a\"\n\"M2\",\"b\"", "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n" + kEnd},
      {"2500 records", big + kEnd, big + kEnd},
  };
  put("SUN.TPD", {{"M9", "old"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    testsupport::writeHostFile("C:\\ZDTEMPLT\\SRC.TPL", c.source);
    copy("SRC.TPL", "SUN.TPD");
    EXPECT_EQ(templateBytes("SUN.TPD"), c.expected);
    EXPECT_EQ(lastBox().title, "Done");
    EXPECT_EQ(lastBox().text, "SRC.TPL Data has been Copied to SUN.TPD");
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbInformation);
    // Ready for the next copy.
    EXPECT_EQ(cp().Label3.Caption(), "");
    EXPECT_EQ(cp().Label4.Caption(), "");
    EXPECT_FALSE(cp().Command1.Enabled());
    EXPECT_EQ(cp().Text3.Text(), CopySatTemp::readyText());
  }
  EXPECT_EQ(boxes().transcript()[0].title, "Copy Data?");
  EXPECT_EQ(boxes().transcript()[0].text,
            "If You Continue, All Data will Be Written from SRC.TPL to \nSUN.TPD.  Any Existing Data in SUN.TPD Will be "
            "Lost!");
  EXPECT_EQ(boxes().transcript()[0].style, platform::vbOKCancel + platform::vbCritical);
}

TEST_F(SatToolsTest, CopyRefusesTheSameFileAndCancelChangesNothing) {
  put("MON.TPD", {{"M1", "a"}});
  put("TUE.TPD", {{"M2", "b"}});
  const QByteArray tue = templateBytes("TUE.TPD");
  event([this] { cp().show(); });
  EXPECT_EQ(cp().Caption(), "Simple-Sat Copy Template Data");
  EXPECT_FALSE(cp().File2.Enabled());
  // Done without both names does nothing.
  event([this] { cp().Command1_Click(); });
  click(cp().File1, "MON.TPD");
  EXPECT_TRUE(cp().File2.Enabled());
  EXPECT_EQ(cp().Label3.Caption(), "MON.TPD");
  event([this] { cp().Command1_Click(); });
  EXPECT_TRUE(boxes().transcript().empty());

  click(cp().File2, "MON.TPD");
  EXPECT_TRUE(cp().Command1.Enabled());
  boxes().expectMsgBox(vbOK);
  event([this] { cp().Command1.click(); });
  EXPECT_EQ(lastBox().title, "Can't Copy MON.TPD to MON.TPD");
  EXPECT_EQ(lastBox().text, "You can't copy the same file over itself.\n          What were you thinking?");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);

  click(cp().File2, "TUE.TPD");
  boxes().expectMsgBox(vbCancel);
  event([this] { cp().Command1.click(); });
  EXPECT_EQ(templateBytes("TUE.TPD"), tue);
  EXPECT_EQ(cp().Label4.Caption(), "TUE.TPD");

  event([this] { cp().Command2.click(); });
  EXPECT_FALSE(cp().isLoaded());
}

TEST_F(SatToolsTest, AFailedWriteOrAnUnreadableSourceLeavesTheDestinationWhole) {
  put("MON.TPD", {{"M1", "a"}, {"S1", "b"}});
  put("TUE.TPD", {{"M2", "old"}});
  const QByteArray tue = templateBytes("TUE.TPD");
  platform::fs::injectCommitFault("C:\\ZDTEMPLT\\TUE.TPD", 61);
  copy("MON.TPD", "TUE.TPD");
  EXPECT_EQ(lastBox().title, "Can't Write TUE.TPD");
  EXPECT_EQ(lastBox().text, "TUE.TPD could not be written.  It was left as it was.\nDisk full (error 61)");
  EXPECT_EQ(templateBytes("TUE.TPD"), tue);
  platform::fs::clearFaults();

  // The source went away after the list was read: nothing is written.
  click(cp().File1, "MON.TPD");
  click(cp().File2, "TUE.TPD");
  platform::fs::Kill("C:\\ZDTEMPLT\\MON.TPD");
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  event([this] { cp().Command1.click(); });
  EXPECT_EQ(lastBox().title, "Can't Read MON.TPD");
  EXPECT_EQ(templateBytes("TUE.TPD"), tue);

  // Removing spots alike.
  put("TUE.TPD", {{"S2", "spot"}});
  const QByteArray withSpot = templateBytes("TUE.TPD");
  platform::fs::injectCommitFault("C:\\ZDTEMPLT\\TUE.TPD", 61);
  removeSpots("TUE.TPD");
  EXPECT_EQ(lastBox().title, "Can't Write TUE.TPD");
  EXPECT_EQ(templateBytes("TUE.TPD"), withSpot);
}

TEST_F(SatToolsTest, RemoveSpotsKeepsEverythingButIdsBeginningWithS) {
  struct Case {
    const char* what;
    QByteArray before;
    QByteArray after;
  };
  const Case cases[] = {
      {"a spot first", "\"S1\",\"Sale\"\r\n\"07:30 PM\",\"****LOCAL BREAK***\"\r\n\"s12\",\"x\"\r\n\"M1\",\"Song\"\r\n" + kEnd,
       "\"07:30 PM\",\"****LOCAL BREAK***\"\r\n\"M1\",\"Song\"\r\n" + kEnd},
      {"no spots: the same content", "\"L1\",\"J\"\n\">TIME<\",\"\"\n\"\",\"\"\n\">M1\",\"mark\"\n\"\",\"\"\n",
       "\"L1\",\"J\"\r\n\">TIME<\",\"\"\r\n\"\",\"\"\r\n\">M1\",\"mark\"\r\n" + kEnd},
      {"only spots", "\"S1\",\"a\"\r\n\"S2\",\"b\"\r\n" + kEnd, kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    testsupport::writeHostFile("C:\\ZDTEMPLT\\WED.TPD", c.before);
    removeSpots("WED.TPD");
    EXPECT_EQ(templateBytes("WED.TPD"), c.after);
    ASSERT_EQ(boxes().transcript().size(), 2u);
    EXPECT_EQ(boxes().transcript()[0].title, "Remove Spots from WED.TPD?");
    EXPECT_EQ(boxes().transcript()[0].text, "If You Continue, All Spots will be removed from WED.TPD");
    EXPECT_EQ(lastBox().title, "Done Removing Spots from WED.TPD");
    EXPECT_EQ(lastBox().text, "All Spots Have Been Removed");
    EXPECT_EQ(rm().Label2.Caption(), "Filename = (Empty)");
    EXPECT_EQ(rm().Text1.Text(), RemoveSatSpot::readyText());
  }
  // Done again without a file clicked acts on nothing.
  event([this] { rm().Command1_Click(); });
  EXPECT_EQ(boxes().transcript().size(), 2u);
  // Cancel hides; each activation resets the window.
  click(rm().File1, "WED.TPD");
  event([this] { rm().Command2.click(); });
  EXPECT_TRUE(rm().isLoaded());
  event([this] { rm().show(); });
  EXPECT_EQ(rm().Label2.Caption(), "Filename = (Empty)");
  EXPECT_FALSE(rm().Command1.Enabled());
}

}  // namespace
}  // namespace templatestest
