// Loading a template into the editor, and adding entries from the lists and the manual box.
#include "EditorFixture.h"
#include "platform/fs/Fs.h"

namespace templatestest {
namespace {

using records::TemplateRecord;

class LoadTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    smallCatalogue();
    mode(records::PickTemplateMode);
  }
};

TEST_F(LoadTest, EveryKindOfEntryLoadsAsItsLine) {
  music("m12", "Lower Case", "Still Found", "59.9");
  templateFile("SHOW.TPP", {{"M1", "stale text"},
                            {"m12", ""},
                            {">PAUSE<", ""},
                            {">TIME<", ""},
                            {"10:30 AM", "****LOCAL BREAK***"},
                            {"X99", "kind C"},
                            {"", ""},
                            {"S1", ""},
                            {"LL1", ""}});
  open();
  auto& e = ed();
  EXPECT_EQ(e.Label2.Caption(), "Template in Use: SHOW.TPP");
  EXPECT_EQ(e.Label2.FontSize(), 12);
  EXPECT_EQ(entries(), (QStringList{
                           "0001  M1       Miles Davis          So What              545.0  ",
                           "0002  m12      Lower Case           Still Found          59.9   ",
                           "0003  >PAUSE<",
                           "0004  >TIME<",
                           "0005  10:30 AM                      ****LOCAL BREAK***",
                           "0006  X99                                                       ",
                           "0007",
                           "0008  S1       Acme Hardware        Spring Sale          30.0   ",
                           "0009  LL1      Legal ID             K                    8.5    ",
                       }));
  EXPECT_EQ(e.m.EntryCount, 9);
  EXPECT_EQ(e.Text1.Text(), "Total Time: 643.4 sec. (10.7 min.)");
  EXPECT_EQ(e.Text2.Text(), "Adding your selection...");
  EXPECT_EQ(e.Text3.Text(), "2 Spot Files Present / 3 Music Files Present / 2 Liner Files Present...");
  EXPECT_EQ(e.List3.ListCount(), 2);
  // Saved back, every record keeps its id and its text column.
  EXPECT_EQ(e.m.templateRecords(), (QList<TemplateRecord>{{"M1", "So What"},
                                                          {"m12", "Still Found"},
                                                          {">PAUSE<", ""},
                                                          {">TIME<", ""},
                                                          {"10:30 AM", "****LOCAL BREAK***"},
                                                          {"X99", ""},
                                                          {"", ""},
                                                          {"S1", "Spring Sale"},
                                                          {"LL1", "K"}}));

  // A repaint, the list buttons and a new activation load nothing more.
  event([&] { e.Command11_Click(); });
  event([&] { e.Command12_Click(); });
  e.Refresh();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(e.m.EntryCount, 9);
  EXPECT_EQ(e.List2.ListCount(), 9);
}

TEST_F(LoadTest, MissingRecordsAndUnsafeIdsShowTheMissingBox) {
  templateFile("GONE.TPP", {{"M1234", ""}, {"L\\..\\..\\", ""}, {"S2", ""}});
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);
  open();
  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title, "M1234.DAT is Missing");
  EXPECT_EQ(t[0].text, "A file contained in this template may have been deleted.\nPlease review the template to make "
                       "sure all entries are still\nvalid.  [Look in list for Entries containing 'EMPTY!']");
  EXPECT_EQ(t[0].style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_EQ(t[1].title, "L\\..\\..\\.DAT is Missing");
  EXPECT_EQ(entries()[0], "0001  M1234    EMPTY!               EMPTY!                      ");
  EXPECT_EQ(ed().m.EntryCount, 3);
  EXPECT_EQ(ed().Text1.Text(), "Total Time: 60.0 sec. (1 min.)");
}

TEST_F(LoadTest, DamagedAndMissingTemplates) {
  // An empty file: the corruption box, then an empty list.
  platform::fs::writeAtomic("C:\\ZDTEMPLT\\EMPTY.TPP", {});
  records::writePikName("EMPTY.TPP");
  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_EQ(lastBox().title, "Possible Data Corruption");
  EXPECT_EQ(lastBox().text, "This template may contain data abnormalities.  Loading will\ncontinue, but please note "
                            "that you may have difficulty using\nit later.  Make sure there are no empty events in "
                            "EMPTY.TPP");
  EXPECT_EQ(ed().List2.ListCount(), 0);
  EXPECT_EQ(ed().List3.ListCount(), 2);
  event([this] { ed().Command9_Click(); });

  // A record cut short keeps the records before it.
  platform::fs::writeAtomic("C:\\ZDTEMPLT\\CUT.TPP", "\"S1\",\"\"\r\n\"S2\"\r\n");
  records::writePikName("CUT.TPP");
  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_EQ(entries().size(), 1);
  event([this] { ed().Command9_Click(); });

  // A new name: OK opens an empty editor on it.
  records::writePikName("NEW.TPP");
  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_EQ(lastBox().title, "File Not Found");
  EXPECT_EQ(lastBox().text, "The template you specified NEW.TPP does not currently exist.\nIf you choose 'OK', a new "
                            "file with this name will be created.");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbExclamation);
  EXPECT_TRUE(ed().isVisible());
  EXPECT_EQ(ed().Label2.Caption(), "Template in Use: NEW.TPP");
  EXPECT_EQ(ed().m.TemplateLoaded, 1);
  EXPECT_EQ(ed().List3.ListCount(), 2);
  event([this] { ed().Command9_Click(); });

  // Cancel hides the editor; the next showing sets it up afresh.
  boxes().expectMsgBox(platform::vbCancel);
  open();
  EXPECT_TRUE(ed().isLoaded());
  EXPECT_FALSE(ed().isVisible());
  EXPECT_EQ(ed().m.TemplateLoaded, 0);
  EXPECT_EQ(ed().m.SetUpDone, 0);
  event([this] { ed().Command9_Click(); });

  // No PIKNAME.DTA: the box names no template, not the one opened before.
  platform::fs::Kill(paths::PikNameDta());
  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_EQ(lastBox().text, "The template you specified  does not currently exist.\nIf you choose 'OK', a new file "
                            "with this name will be created.");
  EXPECT_EQ(ed().m.TemplateFileName, "");
}

TEST_F(LoadTest, AnyOtherErrorOffersToGoOnOrAbort) {
  templateFile("LOCKED.TPP", {{"S1", ""}});
  platform::fs::injectFault("C:\\ZDTEMPLT\\LOCKED.TPP", 70);
  boxes().expectMsgBox(platform::vbCancel);
  open();
  EXPECT_EQ(lastBox().title, "Error: 70");
  EXPECT_EQ(lastBox().text, "Click 'OK' to try to continue, or cancel to abort");
  EXPECT_FALSE(ed().isLoaded());
  EXPECT_EQ(ed().m.SetUpDone + ed().m.TemplateLoaded, 0);

  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_TRUE(ed().isVisible());
  EXPECT_EQ(ed().Label2.Caption(), "Template in Use: LOCKED.TPP");
  EXPECT_EQ(ed().List2.ListCount(), 0);
}

TEST_F(EditorTest, PlayingModesNeverReadTheTemplateName) {
  smallCatalogue();
  platform::fs::injectFault(paths::PikNameDta(), 70);  // a read would show a box
  for (int m : {records::ImmediateMode, records::OnAirAssistMode}) {
    mode(m);
    open();
    EXPECT_EQ(ed().List2.ListCount(), 0);
    EXPECT_EQ(ed().m.TemplateLoaded, 0);
    event([this] { ed().Command9_Click(); });
  }
}

TEST_F(EditorTest, AFullFileLoadsItsFirst1999Entries) {
  smallCatalogue();
  mode(records::RotationFileMode);
  QList<TemplateRecord> many;
  for (int i = 0; i < 2100; ++i) many.append(TemplateRecord{i % 2 ? "S1" : ">TIME<", ""});
  templateFile(paths::RotatWinName(), many);
  open();
  EXPECT_EQ(ed().m.EntryCount, 1999);
  EXPECT_EQ(ed().List2.List(1998).left(4), "1999");
}

// ---------------------------------------------------------------------------------------

class AddTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    smallCatalogue();
    mode(records::ImmediateMode);
    open();
  }
};

TEST_F(AddTest, EachListAddsItsItemWithTheTotal) {
  auto& e = ed();
  event([&] { e.Command11_Click(); });
  pick(e.List1, "M2");
  EXPECT_EQ(entries(), QStringList{"0001  M2       Nina Simone          Feeling Good         175.5  "});
  EXPECT_EQ(e.Text3.Text(), "Total Entries = 1");
  EXPECT_EQ(e.Text2.Text(), "Your selection has been added...");
  EXPECT_EQ(e.Text1.Text(), "Total Time: 175.5 sec. (2.92 min.)");
  EXPECT_EQ(e.m.UnsavedChanges, 1);

  event([&] { e.Command10_Click(); });
  pick(e.List3, "S2");
  event([&] { e.Command12_Click(); });
  // Enter in a list is its double-click.
  e.List4.setListIndex(1);
  int k = 13;
  event([&] { e.List4.onKeyPress(k); });
  EXPECT_EQ(k, 0);
  EXPECT_EQ(entries().mid(1), (QStringList{"0002  S2       Bay Bakery           Fresh Bread          60.0   ",
                                           "0003  LL1      Legal ID             K                    8.5    "}));
  EXPECT_EQ(e.Text1.Text(), "Total Time: 244.0 sec. (4.06 min.)");
  EXPECT_EQ(e.m.EntryCount, 3);
}

TEST_F(AddTest, NothingSelectedOnlyTellsTheOperator) {
  auto& e = ed();
  int k = 13;
  event([&] { e.List3.onKeyPress(k); });
  EXPECT_EQ(e.Text3.Text(), "You Pressed <Enter> to Add an Entry, but Haven't Selected an Entry Yet !");
  EXPECT_EQ(e.m.EntryCount, 0);
  EXPECT_EQ(e.m.UnsavedChanges, 1);
}

TEST_F(AddTest, ManualIdsAddTheRecordsOwnIdOrNothing) {
  auto& e = ed();
  music("m12", "Lower Case", "Still Found", "59.9");
  platform::fs::writeAtomic("C:\\ZDDATA\\S9.DAT", "\"30.0\"\r\n\"S9\"\r\n");  // two fields only
  event([&] { e.Command6_Click(); });
  EXPECT_TRUE(e.Text8.Visible());
  EXPECT_EQ(e.Text8.MaxLength(), 6);
  e.m.UnsavedChanges = 0;

  typeManual("M12");
  EXPECT_EQ(entries(), QStringList{"0001  m12      Lower Case           Still Found          59.9   "});
  EXPECT_EQ(e.Text8.Text(), "");  // emptied for the next id
  EXPECT_EQ(e.m.UnsavedChanges, 1);

  for (const char* bad : {"M404", "M\\..\\X", "M*", "X1", ">PAUSE"}) {
    SCOPED_TRACE(bad);
    typeManual(bad);
    EXPECT_EQ(e.Text8.Text(), "");
    EXPECT_EQ(e.m.EntryCount, 1);
  }

  boxes().expectMsgBox(platform::vbOK);
  typeManual("S9");
  EXPECT_EQ(lastBox().title, "Unexpected Error 62");
  EXPECT_EQ(lastBox().text, "The above error was encountered. \nClick OK to attempt to resume.");
  EXPECT_EQ(e.Text8.Text(), "S9");
  EXPECT_EQ(e.m.EntryCount, 1);
}

TEST_F(AddTest, TheEditorHolds1999Entries) {
  auto& e = ed();
  for (int i = 0; i < 1997; ++i) e.m.append(templates::entryLine("S1", "", "", "1.0"));
  pick(e.List3, "S1");
  EXPECT_EQ(e.m.EntryCount, 1998);
  pick(e.List3, "S2");  // 1999: no box
  EXPECT_EQ(e.m.EntryCount, 1999);
  EXPECT_TRUE(boxes().transcript().empty());
  const double total = e.m.TotalSeconds;

  boxes().expectMsgBox(platform::vbOK);
  pick(e.List3, "S1");
  EXPECT_EQ(lastBox().title, "Maximum Entries Reached");
  EXPECT_EQ(lastBox().text, "The system is configured to accept 1999 maximum entries");
  EXPECT_EQ(e.m.EntryCount, 1999);
  EXPECT_EQ(e.m.EntryTable[1998].left(2), "S2");  // entry 1999 stays
  EXPECT_EQ(e.m.TotalSeconds, total);
  boxes().expectMsgBox(platform::vbOK);
  event([&] { e.Command6_Click(); });
  typeManual("M1");
  EXPECT_EQ(e.m.EntryCount, 1999);
  EXPECT_EQ(e.Text8.Text(), "M1");
}

TEST_F(AddTest, AnOpenPositionIsFilledInPlace) {
  auto& e = ed();
  pick(e.List3, "S1");
  pick(e.List3, "S2");
  pick(e.List3, "S1");
  // Position 2 opened (the insert itself is the editing buttons' part).
  e.m.OpenSlotPending = e.m.OpenSlotPlaced = 1;
  e.m.OpenSlotPosition = 2;
  e.m.EntryTable.insert(1, e.m.EntryTable[1]);
  e.m.EntryCount = 4;
  e.List2.Clear();
  e.List2.AddItems({templates::positionLine(1, e.m.EntryTable[0]), "0002    >> O P E N <<",
                    templates::positionLine(3, e.m.EntryTable[2]), templates::positionLine(4, e.m.EntryTable[3])});
  pick(e.List3, "S2");
  EXPECT_EQ(entries()[1], "0002  S2       Bay Bakery           Fresh Bread          60.0   ");
  EXPECT_EQ(e.List2.ListCount(), 4);
  EXPECT_EQ(e.m.EntryCount, 4);
  EXPECT_EQ(e.Text2.Text(), "The >>OPEN<< at 2 has been filled...");
  EXPECT_EQ(e.m.OpenSlotPending + e.m.OpenSlotPlaced, 0);
  EXPECT_EQ(e.Text1.Text(), "Total Time: 180.0 sec. (3 min.)");
}

TEST_F(AddTest, ARowPast9999AddsItsOwnItem) {
  auto& e = ed();
  auto& m = e.m;
  m.MusicCount = 12345;
  m.MusicTable.resize(12346);
  for (int r = 1; r <= 12345; ++r) m.MusicTable[r] = {"", QString("M%1").arg(r), "C", "A", "T", "1.0", "", ""};
  m.MusicLines = templates::TemplateEditor::linesOf(m.MusicTable);
  e.List1.Clear();
  e.FillLists();
  event([&] { e.Command11_Click(); });
  pick(e.List1, "M12345");
  EXPECT_TRUE(entries().last().startsWith("0001  M12345 "));
}

}  // namespace
}  // namespace templatestest
