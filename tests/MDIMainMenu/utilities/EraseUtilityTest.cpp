// The erase window: its catalogue lists and their layouts, the erase list with its
// numbering, limit, cut and total, the typed ids, the erase run and leaving.
#include <QCoreApplication>

#include "MDIMainMenu/utilities/EraseUtility.h"
#include "UiTesting.h"
#include "WindowTestKit.h"
#include "platform/fs/Fs.h"

namespace {

using Kind = EraseUtility::Kind;
const QString kMissingAudioText =
    ".WAV or .MP3 File Doesn't Exist in Specified Directory \n"
    "Please Search For This File Using Windows(tm) Find and Delete Manually";

class EraseUtilityTest : public testsupport::WindowTest {
 protected:
  static EraseUtility& window() { return forms::get<EraseUtility>(); }
  static EraseUtility& open() {
    event([] {
      window().load();
      window().show();
    });
    QCoreApplication::sendPostedEvents();
    event([] { window().CatalogueLoad(); });  // the first activation (once per load)
    platform::ui::test::finishLoads();
    return window();
  }
  static QStringList items(ui::ListBox& l) {
    QStringList out;
    for (int i = 0; i < l.ListCount(); ++i) out << l.List(i);
    return out;
  }
  // Double-clicks the line of the list whose text starts with the id.
  static void add(Kind kind, const QString& id) {
    EraseUtility& w = window();
    ui::ListBox& l = kind == Kind::Music ? w.List1 : kind == Kind::Spot ? w.List3 : w.List4;
    int row = -1;
    for (int i = 0; i < l.ListCount(); ++i)
      if (l.List(i).startsWith(id.leftJustified(9))) row = i;
    ASSERT_GE(row, 0) << id.toStdString() << " is not listed";
    event([&] {
      l.setListIndex(row);
      w.CatalogueList_DblClick(kind);
    });
  }
  static void typeId(const QString& id) {
    EraseUtility& w = window();
    if (w.ManualMode == 0) event([&] { w.Command6.click(); });
    event([&] { w.Text8.setText(id); });
    testsupport::sendKey(w.Text8.widget(), Qt::Key_Return, Qt::NoModifier, "\r");
  }
  static void song(const QString& id, const QString& length = "30.0", const QString& drive = "C") {
    writeRecord(id, {length, id, drive, "Artist " + id, "Title " + id, "B", "06-15-01", "1999"});
  }
  static void spot(const QString& id, const QString& length = "30.0", const QString& drive = "C") {
    writeRecord(id, {length, id, drive, "Acme", "Sale " + id, "06-15-01", "07-01-01", "A", "J", "30"});
  }
  static void run(std::initializer_list<int> answers) {
    for (int a : answers) boxes().expectMsgBox(a);
    event([] { window().Command1.click(); });
    platform::ui::test::finishLoads();  // the lists load again after the run
  }
  static QStringList boxTitles() {
    QStringList t;
    for (const auto& b : boxes().transcript()) t << b.title;
    return t;
  }
};

}  // namespace

TEST_F(EraseUtilityTest, LinesHaveTheirColumns) {
  records::CatalogueRecord music{{"[New]", "M12", "D", "The Artist", "The Song", "B", "06-15-01", "1999"}};
  records::CatalogueRecord spot{{"30.0", "S7", "C", "Acme Motors", "Spring Sale", "06-15-01", "07-01-01", "A", "J"}};
  records::CatalogueRecord liner{{"5.5", "LL1", "C", "Station ID", "K", "2", "06-15-01", "12-31-09"}};
  struct Case {
    QString got, want;
  };
  const Case cases[] = {
      {EraseUtility::CatalogueLine(Kind::Music, music, 3),
       "M12      The Artist           The Song             [New]   1999    D          3"},
      {EraseUtility::CatalogueLine(Kind::Spot, spot, 12),
       "S7       Acme Motors     Spring Sale     30.0   06-15-01 07-01-01 A J C             12"},
      {EraseUtility::CatalogueLine(Kind::Liner, liner, 1),
       "LL1      Station ID          K       2       5.5    06-15-01 12-31-09 C               1"},
      {EraseUtility::EraseListLine(1, EraseUtility::EraseEntryText(music)),
       "0001  M12      The Artist           The Song             [New]     D"},
      {EraseUtility::EraseListLine(1999, EraseUtility::EraseEntryText(liner)),
       "1999  LL1      Station ID           K                    5.5       C"},
      {EraseUtility::totalText(245.5), "Total Time: 245.5 sec. (4.09 min.)"},
      {EraseUtility::totalText(30), "Total Time: 30.0 sec. (.5 min.)"},
      {EraseUtility::totalText(0), "Total Time: 0.0 sec. (0 min.)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(EraseUtilityTest, LoadCountsAndListsEachKindInIdOrder) {
  {
    EraseUtility& w = open();
    EXPECT_EQ(w.Text3.Text(), "0 Spot Files Present / 0 Music Files Present / 0 Liner Files Present...");
    EXPECT_EQ(w.List3.ListCount(), 0);
    event([] { window().unload(); });
  }
  // Many files: written plainly, without the durable rewrite's sync per file.
  auto quick = [](const QString& id, const QString& rest) {
    testsupport::writeHostFile("C:\\ZDDATA\\" + id + ".DAT", ("\"5.0\"\r\n\"" + id + "\"\r\n" + rest).toLatin1());
  };
  for (int i = 1; i <= 12; ++i) quick(QString("S%1").arg(i), "\"C\"\r\n\"Acme\"\r\n");
  for (int i = 1; i <= 340; ++i) quick(QString("M%1").arg(i), "\"C\"\r\n\"Artist\"\r\n");
  for (int i = 1; i <= 25; ++i) quick(QString("L%1").arg(i), "\"C\"\r\n\"T\"\r\n");
  // A file listed first that holds a later id: the lines follow the ids, and a line adds its own record.
  writeRecord("LA", {"9.0", "LZZ", "C", "Last"});
  writeRecord("LB", {"1.0", "LAA", "C", "First"});
  // A short file is listed with what it has; one that cannot be read or has no id is left out.
  writeRecord("S99", {"12.0", "S99"});
  writeRecord("S98", {"12.0", ""});
  writeRecord("M0", {"1.0", "M*"});
  testsupport::writeHostFile("C:\\ZDDATA\\S97.DAT", "\"1\"\r\n\"S97\"\r\n");
  platform::fs::injectFault("C:\\ZDDATA\\S97.DAT", 70);

  EraseUtility& w = open();
  EXPECT_EQ(w.Text3.Text(), "13 Spot Files Present / 340 Music Files Present / 27 Liner Files Present...");
  EXPECT_EQ(w.List1.ListCount(), 340);
  EXPECT_TRUE(w.List3.Visible());
  EXPECT_FALSE(w.List1.Visible());
  EXPECT_EQ(w.Text4.Text(), " I.D.     Account         Title            Len    Start    Kill   P A Dr");
  const QStringList liners = items(w.List4);
  EXPECT_TRUE(liners[25].startsWith("LAA      First")) << liners[25].toStdString();
  EXPECT_TRUE(liners.last().startsWith("LZZ      Last"));
  EXPECT_EQ(w.List3.List(w.List3.ListCount() - 1),
            QString("S99").leftJustified(41) + "12.0" + QString(3 + 9 + 9 + 2 + 2 + 13, ' ') + "13");
  add(Kind::Liner, "LAA");
  EXPECT_EQ(w.EraseEntries[0].id, "LAA");
  EXPECT_EQ(w.List2.List(0), "0001  LAA      First                                     1.0       C");

  event([&] { w.Command11.click(); });
  EXPECT_EQ(w.Label3.Caption(), "Existing Files:  [Music]");
  EXPECT_EQ(w.Text3.Text(), "340 Music Files Present");
  EXPECT_TRUE(w.List1.Visible());
  EXPECT_FALSE(w.Command11.Enabled());
  EXPECT_TRUE(w.Command10.Enabled());
  // Enter with no line selected adds nothing.
  testsupport::sendKey(w.List1.widget(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.Text3.Text(), "You Pressed <Enter> to Add an Entry, but Haven't Selected an Entry Yet !");
  EXPECT_EQ(w.EraseEntryCount, 1);
}

TEST_F(EraseUtilityTest, ASpotLineShowsItsAnnouncerCodeAndALinerDropsItsNinthField) {
  spot("S5");
  writeRecord("L5", {"5.5", "L5", "C", "Station ID", "K", "2", "06-15-01", "12-31-09", "ninth"});
  EraseUtility& w = open();
  EXPECT_EQ(w.List3.List(0), "S5       Acme            Sale S5         30.0   06-15-01 07-01-01 A J C             1");
  EXPECT_EQ(w.SpotRows[0].fields.size(), 9);
  EXPECT_EQ(w.List4.List(0), "L5       Station ID          K       2       5.5    06-15-01 12-31-09 C               1");
  EXPECT_EQ(w.LinerRows[0].fields.size(), 8);
}

TEST_F(EraseUtilityTest, TheListNumbersCutsAndTotalsItsEntries) {
  song("M1", "30.0");
  song("M2", "[New]");
  song("M3", "245.5");
  EraseUtility& w = open();
  boxes().expectMsgBox(platform::vbOK);
  event([&] { w.Command3.click(); });
  EXPECT_EQ(lastBox().title, "Too Few Entries");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbInformation);
  EXPECT_EQ(w.CutEntryMode, 0);

  add(Kind::Music, "M1");
  add(Kind::Music, "M2");
  add(Kind::Music, "M1");  // twice is allowed
  EXPECT_EQ(w.Text1.Text(), "Total Time: 60.0 sec. (1 min.)");
  EXPECT_EQ(w.Text3.Text(), "Total Entries = 3");
  EXPECT_EQ(w.Text2.Text(), "Your selection has been added...");

  // Cut 0001 of three: the others become 0001 and 0002 in their order.
  event([&] { w.Command3.click(); });
  EXPECT_EQ(w.Text3.BackColor(), QColor(255, 255, 0));
  EXPECT_FALSE(w.List1.Enabled());
  event([&] {
    w.List2.setListIndex(0);
    w.List2_DblClick();
  });
  EXPECT_EQ(items(w.List2), QStringList({"0001  M2       Artist M2            Title M2             [New]     C",
                                         "0002  M1       Artist M1            Title M1             30.0      C"}));
  EXPECT_EQ(w.Text1.Text(), "Total Time: 30.0 sec. (.5 min.)");
  EXPECT_EQ(w.Text2.Text(), "Item 1 was successfully removed...");
  EXPECT_EQ(w.CutEntryMode, 0);
  EXPECT_TRUE(w.List1.Enabled());
  // Outside cut mode a double click changes nothing; in it, the last entry goes alone.
  event([&] {
    w.List2.setListIndex(1);
    w.List2_DblClick();
  });
  EXPECT_EQ(w.List2.ListCount(), 2);
  event([&] { w.Command3.click(); });
  event([&] {
    w.List2.setListIndex(1);
    w.List2_DblClick();
  });
  EXPECT_EQ(items(w.List2), QStringList({"0001  M2       Artist M2            Title M2             [New]     C"}));
  EXPECT_EQ(w.Text1.Text(), "Total Time: 0.0 sec. (0 min.)");

  boxes().expectMsgBox(platform::vbOK);
  event([&] { w.Command2.click(); });
  EXPECT_EQ(lastBox().title, "Clear This File?");
  EXPECT_EQ(w.List2.ListCount(), 0);
  EXPECT_EQ(w.Text1.Text(), "");
  add(Kind::Music, "M3");
  EXPECT_TRUE(w.List2.List(0).startsWith("0001  M3"));
  EXPECT_EQ(w.Text1.Text(), "Total Time: 245.5 sec. (4.09 min.)");
}

TEST_F(EraseUtilityTest, TheTwoThousandthAddReplacesTheLastEntryAndItsLength) {
  song("M1", "10.0");
  song("M2", "2.5");
  EraseUtility& w = open();
  for (int i = 0; i < 1999; ++i) add(Kind::Music, "M1");
  EXPECT_EQ(w.List2.ListCount(), 1999);
  boxes().expectMsgBox(platform::vbOK);
  add(Kind::Music, "M2");
  EXPECT_EQ(lastBox().title, "Maximum Entries Reached");
  EXPECT_EQ(lastBox().text, "The system is configured to accept 1999 maximum entries");
  EXPECT_EQ(w.EraseEntryCount, 1999);
  EXPECT_EQ(w.List2.ListCount(), 1999);
  EXPECT_TRUE(w.List2.List(1998).startsWith("1999  M2 "));
  EXPECT_EQ(w.EraseEntries[1998].id, "M2");
  EXPECT_DOUBLE_EQ(w.EraseTotalSeconds, 1998 * 10.0 + 2.5);
}

TEST_F(EraseUtilityTest, TypedIdsAddTheirOwnRecordOrNothing) {
  writeRecord("LL1", {"5.0", "LL1", "C", "Legal", "K"});
  EraseUtility& w = open();
  typeId("LL1");
  EXPECT_EQ(w.EraseEntryCount, 1);
  EXPECT_EQ(w.List2.List(0), "0001  LL1      Legal                K                    5.0       C");
  EXPECT_EQ(w.Text8.Text(), "") << "emptied for the next id";
  for (const char* bad : {"LL9", "..\\X", "M*"}) {
    SCOPED_TRACE(bad);
    typeId(bad);
    EXPECT_EQ(w.Text8.Text(), "");
    EXPECT_EQ(w.EraseEntryCount, 1);
  }
  // Another fault is named and the id stays.
  platform::fs::injectFault("C:\\ZDDATA\\LL1.DAT", 70);
  boxes().expectMsgBox(platform::vbOK);
  typeId("LL1");
  EXPECT_EQ(lastBox().title, "Unexpected Error 70");
  EXPECT_EQ(lastBox().text, "The above error was encountered. \nClick OK to attempt to resume.");
  EXPECT_EQ(w.Text8.Text(), "LL1");
}

TEST_F(EraseUtilityTest, TheRunDeletesEachListedRecordWithItsAudio) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  song("M1", "1.0", "D");
  writeWav("D:\\ZDWAVE\\M1.WAV", 10);
  writeMp3("D:\\ZDWAVE\\m1.mp3", 2);
  song("M2");
  writeMp3("C:\\ZDWAVE\\M2.MP3", 2);
  song("M3");  // no audio
  song("M4");
  writeWav("C:\\ZDWAVE\\M4.WAV", 10);
  writeWav("C:\\ZDWAVE\\M44.WAV", 10);  // not listed: stays
  spot("S1");
  EraseUtility& w = open();
  for (const char* id : {"M1", "M2", "M3", "M1"}) add(Kind::Music, id);
  add(Kind::Spot, "S1");

  run({platform::vbOK, platform::vbOK, platform::vbOK, platform::vbOK, platform::vbOK});
  EXPECT_EQ(boxTitles(), QStringList({"Erase RECORDINGS ", "No Audio File Not Found in C:\\ZDWAVE",
                                      "No Audio File Not Found in C:\\ZDDATA", "No Audio File Not Found in D:\\ZDWAVE",
                                      "No Audio File Not Found in C:\\ZDWAVE"}));
  EXPECT_EQ(boxes().transcript()[4].text, "Couldn't Delete S1" + kMissingAudioText);
  EXPECT_EQ(boxes().transcript()[1].text, "Couldn't Delete M3" + kMissingAudioText);
  EXPECT_EQ(boxes().transcript()[2].text,
            "Couldn't Delete M1.DAT. File Doesn't Exist in the Specified Directory \n"
            "Please Search For This File Using Windows(tm) Find and Delete Manually");
  for (const char* gone : {"C:\\ZDDATA\\M1.DAT", "D:\\ZDWAVE\\M1.WAV", "D:\\ZDWAVE\\m1.mp3", "C:\\ZDDATA\\M2.DAT",
                           "C:\\ZDWAVE\\M2.MP3", "C:\\ZDDATA\\M3.DAT", "C:\\ZDDATA\\S1.DAT"})
    EXPECT_FALSE(exists(gone)) << gone;
  for (const char* kept : {"C:\\ZDDATA\\M4.DAT", "C:\\ZDWAVE\\M4.WAV", "C:\\ZDWAVE\\M44.WAV"})
    EXPECT_TRUE(exists(kept)) << kept;
  EXPECT_EQ(w.Text2.Text(), "Done..");

  // The window as freshly loaded, with the catalogue as it is now.
  EXPECT_EQ(w.Text3.Text(), "0 Spot Files Present / 1 Music Files Present / 0 Liner Files Present...");
  EXPECT_EQ(w.List1.ListCount(), 1);
  EXPECT_EQ(w.List2.ListCount(), 0);
  EXPECT_EQ(w.Text1.Text(), "");
  EXPECT_TRUE(w.List3.Visible());
  EXPECT_EQ(w.Label3.Caption(), "Existing Files:  [Spots]");
  EXPECT_FALSE(w.Command10.Enabled());
}

TEST_F(EraseUtilityTest, AskEachSkipsAnEntryAnsweredNoAndABadDriveDeletesNothingElse) {
  for (const char* id : {"M1", "M2", "M3"}) {
    song(id);
    writeWav(QString("C:\\ZDWAVE\\%1.WAV").arg(id), 10);
  }
  song("M9", "1.0", "?");
  writeWav("C:\\ZDWAVE\\M9.WAV", 10);
  EraseUtility& w = open();
  event([&] { w.Check1.setValue(1); });
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\DELASK.DTA"), "1\r\n");
  for (const char* id : {"M1", "M2", "M3"}) add(Kind::Music, id);
  // Cut mode and the manual box are ended by the run.
  event([&] { w.Command6.click(); });
  event([&] { w.Command3.click(); });
  run({platform::vbOK, platform::vbYes, platform::vbNo, platform::vbYes});
  EXPECT_EQ(boxes().transcript()[2].text, "Erase M2 ?");
  EXPECT_EQ(boxes().transcript()[2].style, platform::vbYesNo + platform::vbCritical);
  EXPECT_FALSE(exists("C:\\ZDWAVE\\M1.WAV"));
  EXPECT_TRUE(exists("C:\\ZDDATA\\M2.DAT"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M2.WAV"));
  EXPECT_FALSE(exists("C:\\ZDDATA\\M3.DAT"));
  EXPECT_EQ(w.ManualMode, 0);
  EXPECT_FALSE(w.Text8.Visible());
  EXPECT_TRUE(w.Command6.Visible());
  EXPECT_EQ(w.CutEntryMode, 0);
  EXPECT_TRUE(w.List1.Enabled());

  // The drive "?" cannot name an audio folder: the record goes, no audio file anywhere.
  event([&] { w.Check1.setValue(0); });
  boxes().clear();
  add(Kind::Music, "M9");
  run({platform::vbOK, platform::vbOK, platform::vbOK, platform::vbOK});
  EXPECT_EQ(boxTitles(), QStringList({"Erase RECORDINGS ", "Unexpected Error: 52", "Unexpected Error: 52",
                                      "No Audio File Not Found in ?:\\ZDWAVE"}));
  EXPECT_FALSE(exists("C:\\ZDDATA\\M9.DAT"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M9.WAV"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M2.WAV"));

  // An entry whose id is no file name deletes nothing at all.
  boxes().clear();
  w.EraseEntries = {{"M*", "M*", "C", 0}};
  w.EraseEntryCount = 1;
  run({platform::vbOK, platform::vbOK, platform::vbOK, platform::vbOK, platform::vbOK});
  EXPECT_EQ(boxTitles(), QStringList({"Erase RECORDINGS ", "Unexpected Error: 52", "Unexpected Error: 52",
                                      "Unexpected Error: 52", "No Audio File Not Found in C:\\ZDWAVE"}));
  EXPECT_TRUE(exists("C:\\ZDDATA\\M2.DAT"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M2.WAV"));

  // Cancel at the question deletes nothing.
  add(Kind::Music, "M2");
  run({platform::vbCancel});
  EXPECT_TRUE(exists("C:\\ZDDATA\\M2.DAT"));
  EXPECT_EQ(w.EraseEntryCount, 1);
}

TEST_F(EraseUtilityTest, TheOptionOutlivesTheWindowAndQuitAsksAboutAnUnerasedList) {
  song("M1");
  song("M2");
  EraseUtility& w = open();
  EXPECT_EQ(w.Check1.Value(), 0);
  event([&] { w.Check1.setValue(1); });
  event([&] { w.Command9.click(); });  // an empty list closes at once
  EXPECT_FALSE(w.isLoaded());
  open();
  EXPECT_EQ(w.Check1.Value(), 1);
  event([&] { w.Check1.setValue(0); });
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\DELASK.DTA"), "0\r\n");

  // Yes: closes without erasing.
  add(Kind::Music, "M1");
  boxes().expectMsgBox(platform::vbYes);
  event([&] { w.Command9.click(); });
  EXPECT_EQ(lastBox().title, "List Not Erased");
  EXPECT_EQ(lastBox().text, "Do you want to Quit Without Erasing?\nChoose YES to Quit Now.");
  EXPECT_EQ(lastBox().style, platform::vbYesNoCancel + platform::vbExclamation);
  EXPECT_FALSE(w.isLoaded());
  EXPECT_TRUE(exists("C:\\ZDDATA\\M1.DAT"));

  // Cancel keeps the window; No, then Cancel at the erase question, closes it all the same.
  open();
  EXPECT_EQ(w.List2.ListCount(), 0) << "a fresh list";
  add(Kind::Music, "M1");
  boxes().expectMsgBox(platform::vbCancel);
  event([&] { w.Command9.click(); });
  EXPECT_TRUE(w.isLoaded());
  boxes().expectMsgBox(platform::vbNo);
  boxes().expectMsgBox(platform::vbCancel);
  event([&] { w.Command9.click(); });
  EXPECT_FALSE(w.isLoaded());
  EXPECT_TRUE(exists("C:\\ZDDATA\\M1.DAT"));

  // The close box: Cancel does not keep the window.
  open();
  add(Kind::Music, "M2");
  boxes().expectMsgBox(platform::vbCancel);
  event([&] { w.unload(platform::ui::vbFormControlMenu); });
  EXPECT_FALSE(w.isLoaded());
  EXPECT_TRUE(exists("C:\\ZDDATA\\M2.DAT"));
}

namespace {

// The catalogue loads beside the window thread: what the window does in the middle of a load.
TEST_F(EraseUtilityTest, WhileTheCatalogueLoadsTheViewButtonsWaitAndTypedIdsStillAdd) {
  song("M1");
  song("M2");
  spot("S1");
  EraseUtility& w = window();
  event([] {
    window().load();
    window().show();
  });
  event([] { window().CatalogueLoad(); });
  platform::ui::test::takeLoadRows(1);  // the music only
  EXPECT_TRUE(w.loading());
  EXPECT_EQ(w.Text3.Text(), "Loading 3 of 3 ...");
  EXPECT_EQ(w.List1.ListCount(), 2);
  EXPECT_EQ(w.List3.ListCount(), 0);
  EXPECT_FALSE(w.Command10.Enabled() || w.Command11.Enabled() || w.Command12.Enabled());
  typeId("S1");  // needs no list
  EXPECT_EQ(w.EraseEntryCount, 1);
  platform::ui::test::finishLoads();
  EXPECT_EQ(w.Text3.Text(), "1 Spot Files Present / 2 Music Files Present / 0 Liner Files Present...");
  EXPECT_EQ(items(w.List3).size(), 1);
  EXPECT_FALSE(w.Command10.Enabled());
  EXPECT_TRUE(w.Command11.Enabled() && w.Command12.Enabled());
}

TEST_F(EraseUtilityTest, AnEraseRunOrAReopeningMidLoadListsOnlyWhatTheNewLoadRead) {
  song("M1");
  song("M2");
  spot("S1");
  writeWav("C:\\ZDWAVE\\M1.WAV", 10);
  EraseUtility& w = open();
  add(Kind::Music, "M1");
  // The run's own load starts; a second run comes before it has ended.
  run({platform::vbOK});
  EXPECT_FALSE(exists("C:\\ZDDATA\\M1.DAT"));
  event([] { window().ListsLoaded = 0; });
  event([] { window().CatalogueLoad(); });
  platform::ui::test::takeLoadRows(1);
  typeId("M2");
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);  // M2 has no audio
  event([] { window().Command1.click(); });
  platform::ui::test::finishLoads();
  EXPECT_FALSE(exists("C:\\ZDDATA\\M2.DAT"));
  EXPECT_EQ(w.List1.ListCount(), 0) << "no line of a load that began before the erase";
  EXPECT_TRUE(w.MusicRows.isEmpty());
  EXPECT_EQ(w.Text3.Text(), "1 Spot Files Present / 0 Music Files Present / 0 Liner Files Present...");

  // Closed mid-load and opened again: one load, its own lines once.
  event([] { window().ListsLoaded = 0; });
  event([] { window().CatalogueLoad(); });
  event([] { window().Command9.click(); });
  EXPECT_FALSE(w.isLoaded());
  open();
  EXPECT_EQ(items(w.List3).size(), 1);
  EXPECT_EQ(w.SpotCount, 1);
}

}  // namespace
