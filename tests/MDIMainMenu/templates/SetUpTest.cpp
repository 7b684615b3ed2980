// Set-up of the template editor: refusals, modes, catalogue lists, list buttons.
#include "EditorFixture.h"
#include "platform/ui/Colors.h"
#include "records/Numbers.h"

namespace templatestest {
namespace {

TEST(EditorTexts, LinesAndTotals) {
  using namespace templates;
  EXPECT_EQ(entryLine("M123", "WXYZ", "ABC", "200.5"),
            "M123     WXYZ                 ABC                  200.5  ");
  EXPECT_EQ(entryLine("M123", "WXYZ", "ABC", "200.5").size(), 58);
  // Too long for their columns: cut, and a long length shown as its "0.0" value.
  const QString longOne = entryLine("M1", QString(25, 'a'), QString(25, 'b'), " 185.123");
  EXPECT_EQ(longOne.size(), 58);
  EXPECT_EQ(longOne.mid(9, 21), QString(21, 'a'));
  EXPECT_EQ(longOne.mid(51), "185.1  ");
  EXPECT_DOUBLE_EQ(entrySeconds(longOne), 185.1);
  EXPECT_DOUBLE_EQ(entrySeconds(">PAUSE<"), 0);
  EXPECT_DOUBLE_EQ(entrySeconds(entryLine("M1", "", "", "[New]")), 0);
  EXPECT_EQ(positionLine(1, "M1"), "0001  M1");
  EXPECT_EQ(positionLine(1999, ""), "1999");
  EXPECT_EQ(totalLine(200.5), "Total Time: 200.5 sec. (3.34 min.)");
  EXPECT_EQ(totalLine(7407), "Total Time: 7407.0 sec. (123. min.)");
  EXPECT_EQ(localBreakLine("10:30 AM").mid(30), "****LOCAL BREAK***");
}

TEST_F(EditorTest, TooSmallCatalogueIsRefusedAndTheWindowCloses) {
  const struct {
    const char* missing;  // a record removed from the small catalogue
    const char* title;
    const char* text;
  } cases[] = {{"M2", "Not Enough Music!",
                "You must record at least two song files before\nusing this module. Please make at least two\n"
                "music recordings and then try again..."},
               {"S2", "Not Enough Spots!",
                "You must record at least two spot files before\nusing this module. Please make at least two\n"
                "spot recordings and then try again..."},
               {"LL1", "Not Enough Liners!",
                "You must record at least two liner files before\nusing this module. Please make at least two\n"
                "liner recordings and then try again..."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testsupport::runResetHooks();
    smallCatalogue();
    platform::fs::Kill(QString("C:\\ZDDATA\\") + c.missing + ".DAT");
    mode(records::ImmediateMode);
    ed().m.TemplateLoaded = 1;
    ed().m.EditorMode = 1;
    boxes().expectMsgBox(platform::vbOK);
    open();
    EXPECT_EQ(lastBox().title, c.title);
    EXPECT_EQ(lastBox().text, c.text);
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
    EXPECT_FALSE(ed().isLoaded());
    EXPECT_EQ(ed().m.SetUpDone, 0);
    EXPECT_EQ(ed().m.TemplateLoaded, 0);
    EXPECT_EQ(ed().m.EditorMode, 0);
  }
  // No catalogue folder at all counts none.
  testsupport::runResetHooks();
  platform::fs::Kill("C:\\ZDDATA\\*.*");
  platform::fs::RmDir(paths::DataDir());
  boxes().expectMsgBox(platform::vbOK);
  open();
  EXPECT_EQ(lastBox().title, "Not Enough Music!");
}

TEST_F(EditorTest, EachModeDressesTheWindow) {
  const struct {
    int mode;
    const char* caption;
    const char* label2;
    const char* label3;
    const char* command1;
    bool localBreak, pause, manualOpen;
    int editorMode;
    int listed;  // spot lines at set-up (the filler runs in the playing modes)
  } cases[] = {
      {0, "Pick-List Playback Select", "Template in Use: A.TPP", "Existing Files:  [Spots]", "&Save", false, true, false, 0, 2},
      {1, "Playback Select", "IMMEDIATE Playback", "Existing Files:", "&Play", false, true, false, 1, 2},
      {2, "Simple-Sat Playback Select", "Template in Use: A.TPP", "Existing Files:  [Spots]", "&Save", true, false, false, 0, 2},
      {3, "Random Spot/PSA Rotation File", "Template in Use: A.TPP", "Existing Files:  [Spots]", "&Save", false, false, false, 0, 2},
      {4, "On-Air Assist", "ON-AIR ASSIST", "Existing Files:  [Spots]", "&Play", false, true, true, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testsupport::runResetHooks();
    smallCatalogue();
    templateFile("A.TPP", {});
    mode(c.mode);
    open();
    EXPECT_EQ(ed().Caption(), c.caption);
    EXPECT_EQ(ed().Label2.Caption(), c.label2);
    EXPECT_EQ(ed().Label3.Caption(), c.label3);
    EXPECT_EQ(ed().Command1.Caption(), c.command1);
    EXPECT_EQ(ed().localbreak.Enabled(), c.localBreak);
    EXPECT_EQ(ed().Command4.Enabled(), c.pause);
    EXPECT_TRUE(ed().Command5.Enabled());
    EXPECT_EQ(ed().Text8.Visible(), c.manualOpen);
    EXPECT_EQ(ed().m.ManualBoxOpen, c.manualOpen ? 1 : 0);
    EXPECT_EQ(ed().m.EditorMode, c.editorMode);
    EXPECT_TRUE(ed().List3.Visible());
    EXPECT_FALSE(ed().List1.Visible());
    EXPECT_EQ(ed().Text4.Text(), templates::spotHeader());
    EXPECT_EQ(ed().List3.ListCount(), c.listed);
    EXPECT_EQ(ed().Text3.Text(), "2 Spot Files Present / 2 Music Files Present / 2 Liner Files Present...");
    EXPECT_EQ(ed().List2.ListCount(), 0);
    EXPECT_FALSE(ed().Frame1.Visible());
    EXPECT_FALSE(ed().Frame2.Visible());
    event([this] { ed().unload(); });
  }
}

TEST_F(EditorTest, AnEditorHiddenAfterFileNotFoundIsDressedAnewForTheNextMode) {
  // Each mode that may leave the window hidden, then each mode that opens after it: the
  // second set-up shows exactly what a fresh window of its mode shows.
  smallCatalogue();
  struct Dress {
    QString caption, label2, label3, command1;
    bool localBreak, pause, time, range, manual, music;
    QString rangeText;
  };
  auto dress = [this] {
    auto& e = ed();
    return Dress{e.Caption(), e.Label2.Caption(), e.Label3.Caption(), e.Command1.Caption(), e.localbreak.Enabled(),
                 e.Command4.Enabled(), e.Command5.Enabled(), e.Command13.Enabled(), e.Text8.Visible(),
                 e.Command11.Enabled(), e.Text5.Text()};
  };
  auto same = [](const Dress& a, const Dress& b) {
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.label2, b.label2);
    EXPECT_EQ(a.label3, b.label3);
    EXPECT_EQ(a.command1, b.command1);
    EXPECT_EQ(a.localBreak, b.localBreak);
    EXPECT_EQ(a.pause, b.pause);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.range, b.range);
    EXPECT_EQ(a.manual, b.manual);
    EXPECT_EQ(a.music, b.music);
    EXPECT_EQ(a.rangeText, b.rangeText);
  };
  const int editing[] = {records::PickTemplateMode, records::SatTemplateMode, records::RotationFileMode};
  const int all[] = {records::PickTemplateMode, records::ImmediateMode, records::SatTemplateMode,
                     records::RotationFileMode, records::OnAirAssistMode};
  for (int next : all) {
    // The fresh window of the next mode.
    testsupport::runResetHooks();
    smallCatalogue();
    templateFile("A.TPP", {});
    mode(next);
    open();
    const Dress fresh = dress();
    event([this] { ed().unload(); });
    for (int first : editing) {
      SCOPED_TRACE(QString("%1 then %2").arg(first).arg(next).toStdString());
      testsupport::runResetHooks();
      smallCatalogue();
      // The first mode on a template that is gone, "File Not Found" answered Cancel: the
      // window is hidden, not closed.
      templateFile("A.TPP", {});
      records::writePikName("GONE.TPP");
      mode(first);
      boxes().expectMsgBox(platform::vbCancel);
      open();
      ASSERT_EQ(lastBox().title, "File Not Found");
      ASSERT_TRUE(ed().isLoaded());
      ASSERT_FALSE(ed().isVisible());
      records::writePikName("A.TPP");
      mode(next);
      open();
      same(dress(), fresh);
      event([this] { ed().unload(); });
    }
  }
}

TEST_F(EditorTest, TheManualBoxOpensInTheOpeningAfterOnAirAssist) {
  smallCatalogue();
  templateFile("A.TPP", {});
  mode(records::OnAirAssistMode);
  open();
  ASSERT_TRUE(ed().Text8.Visible());
  event([this] { ed().Command9_Click(); });
  mode(records::PickTemplateMode);
  open();
  EXPECT_FALSE(ed().Text8.Visible());
  event([this] { ed().Command6_Click(); });
  EXPECT_TRUE(ed().Text8.Visible());
  EXPECT_FALSE(ed().Command6.Visible());
  event([this] { ed().unload(); });
}

TEST_F(EditorTest, AnOpenEditorKeepsItsModeAndAnUnknownModeDressesNothing) {
  smallCatalogue();
  mode(records::ImmediateMode);
  open();
  mode(records::OnAirAssistMode);
  open();  // only comes forward
  EXPECT_EQ(ed().Label2.Caption(), "IMMEDIATE Playback");
  event([this] { ed().unload(); });

  records::writePickModeBare(7);
  open();
  EXPECT_EQ(ed().Caption(), "Playback Select");
  EXPECT_EQ(ed().Label2.Caption(), "Zedra");
  EXPECT_EQ(ed().m.EditorMode, 7);
}

TEST_F(EditorTest, CatalogueListsLineUpUnderTheirHeaders) {
  smallCatalogue();
  liner("L2", "A twenty-char title!", "Q", "12.0");  // longer than its column: cut, still listed
  music("M3", "Artist", "Long length", " 185.1234");
  mode(records::ImmediateMode);
  open();
  auto& e = ed();
  EXPECT_EQ(e.List1.List(0), "M1       Miles Davis          So What              545.0   1959               1");
  EXPECT_EQ(e.List3.List(0), "S1       Acme Hardware   Spring Sale     30.0   06-15-01 07-01-01 H J               1");
  EXPECT_EQ(e.List4.List(0), "L1       Station ID      J 1       10.0   06-15-01                           1");
  EXPECT_EQ(e.List4.List(1), "L2       A twenty-char tiQ 1       12.0   06-15-01                           2");
  EXPECT_EQ(e.List1.List(2).mid(51, 8), "185.1   ");
  EXPECT_EQ(e.List1.ItemData(2), 3);
  EXPECT_EQ(e.List5.ListCount(), 1999);
  EXPECT_EQ(e.List5.List(0), "01");
  EXPECT_EQ(e.List6.List(98), "99");
  EXPECT_EQ(e.List6.List(1998), "1999");

  event([&] { e.Command11_Click(); });
  EXPECT_TRUE(e.List1.Visible());
  EXPECT_FALSE(e.List3.Visible());
  EXPECT_EQ(e.Label3.Caption(), "Existing Files:  [Music]");
  EXPECT_EQ(e.Text4.Text(), " I.D.     Artist                 Title            Len   From Yr.");
  EXPECT_EQ(e.Text3.Text(), "3 Music Files Present");
  EXPECT_FALSE(e.Command11.Enabled());
  EXPECT_TRUE(e.Command10.Enabled() && e.Command12.Enabled());
  event([&] { e.Command12_Click(); });
  EXPECT_EQ(e.Text4.Text(), " I.D.   Description     Announcer Type     Len      Start    Kill   ");
  EXPECT_EQ(e.Text3.Text(), "3 Liner Files Present");
  EXPECT_EQ(e.Label3.Caption(), "Existing Files:  [Liners]");
  event([&] { e.Command10_Click(); });
  EXPECT_EQ(e.Text4.Text(), " I.D.   Account         Title            Len    Start    Kill   P A");
  EXPECT_EQ(e.Text3.Text(), "2 Spot Files Present");
}

TEST_F(EditorTest, SetUpClearsWhatTheLastOpeningLeft) {
  smallCatalogue();
  mode(records::ImmediateMode);
  auto& m = ed().m;
  m.OpenSlotPending = m.OpenSlotPlaced = 1;
  m.OpenSlotPosition = 3;
  m.CutRequested = m.UnsavedChanges = 1;
  m.EntryCount = 5;
  m.TotalSeconds = 99;
  open();
  EXPECT_EQ(m.OpenSlotPending + m.OpenSlotPlaced + m.OpenSlotPosition + m.CutRequested + m.UnsavedChanges, 0);
  EXPECT_EQ(m.EntryCount, 0);
  EXPECT_EQ(m.TotalSeconds, 0);
  EXPECT_TRUE(ed().List1.Enabled());
  EXPECT_EQ(ed().Text3.BackColor(), platform::ui::windowBackgroundColor());
}

TEST_F(EditorTest, HintsAndTheBreakTimeDisplay) {
  smallCatalogue();
  mode(records::ImmediateMode);
  open();
  auto& e = ed();
  e.List3.setListIndex(1);
  EXPECT_EQ(e.Text3.Text(), "Double Click or Press Enter to add a selection to the list above...");
  e.Text3.setText("waiting");
  e.m.OpenSlotPending = 1;
  e.List3.setListIndex(0);
  EXPECT_EQ(e.Text3.Text(), "waiting");

  for (int i = 1; i <= 12; ++i) e.List7.AddItem(records::Format(i, "00"));
  for (int i = 0; i <= 59; ++i) e.List8.AddItem(records::Format(i, "00"));
  e.List7.setListIndex(9);
  e.List8.setListIndex(30);
  e.Option2.setValue(true);
  EXPECT_EQ(e.Text9.Text(), "10:30 PM");
  e.Option1.setValue(true);
  EXPECT_EQ(e.Text9.Text(), "10:30 AM");
  EXPECT_FALSE(e.Option2.Value());
}

TEST_F(EditorTest, WhileTheCatalogueLoadsTheEditorWaitsAndKeepsWhatItWasOpenedFor) {
  smallCatalogue();
  templateFile("A.TPP", {{"M1", ""}, {"S2", ""}});
  const QByteArray savedBefore = testsupport::readHostFile(paths::TemplateDir() + "\\A.TPP");
  mode(records::SatTemplateMode);
  auto& e = ed();
  // Shown and set up as its activation does, no event delivered after: the read is under way.
  const auto startOpening = [this] {
    event([this] {
      ed().show();
      ed().SetUp();
    });
  };
  ui::CommandButton* const held[] = {&e.Command1, &e.Command2, &e.Command3,  &e.Command4,  &e.Command5,  &e.localbreak,
                                     &e.Command6, &e.Command13, &e.Command7, &e.Command10, &e.Command11, &e.Command12};
  startOpening();
  platform::ui::test::takeLoadRows(0);  // every record read, none handed over yet
  ASSERT_TRUE(e.Loading());
  EXPECT_EQ(e.Text3.Text(), "Loading 6 of 6 ...");
  for (ui::CommandButton* b : held) EXPECT_FALSE(b->Enabled()) << b->Caption().toStdString();
  EXPECT_TRUE(e.Command9.Enabled());
  EXPECT_EQ(e.List3.ListCount(), 0);
  EXPECT_EQ(e.List2.ListCount(), 0);
  event([&] { e.Command1_Click(); });  // Save all the same: nothing is written
  EXPECT_EQ(testsupport::readHostFile(paths::TemplateDir() + "\\A.TPP"), savedBefore);
  // Another opener hands over a mode and a name meanwhile: the window only comes forward.
  mode(records::OnAirAssistMode);
  templateFile("B.TPP", {{"L1", ""}});
  startOpening();
  platform::ui::test::finishLoads();
  EXPECT_EQ(e.Caption(), "Simple-Sat Playback Select");
  EXPECT_EQ(e.Label2.Caption(), "Template in Use: A.TPP");
  EXPECT_EQ(entries().size(), 2);
  EXPECT_EQ(e.Text3.Text(), "2 Spot Files Present / 2 Music Files Present / 2 Liner Files Present...");
  EXPECT_EQ(e.List3.ListCount(), 2);
  // The buttons as the mode dresses them.
  EXPECT_TRUE(e.localbreak.Enabled());
  EXPECT_FALSE(e.Command4.Enabled());
  for (ui::CommandButton* b : {&e.Command1, &e.Command2, &e.Command3, &e.Command5, &e.Command6, &e.Command13,
                               &e.Command7, &e.Command10, &e.Command11, &e.Command12})
    EXPECT_TRUE(b->Enabled()) << b->Caption().toStdString();

  // Closed mid-load (Quit, then the close box): nothing of that load comes after; the next
  // opening reads afresh with the mode handed over by then.
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    event([&] { e.Command9_Click(); });
    ASSERT_FALSE(e.isLoaded());
    mode(records::ImmediateMode);
    startOpening();
    ASSERT_TRUE(e.Loading());
    if (closeBox) event([&] { e.widget()->close(); });
    else event([&] { e.Command9_Click(); });
    platform::ui::test::finishLoads();
    EXPECT_FALSE(e.isLoaded());
    EXPECT_EQ(e.m.SetUpDone, 0);
    mode(records::PickTemplateMode);
    open();
    EXPECT_EQ(e.Caption(), "Pick-List Playback Select");
    EXPECT_EQ(e.Label2.Caption(), "Template in Use: B.TPP");
  }

  // Too few records: the same refusal, once the read has ended.
  event([&] { e.Command9_Click(); });
  platform::fs::Kill("C:\\ZDDATA\\S2.DAT");
  boxes().expectMsgBox(platform::vbOK);
  startOpening();
  platform::ui::test::finishLoads();
  EXPECT_EQ(lastBox().title, "Not Enough Spots!");
  EXPECT_FALSE(e.isLoaded());
}

}  // namespace
}  // namespace templatestest
