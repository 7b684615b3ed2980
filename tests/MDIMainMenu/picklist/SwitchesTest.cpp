// The option switches, the notes toggle, the first event and the overlap list.
#include "PickListFixture.h"

namespace picklisttest {
namespace {

TEST_F(PickListTest, EachSwitchWritesItsFileAndTheNextLoadShowsIt) {
  struct Case {
    const char* name;
    ui::CheckBox PickListForm1::*box;
    int value;           // clicked to
    QString path;
    QByteArray written;  // the file after the click
    QString caption;     // at the next load
  };
  const Case cases[] = {
      {"log off", &PickListForm1::Check2, 0, paths::PikVerLgDta(), "1\r\n", "Verification Log: OFF"},
      {"log on", &PickListForm1::Check2, 1, paths::PikVerLgDta(), "0\r\n", "Verification Log: ON"},
      {"repeat on", &PickListForm1::Check1, 1, paths::PickRepeatDta(), "1\r\n", "Repeat: ON"},
      {"repeat off", &PickListForm1::Check1, 0, paths::PickRepeatDta(), "0\r\n", "Repeat: OFF"},
      {"begin-next pause on", &PickListForm1::Check3, 1, paths::RndPNextDta(), "1\r\n", " 'Begin Next' Pause"},
      {"begin-next pause off", &PickListForm1::Check3, 0, paths::RndPNextDta(), "0\r\n", " 'Begin Next' Pause"},
      {"spot check on", &PickListForm1::Check4, 1, paths::SpotDrStDta(), "\"1\"\r\n", "Spot Date Check: ON"},
      {"spot check off", &PickListForm1::Check4, 0, paths::SpotDrStDta(), "\"0\"\r\n", "Spot Date Check: OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clearZedra();
    handOver("MON.TPT", ids(3));
    auto& p = open();
    ui::CheckBox& box = p.*c.box;
    // From the other state, so that the click runs.
    event([&] { box.setValue(1 - c.value); });
    event([&] { box.setValue(c.value); });
    EXPECT_EQ(file(c.path), c.written);
    event([&] { p.Command2_Click(); });

    handOver("MON.TPT", ids(3));
    open();
    EXPECT_EQ(box.Caption(), c.caption);
    EXPECT_EQ(box.Value(), c.value);
    EXPECT_EQ(file(c.path), c.written);  // the load's write-back keeps the value
  }
}

TEST_F(PickListTest, MissingSwitchFilesReadAsTheirDefaults) {
  handOver("MON.TPT", ids(3));
  auto& p = open();
  EXPECT_EQ(p.Check4.Caption(), "Spot Date Check: ?");
  EXPECT_EQ(p.Check4.Value(), 0);
  EXPECT_FALSE(exists(paths::SpotDrStDta()));
  // The day log is on, and the load creates its file holding 0.
  EXPECT_EQ(p.Check2.Caption(), "Verification Log: ON");
  EXPECT_EQ(p.VerificationLogState, "ON");
  EXPECT_EQ(file(paths::PikVerLgDta()), "0\r\n");
  EXPECT_EQ(p.Check1.Caption(), "Repeat: OFF");
  EXPECT_EQ(p.Check3.Value(), 0);
  EXPECT_FALSE(exists(paths::PickRepeatDta()));
  EXPECT_EQ(p.List2.Text(), "0");
}

TEST_F(PickListTest, SwitchValuesCompareByValue) {
  put(paths::PikVerLgDta(), "\"1\"\r\n");   // quoted: still the value 1
  put(paths::PickRepeatDta(), "\"\"\r\n");  // empty: off
  put(paths::RndPNextDta(), "7\r\n");       // another value changes nothing
  put(paths::SpotDrStDta(), "\"yes\"\r\n");  // anything but "1" is off
  handOver("MON.TPT", ids(3));
  auto& p = open();
  EXPECT_EQ(p.Check2.Caption(), "Verification Log: OFF");
  EXPECT_EQ(p.VerificationLogState, "OFF");
  EXPECT_EQ(p.Check1.Caption(), "Repeat: OFF");
  EXPECT_EQ(p.Check3.Value(), 0);
  EXPECT_EQ(p.Check4.Caption(), "Spot Date Check: OFF");
}

TEST_F(PickListTest, SwitchThatCannotBeWrittenIsPassedOver) {
  handOver("MON.TPT", ids(3));
  auto& p = open();
  platform::fs::injectFault(paths::PickRepeatDta(), platform::fs::PermissionDenied);
  event([&] { p.Check1.setValue(1); });
  EXPECT_EQ(p.Check1.Caption(), "Repeat: ON");
  EXPECT_EQ(p.RepeatSwitch, 1);
  EXPECT_EQ(boxes().transcript().size(), 0u);
}

TEST_F(PickListTest, FirstEventComesFromTheClickedLine) {
  handOver("MON.TPT", ids(1200));
  auto& p = open();
  for (int line : {12, 1, 1200}) {
    SCOPED_TRACE(line);
    event([&] { p.List1.setListIndex(line - 1); });
    EXPECT_EQ(p.FirstEvent, line);
    EXPECT_EQ(p.Label1.Caption(), "Set First Event: (" + QString::number(line) + ")");
  }
  event([&] { p.List1.setListIndex(11); });
  event([&] { p.Start.click(); });
  EXPECT_EQ(p.EventIndex, 12);
}

TEST_F(PickListTest, StartWithoutAChoiceBeginsAtTheFirstEvent) {
  handOver("MON.TPT", ids(3));
  auto& p = open();
  event([&] { p.Start.click(); });
  EXPECT_EQ(p.EventIndex, 1);
}

TEST_F(PickListTest, OverlapListOffersSaveUnlessTheLineupHasOneEvent) {
  put(paths::OverlapDta(), "\"5\"\r\n");
  for (int events : {2, 1}) {
    SCOPED_TRACE(events);
    testsupport::runResetHooks();
    handOver("MON.TPT", ids(events));
    auto& p = open();
    if (events == 1) {
      EXPECT_EQ(p.Label5.Caption(), "[Can't Overlap]");
      EXPECT_EQ(p.List2.Text(), "0");
      EXPECT_FALSE(p.List2.Enabled());
      EXPECT_FALSE(p.Command3.Visible());
      EXPECT_EQ(p.OverlapValue, "0");
    } else {
      EXPECT_EQ(p.Label5.Caption(), "Overlap (Seconds):");
      EXPECT_EQ(p.List2.Text(), "5");
      EXPECT_TRUE(p.List2.Enabled());
      EXPECT_TRUE(p.Command3.Visible());
      EXPECT_TRUE(p.Command3.Enabled());
    }
  }
}

TEST_F(PickListTest, NotesToggleCarriesItsStateIntoTheNextLoad) {
  handOver("MON.TPT", ids(3));
  auto& p = open();
  EXPECT_FALSE(p.Command1.Picture().isNull()) << "the notes button shows a picture";
  event([&] { p.Command1.click(); });
  EXPECT_TRUE(p.Text4.Visible());
  EXPECT_EQ(p.Command1.Caption(), "Hide");
  EXPECT_TRUE(p.Command1.Picture().isNull());
  event([&] { p.Command1.click(); });
  EXPECT_FALSE(p.Text4.Visible());
  EXPECT_EQ(p.Command1.Caption(), "");
  EXPECT_FALSE(p.Command1.Picture().isNull());

  // Closed with the notes shown: the first press of the next load only hides.
  event([&] { p.Command1.click(); });
  event([&] { p.Command2_Click(); });
  handOver("MON.TPT", ids(3));
  open();
  event([&] { p.Command1.click(); });
  EXPECT_FALSE(p.Text4.Visible());
  EXPECT_EQ(p.NotesShown, 0);
  event([&] { p.Command1.click(); });
  EXPECT_TRUE(p.Text4.Visible());
}

}  // namespace
}  // namespace picklisttest
