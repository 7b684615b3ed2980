// The timed start and the overlap save of the window.
#include "MonitorFixture.h"

namespace picklisttest {
namespace {

class StartTimeTest : public MonitorTest {
 protected:
  static void choose(PickListForm1& p, int hour, int minute, int half) {
    event([&] {
      p.Command4.click();
      if (hour >= 0) p.TimeList1.setListIndex(hour);
      if (minute >= 0) p.TimeList2.setListIndex(minute);
      if (half >= 0) p.TimeList3.setListIndex(half);
    });
  }
  static void done(PickListForm1& p) { event([&] { p.TimeCommand1.click(); }); }
  static bool started(PickListForm1& p) { return !p.Start.Visible(); }
};

TEST_F(StartTimeTest, TheChosenMinutePressesStartOnce) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(11, 59, 59)));
  item("M1", 2);
  handOver("LINEUP.TPP", {"M1", "M1"});
  auto& p = open();
  choose(p, 11, 0, 1);
  EXPECT_EQ(p.TimeLabel6.Caption(), "Selected = 12:00 PM");
  done(p);
  EXPECT_EQ(p.Label2.Caption(), "Start Time = 12:00 PM");
  EXPECT_FALSE(p.TimeFrame2.Visible());
  EXPECT_EQ(p.TimeList1.ListCount(), 0);
  play(900);
  EXPECT_FALSE(started(p));
  play(600);  // noon: within half a second
  EXPECT_TRUE(started(p));
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(p.Timer1.Interval(), 0);
  play(3000);
  EXPECT_EQ(logged(), QStringList({"M1", "M1"}));  // START pressed once: the lineup plays once
}

// Opened again with a time set, the panel shows that time selected in its three lists, and
// "&Done" keeps it; after "&Cancel" it shows none.
TEST_F(StartTimeTest, ReopeningThePanelShowsTheTimeSet) {
  handOver("LINEUP.TPP", {"M1"});
  auto& p = open();
  choose(p, 2, 5, 1);
  done(p);
  event([&] { p.Command4.click(); });
  EXPECT_EQ(p.TimeList1.Text(), "03");
  EXPECT_EQ(p.TimeList2.Text(), "05");
  EXPECT_EQ(p.TimeList3.Text(), "PM");
  EXPECT_EQ(p.TimeLabel6.Caption(), "Selected = 03:05 PM");
  done(p);
  EXPECT_EQ(p.Label2.Caption(), "Start Time = 03:05 PM");
  EXPECT_FALSE(p.TimeFrame2.Visible());

  event([&] { p.Command4.click(); });
  event([&] { p.TimeCommand2.click(); });
  event([&] { p.Command4.click(); });
  EXPECT_EQ(p.TimeList1.ListIndex(), -1);
  EXPECT_EQ(p.TimeList2.ListIndex(), -1);
  EXPECT_EQ(p.TimeList3.ListIndex(), -1);
  EXPECT_EQ(p.TimeLabel6.Caption(), "Selected =");
}

TEST_F(StartTimeTest, AnIncompleteTimeIsRefused) {
  handOver("LINEUP.TPP", {"M1"});
  auto& p = open();
  choose(p, 8, -1, 1);
  EXPECT_EQ(p.TimeLabel6.Caption(), "Selected = 09: PM");
  boxes().expectMsgBox(platform::vbOK);
  done(p);
  EXPECT_EQ(lastBox().text, "You must highlight the hour, minute, and AM or PM");
  EXPECT_EQ(lastBox().title, "Zedra");
  EXPECT_TRUE(p.TimeFrame2.Visible());
  EXPECT_EQ(p.Timer1.Interval(), 0);
  event([&] { p.TimeCommand2.click(); });
  EXPECT_EQ(p.Label2.Caption(), "Start Time = (MANUAL)");
  EXPECT_EQ(p.StartTimeText, "");
}

TEST_F(StartTimeTest, AManualStartDisarmsTheTimedStart) {
  clock.set(QDateTime(QDate(2026, 1, 5), QTime(9, 58, 0)));
  item("M1", 200);
  handOver("LINEUP.TPP", {"M1", "M1"});
  auto& p = open();
  choose(p, 9, 59, 0);
  done(p);
  event([&] { p.Start.click(); });
  EXPECT_EQ(p.Timer1.Interval(), 0);
  EXPECT_FALSE(p.Timer1.Enabled());
  play(120000);  // past 09:59 AM: the item plays on, nothing starts again
  EXPECT_EQ(p.EventIndex, 1);
  EXPECT_NEAR(position(p.MMControl1), 120, 0.1);
  EXPECT_EQ(logged(), QStringList({"M1"}));
}

TEST_F(StartTimeTest, SaveWritesTheOverlapAndDisablesItself) {
  handOver("LINEUP.TPP", {"M1", "M2"});
  auto& p = open();
  event([&] { p.List2.setText("5"); });
  EXPECT_TRUE(p.Command3.Enabled());
  event([&] { p.Command3.click(); });
  EXPECT_EQ(file(paths::OverlapDta()), "\"5\"\r\n");
  EXPECT_FALSE(p.Command3.Enabled());
}

}  // namespace
}  // namespace picklisttest
