// "Total Remaining:" is the lineup time not yet played, whatever the operator does: it never
// rises above the lineup's length, and at the end of a lineup it reads 0 within one monitor
// tick and the total's rounding.
#include "MonitorFixture.h"
#include "records/Numbers.h"

namespace picklisttest {
namespace {

class RemainingTest : public MonitorTest {
 public:  // the cases' operations play on
  // Plays while the window is loaded, noting the lowest remaining time shown and the last.
  void playNoting(int ms) {
    for (int done = 0; done < ms && player().isLoaded(); done += 10) {
      play(10);
      auto& p = player();
      if (!p.isLoaded() || p.TotalRemain[0].Caption().isEmpty()) continue;
      last = records::Val(p.TotalRemain[0].Caption());
      lowest = std::min(lowest, last);
      highest = std::max(highest, last);
    }
  }
  double last = 0, lowest = 1e9, highest = -1e9;
};

TEST_F(RemainingTest, EndsAtZeroWhateverTheOperatorDid) {
  struct Case {
    const char* name;
    QStringList lineup;
    const char* overlap;
    std::function<void(RemainingTest&, PickListForm1&)> operate;
  };
  const auto click = [](ui::CommandButton& b) { event([&] { b.click(); }); };
  const Case cases[] = {
      {"played out", {"M1", "M2", "M3"}, "0", [](RemainingTest&, PickListForm1&) {}},
      {"overlapped", {"M1", "M2", "M3"}, "1", [](RemainingTest&, PickListForm1&) {}},
      {"Begin Next during a time announcement", {">TIME<", "M1", "M2"}, "0",
       [&](RemainingTest& t, PickListForm1& p) {
         t.playNoting(500);
         click(p.BeginNextCommand);
       }},
      {"a live break of 5 s", {"M1", "M2", "M3"}, "0",
       [&](RemainingTest& t, PickListForm1& p) {
         click(p.GoLive);
         t.playNoting(3000 + 5000);
         ASSERT_EQ(p.Paused, 1);
         click(p.ContinueCommand);
       }},
      {"an item with a record and no audio after an overlapped one", {"M1", "M8", "M2", "M3"}, "1",
       [](RemainingTest&, PickListForm1&) {}},
      {"an item with a record and no audio", {"M1", "M8", "M2"}, "0", [](RemainingTest&, PickListForm1&) {}},
      {"Begin Next in an item, a pause of 4 s", {"M1", "M2", "M3"}, "0",
       [&](RemainingTest& t, PickListForm1& p) {
         t.playNoting(700);
         click(p.BeginNextCommand);
         t.playNoting(700);
         click(p.PauseCommand);
         t.playNoting(4000);
         click(p.ContinueCommand);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    last = 0;
    lowest = 1e9;
    highest = -1e9;
    item("M1", 3.0);
    item("M2", 2.5);
    item("M3", 2.0);
    song("M8", "2.0");  // no audio
    writeWav("C:\\ZDTIME\\T1000.WAV", 3000);
    auto& p = run(c.lineup, c.overlap);
    const double total = p.LineupTotalSeconds;
    c.operate(*this, p);
    playNoting(20000);
    EXPECT_FALSE(p.isLoaded());
    EXPECT_NEAR(last, 0, 0.19 + 0.5);
    EXPECT_GE(lowest, -0.69);
    EXPECT_LE(highest, total);
  }
}

}  // namespace
}  // namespace picklisttest
