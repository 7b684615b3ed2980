// Window timers: classic Interval/Enabled semantics on the program clock; stopped with
// their form; still ticking while a message box is open.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

class TimerForm : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};
  ui::WindowTimer Timer2{this};
  int ticks1 = 0, ticks2 = 0;
  bool unloadOnTick = false;

 protected:
  void build() override {
    Timer1.create(0, true);
    Timer2.create(210, true);
    Timer1.onTimer = [this] { ++ticks1; };
    Timer2.onTimer = [this] {
      ++ticks2;
      if (unloadOnTick) unload();
    };
  }
};

class TimerTest : public testsupport::ZedraTest {};

TEST_F(TimerTest, IntervalZeroNeverTicksAnd210TicksFourTimesIn900) {
  auto& f = forms::get<TimerForm>();
  f.load();
  clock.advance(900);
  EXPECT_EQ(f.ticks1, 0);
  EXPECT_EQ(f.ticks2, 4);
}

TEST_F(TimerTest, IntervalRestartsTheCountAndEnabledGatesTicking) {
  auto& f = forms::get<TimerForm>();
  f.load();
  clock.advance(100);
  f.Timer2.setInterval(210);  // the same value still starts a new count
  clock.advance(200);
  EXPECT_EQ(f.ticks2, 0);
  clock.advance(10);
  EXPECT_EQ(f.ticks2, 1);

  f.Timer2.setEnabled(true);  // already enabled: the count goes on
  clock.advance(210);
  EXPECT_EQ(f.ticks2, 2);

  f.Timer2.setEnabled(false);
  clock.advance(1000);
  EXPECT_EQ(f.ticks2, 2);
  f.Timer1.setInterval(500);  // enabled at design, armed now
  f.Timer2.setEnabled(true);
  clock.advance(500);
  EXPECT_EQ(f.ticks1, 1);
  EXPECT_EQ(f.ticks2, 4);

  f.Timer1.setInterval(0);
  clock.advance(1000);
  EXPECT_EQ(f.ticks1, 1);
}

TEST_F(TimerTest, UnloadStopsTheTimersAndLoadBringsBackTheirDesignState) {
  auto& f = forms::get<TimerForm>();
  f.load();
  f.Timer1.setInterval(100);
  f.Timer2.setEnabled(false);
  f.unload();
  ui::processPendingUnloads();
  clock.advance(1000);
  EXPECT_EQ(f.ticks1, 0);
  EXPECT_EQ(clock.activeTimers(), 0);

  f.load();
  EXPECT_EQ(f.Timer1.Interval(), 0);
  EXPECT_TRUE(f.Timer2.Enabled());
  clock.advance(210);
  EXPECT_EQ(f.ticks2, 1);
}

TEST_F(TimerTest, ATickThatUnloadsItsFormEndsTheTicking) {
  auto& f = forms::get<TimerForm>();
  f.load();
  f.unloadOnTick = true;
  clock.advance(1000);
  EXPECT_EQ(f.ticks2, 1);
  EXPECT_FALSE(f.isLoaded());
  EXPECT_EQ(f.widget(), nullptr) << "the tick was the outermost handler: its widgets went when it returned";
}

TEST_F(TimerTest, TimersTickWhileAMessageBoxIsOpen) {
  auto& f = forms::get<TimerForm>();
  f.show();
  platform::QtDialogs qt;
  int ticksSeenWhileOpen = -1;
  QTimer::singleShot(0, [&] {
    clock.advance(420);  // time passing while the operator reads the box
    ticksSeenWhileOpen = f.ticks2;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Ok)->click();
  });
  // The box is opened from inside a handler, as windows do.
  ui::runHandler([&] { platform::Dialogs& d = qt; EXPECT_EQ(d.MsgBox("Wait", platform::vbOKOnly, ""), platform::vbOK); });
  EXPECT_EQ(ticksSeenWhileOpen, 2);
}

}  // namespace
