// Insert and cut, pauses, time announcements and local breaks in the template editor.
#include <functional>

#include "EditorFixture.h"
#include "platform/ui/Colors.h"

namespace templatestest {
namespace {

using records::TemplateRecord;
namespace ui = platform::ui;

const QString kM1 = "M1       Miles Davis          So What              545.0  ";
const QString kM2 = "M2       Nina Simone          Feeling Good         175.5  ";
const QString kS1 = "S1       Acme Hardware        Spring Sale          30.0   ";
const QString kS2 = "S2       Bay Bakery           Fresh Bread          60.0   ";
const QString kL1 = "L1       Station ID           J                    10.0   ";

class EditTest : public EditorTest {
 public:
  using EditorTest::dblClickEntry;
  using EditorTest::ed;
  using EditorTest::pick;
  using EditorTest::typeManual;
  using WindowTest::event;

 protected:
  void SetUp() override {
    EditorTest::SetUp();
    smallCatalogue();
  }
  // A saving editor opened on a satellite template of these ids.
  void openOn(const QStringList& ids) {
    mode(records::SatTemplateMode);
    QList<TemplateRecord> recs;
    for (const QString& id : ids) recs.append({id, ""});
    templateFile("EDIT.TPL", recs);
    open();
  }
 public:
  void press(ui::CommandButton& b) {
    event([&b] { b.onClick(); });
  }
  void key(ui::ListBox& list, int ascii) {
    event([&list, ascii] {
      int k = ascii;
      list.onKeyPress(k);
    });
  }
  // Chooses a time in the local-break picker (AM/PM only when half is not empty).
  void chooseBreak(int hourIndex, int minuteIndex, const QString& half) {
    auto& e = ed();
    press(e.localbreak);
    if (hourIndex >= 0) e.List7.setListIndex(hourIndex);
    if (minuteIndex >= 0) e.List8.setListIndex(minuteIndex);
    if (half == "AM") e.Option1.setValue(true);
    if (half == "PM") e.Option2.setValue(true);
  }
  bool yellow() { return ed().Text3.BackColor() == ui::rgb(255, 255, 0); }
};

// ---------------------------------------------------------------------------------------
// Insert: the open line at 3 of 5, then each way of filling it.

struct Fill {
  const char* name;
  std::function<void(EditTest&)> fill;
  QString line3;
  QString text2;
  double seconds;  // what the fill adds to the total
  TemplateRecord saved;
};

class InsertFillTest : public EditTest, public ::testing::WithParamInterface<Fill> {
};

TEST_P(InsertFillTest, TheOpenLineIsFilledInPlace) {
  openOn({"M1", "M2", "S1", "S2", "L1"});
  auto& e = ed();
  const double before = e.m.TotalSeconds;
  press(e.Command2);
  EXPECT_EQ(e.Text3.Text(), "Double Click Point in Template Entries List at which to Insert");
  EXPECT_TRUE(yellow());
  EXPECT_FALSE(e.List1.Enabled());
  dblClickEntry(2);
  EXPECT_EQ(entries(), (QStringList{"0001  " + kM1, "0002  " + kM2, "0003    >> O P E N <<", "0004  " + kS1,
                                    "0005  " + kS2, "0006  " + kL1}));
  EXPECT_EQ(e.m.EntryCount, 6);
  EXPECT_EQ(e.Text3.Text(), "Now, Select an entry for Position 3");
  EXPECT_EQ(e.Text2.Text(), "Select item for open event...");
  EXPECT_TRUE(yellow());
  EXPECT_TRUE(e.List1.Enabled());

  GetParam().fill(*this);
  EXPECT_EQ(entries()[2], "0003  " + GetParam().line3);
  EXPECT_EQ(e.List2.ListCount(), 6);
  EXPECT_EQ(e.m.EntryCount, 6);
  EXPECT_EQ(e.Text2.Text(), GetParam().text2);
  EXPECT_EQ(e.m.OpenSlotPending + e.m.OpenSlotPlaced, 0);
  EXPECT_EQ(e.Text3.BackColor(), ui::windowBackgroundColor());
  EXPECT_EQ(e.m.UnsavedChanges, 1);
  EXPECT_DOUBLE_EQ(e.m.TotalSeconds, before + GetParam().seconds);
  const auto saved = e.m.templateRecords();
  EXPECT_EQ(saved[2], GetParam().saved);
  EXPECT_EQ(saved[3], (TemplateRecord{"S1", "Spring Sale"}));
  EXPECT_EQ(saved[5], (TemplateRecord{"L1", "J"}));
}

INSTANTIATE_TEST_SUITE_P(
    Fills, InsertFillTest,
    ::testing::Values(
        Fill{"Pick", [](EditTest& t) { t.pick(t.ed().List3, "S2"); }, kS2, "The >>OPEN<< at 3 has been filled...", 60,
             {"S2", "Fresh Bread"}},
        Fill{"Manual",
             [](EditTest& t) {
               t.event([&t] { t.ed().Command6_Click(); });
               t.typeManual("LL1");
             },
             "LL1      Legal ID             K                    8.5    ", "The >>OPEN<< at 3 has been filled...", 8.5,
             {"LL1", "K"}},
        Fill{"Pause", [](EditTest& t) { t.press(t.ed().Command4); }, ">PAUSE<", "A PAUSE replaced the >>OPEN<<...", 0,
             {">PAUSE<", ""}},
        Fill{"Time", [](EditTest& t) { t.press(t.ed().Command5); }, ">TIME<", "A TIME replaced the >>OPEN<<...", 0,
             {">TIME<", ""}},
        Fill{"LocalBreak",
             [](EditTest& t) {
               t.chooseBreak(6, 30, "PM");
               t.press(t.ed().Command16);
             },
             "07:30 PM                      ****LOCAL BREAK***", "The >>OPEN<< at 3 has been filled...", 0,
             {"07:30 PM", "****LOCAL BREAK***"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditTest, NothingIsMadeBeforeThePointIsChosen) {
  openOn({"M1", "M2", "S1"});
  auto& e = ed();
  press(e.Command2);
  pick(e.List3, "S2");
  press(e.Command4);
  press(e.Command5);
  chooseBreak(0, 0, "AM");
  press(e.Command16);
  event([&] { e.Command6_Click(); });
  typeManual("M2");
  EXPECT_EQ(e.m.EntryCount, 3);
  EXPECT_EQ(e.List2.ListCount(), 3);
  dblClickEntry(0);  // the open line stands at 1
  EXPECT_EQ(entries()[0], "0001    >> O P E N <<");
  EXPECT_EQ(entries()[1], "0002  " + kM1);
}

TEST_F(EditTest, OpeningALatePositionScrollsItToTheSixthLine) {
  QStringList ids;
  for (int i = 0; i < 40; ++i) ids << (i % 2 ? "S1" : "S2");
  openOn(ids);
  auto& e = ed();
  press(e.Command2);
  dblClickEntry(9);  // position 10
  EXPECT_EQ(e.List2.TopIndex(), 4);
  EXPECT_EQ(e.List2.List(9), "0010    >> O P E N <<");
  EXPECT_EQ(e.List2.List(12), "0013  " + kS1);
}

// ---------------------------------------------------------------------------------------
// Cut

TEST_F(EditTest, CuttingRenumbersTheEntriesAndTakesTheSecondsOff) {
  openOn({"M1", "S1", "M2", "S2"});
  auto& e = ed();
  const double before = e.m.TotalSeconds;
  press(e.Command3);
  EXPECT_EQ(e.Text3.Text(), "Double-Click An Item from the Entries List To Cut, <Esc> to cancel request");
  EXPECT_TRUE(yellow());
  EXPECT_FALSE(e.List1.Enabled());
  dblClickEntry(1);
  EXPECT_EQ(entries(), (QStringList{"0001  " + kM1, "0002  " + kM2, "0003  " + kS2}));
  EXPECT_EQ(e.m.EntryCount, 3);
  EXPECT_DOUBLE_EQ(e.m.TotalSeconds, before - 30);
  EXPECT_EQ(e.Text1.Text(), "Total Time: 780.5 sec. (13.0 min.)");
  EXPECT_EQ(e.Text2.Text(), "Item 2 was successfully removed...");
  EXPECT_EQ(e.Text3.BackColor(), ui::windowBackgroundColor());
  EXPECT_TRUE(e.List1.Enabled());
  EXPECT_EQ(e.m.CutRequested, 0);
  EXPECT_EQ(e.m.UnsavedChanges, 1);
  EXPECT_EQ(e.m.templateRecords(), (QList<TemplateRecord>{{"M1", "So What"}, {"M2", "Feeling Good"}, {"S2", "Fresh Bread"}}));

  // The last entry: only its line goes.
  press(e.Command3);
  dblClickEntry(2);
  EXPECT_EQ(entries(), (QStringList{"0001  " + kM1, "0002  " + kM2}));
  EXPECT_EQ(e.Text2.Text(), "Item 3 was successfully removed...");

  // A double-click with no request does nothing.
  dblClickEntry(0);
  EXPECT_EQ(e.m.EntryCount, 2);
}

TEST_F(EditTest, EscEndsACutRequest) {
  openOn({"M1", "S1"});
  auto& e = ed();
  press(e.Command3);
  key(e.List2, 27);
  EXPECT_EQ(e.m.CutRequested, 0);
  EXPECT_TRUE(e.List1.Enabled());
  EXPECT_EQ(e.Text3.BackColor(), ui::windowBackgroundColor());
  dblClickEntry(0);
  EXPECT_EQ(e.m.EntryCount, 2);
  // Esc in the catalogue list shown ends it too.
  press(e.Command3);
  key(e.List3, 27);
  EXPECT_EQ(e.m.CutRequested, 0);
}

TEST_F(EditTest, ACutRequestedBeforeAnInsertWaitsForTheFill) {
  openOn({"M1", "S1", "M2"});
  auto& e = ed();
  press(e.Command3);
  press(e.Command2);
  dblClickEntry(1);  // places the open line, cuts nothing
  EXPECT_EQ(e.m.EntryCount, 4);
  pick(e.List3, "S2");
  dblClickEntry(0);  // now the cut
  EXPECT_EQ(entries(), (QStringList{"0001  " + kS2, "0002  " + kS1, "0003  " + kM2}));
}

// ---------------------------------------------------------------------------------------
// Refusals

struct Refusal {
  const char* name;
  QStringList ids;
  std::function<void(EditTest&)> act;
  QString title;
  QString text;
  int style;
};

class RefusalTest : public EditTest, public ::testing::WithParamInterface<Refusal> {
};

TEST_P(RefusalTest, ShowsItsBoxAndChangesNothing) {
  openOn(GetParam().ids);
  auto& e = ed();
  const QStringList before = entries();
  boxes().expectMsgBox(platform::vbOK);
  GetParam().act(*this);
  ASSERT_FALSE(boxes().transcript().empty());
  EXPECT_EQ(lastBox().title, GetParam().title);
  EXPECT_EQ(lastBox().text, GetParam().text);
  EXPECT_EQ(lastBox().style, GetParam().style);
  EXPECT_EQ(e.m.CutRequested, 0);
  if (e.m.OpenSlotPlaced == 0) {
    EXPECT_EQ(entries(), before);
  }
}

const int kExcl = platform::vbOKOnly + platform::vbExclamation;

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        Refusal{"InsertWithOneEntry", {"M1"}, [](EditTest& t) { t.press(t.ed().Command2); }, "Can't Insert Now",
                "Not enough entries to do an insert!", kExcl},
        Refusal{"InsertAt1999",
                {"M1"},
                [](EditTest& t) {
                  t.ed().m.EntryCount = 1999;
                  t.press(t.ed().Command2);
                  t.ed().m.EntryCount = 1;
                },
                "Maximum Entries Reached", "You Can't Insert Until Deleting an Existing Entry",
                platform::vbOKOnly + platform::vbCritical},
        Refusal{"InsertPending",
                {"M1", "M2"},
                [](EditTest& t) {
                  t.press(t.ed().Command2);
                  t.press(t.ed().Command2);
                },
                "Can't Insert Now", "Can't insert until the current >>OPEN<< event is filled", kExcl},
        Refusal{"WrongList",
                {"M1", "M2"},
                [](EditTest& t) {
                  t.press(t.ed().Command2);
                  t.dblClickEntry(0);
                  t.dblClickEntry(1);
                  EXPECT_EQ(t.ed().List2.List(0), "0001    >> O P E N <<");
                },
                "Wrong List", "You can't select a file from this list", kExcl},
        Refusal{"CutWhileInserting",
                {"M1", "M2"},
                [](EditTest& t) {
                  t.press(t.ed().Command2);
                  t.press(t.ed().Command3);
                },
                "Can't cut while Inserting", "Can't cut until you replace the >>OPEN<< event ", kExcl},
        Refusal{"SaveWhileInserting",
                {"M1", "M2"},
                [](EditTest& t) {
                  t.press(t.ed().Command2);
                  t.press(t.ed().Command1);
                },
                "Can't Save while Inserting", "Can't Save until you replace the >>OPEN<< event ", kExcl},
        Refusal{"CutEmpty", {}, [](EditTest& t) { t.press(t.ed().Command3); }, "Too Few Entries",
                "Too  few entries to do cutting!  You can only \ncut previously selected entries in the top box...",
                platform::vbOKOnly + platform::vbInformation}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Nothing of an earlier request acts on a later state

TEST_F(EditTest, AnInsertLeftByAnImmediateQuitFillsNothingLater) {
  mode(records::ImmediateMode);
  open();
  auto& e = ed();
  pick(e.List3, "S1");
  pick(e.List3, "S2");
  press(e.Command2);
  dblClickEntry(1);
  press(e.Command9);  // closes regardless
  EXPECT_FALSE(e.isLoaded());

  open();
  pick(e.List3, "S2");
  EXPECT_EQ(entries(), QStringList{"0001  " + kS2});
  EXPECT_EQ(e.Text3.Text(), "Total Entries = 1");
}

TEST_F(EditTest, ClearEndsAnInsertUnderWay) {
  openOn({"M1", "M2", "S1"});
  auto& e = ed();
  press(e.Command2);
  dblClickEntry(1);
  boxes().expectMsgBox(platform::vbOK);
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command7);
  EXPECT_EQ(e.m.OpenSlotPending + e.m.OpenSlotPlaced, 0);
  EXPECT_TRUE(e.List1.Enabled());
  EXPECT_EQ(e.Text3.BackColor(), ui::windowBackgroundColor());
  press(e.Command4);
  EXPECT_EQ(entries(), QStringList{"0001  >PAUSE<"});
}

TEST_F(EditTest, ACutRequestLeftByACloseCutsNothingLater) {
  mode(records::ImmediateMode);
  open();
  auto& e = ed();
  pick(e.List3, "S1");
  press(e.Command3);
  press(e.Command9);
  open();
  pick(e.List3, "S2");
  EXPECT_TRUE(e.List1.Enabled());
  dblClickEntry(0);
  EXPECT_EQ(entries(), QStringList{"0001  " + kS2});
}

// ---------------------------------------------------------------------------------------
// Pauses, times, local breaks

TEST_F(EditTest, PausesAndTimesAppendWithTheirPositions) {
  mode(records::PickTemplateMode);
  templateFile("P.TPP", {{"M1", ""}});
  open();
  auto& e = ed();
  const QString total = e.Text1.Text();
  for (int i = 0; i < 3; ++i) press(e.Command4);
  press(e.Command5);
  EXPECT_EQ(entries().mid(1), (QStringList{"0002  >PAUSE<", "0003  >PAUSE<", "0004  >PAUSE<", "0005  >TIME<"}));
  EXPECT_EQ(e.Text3.Text(), "Total Entries = 5");
  EXPECT_EQ(e.Text1.Text(), total);
  EXPECT_EQ(e.m.UnsavedChanges, 1);

  // At 1999 the limit box refuses the add.
  while (e.m.EntryCount < 1999) e.m.append(">TIME<");
  boxes().expectMsgBox(platform::vbOK);
  press(e.Command4);
  EXPECT_EQ(lastBox().title, "Maximum Entries Reached");
  EXPECT_EQ(e.m.EntryCount, 1999);
}

TEST_F(EditTest, ALocalBreakIsAppendedFromThePicker) {
  openOn({"S1"});
  auto& e = ed();
  press(e.localbreak);
  press(e.localbreak);  // filled anew, not twice
  EXPECT_TRUE(e.Frame2.Visible());
  ASSERT_EQ(e.List7.ListCount(), 12);
  ASSERT_EQ(e.List8.ListCount(), 60);
  EXPECT_EQ(e.List7.List(0), "01");
  EXPECT_EQ(e.List7.List(11), "12");
  EXPECT_EQ(e.List8.List(0), "00");
  EXPECT_EQ(e.List8.List(59), "59");

  // No time chosen, then no half of the day: yellow prompts, no entry.
  press(e.Command16);
  EXPECT_EQ(e.Text3.Text(), "Select an Hour, Minute, and AM or PM - Then <ACCEPT>.");
  EXPECT_EQ(e.Text3.BackColor(), ui::qbColor(14));
  e.Text3.setBackColor(ui::windowBackgroundColor());
  chooseBreak(6, 30, "");
  press(e.Command16);
  EXPECT_EQ(e.Text3.Text(), "You did not select AM or PM.  This is required");
  EXPECT_EQ(e.Text3.BackColor(), ui::qbColor(14));
  EXPECT_EQ(e.m.EntryCount, 1);

  e.Option2.setValue(true);
  EXPECT_EQ(e.Text9.Text(), "07:30 PM");
  press(e.localbreak);  // opened again: the lists are filled anew, the time stays chosen
  EXPECT_EQ(e.List7.ListCount(), 12);
  EXPECT_EQ(e.List7.Text(), "07");
  EXPECT_EQ(e.List8.Text(), "30");
  press(e.Command16);
  EXPECT_EQ(entries()[1], "0002  07:30 PM                      ****LOCAL BREAK***");
  EXPECT_EQ(e.Text3.Text(), "Local Break Added at Position 2: 07:30 PM ****LOCAL BREAK***");
  EXPECT_EQ(e.Text2.Text(), "Your selection has been added...");
  EXPECT_EQ(e.Text3.BackColor(), ui::qbColor(14));  // keeps the colour it had
  EXPECT_EQ(e.m.templateRecords()[1], (TemplateRecord{"07:30 PM", "****LOCAL BREAK***"}));
  EXPECT_TRUE(e.Frame2.Visible());  // stays for the next one
  press(e.Command17);
  EXPECT_FALSE(e.Frame2.Visible());
}

}  // namespace
}  // namespace templatestest
