#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <vector>

#include "TestSupport.h"
#include "platform/time/Clock.h"

using platform::time::ManualClock;

class ClockTest : public testsupport::ZedraTest {};

TEST_F(ClockTest, ManualTicksFireInTimeOrder) {
  std::vector<QString> fired;
  const int a = clock.startTimer(210, [&] { fired.push_back("a" + QString::number(clock.now().time().msec())); });
  clock.startTimer(500, [&] { fired.push_back("b"); });
  clock.advance(900);
  // a at 210, 420, b at 500, a at 630, 840
  ASSERT_EQ(fired.size(), 5u);
  EXPECT_EQ(fired[2], "b");
  clock.stopTimer(a);
  clock.advance(100);  // to 1000: b fires
  EXPECT_EQ(fired.size(), 6u);
  EXPECT_EQ(clock.now().time(), QTime(10, 0, 1));
}

TEST_F(ClockTest, TickMayStopItselfAndStartAnother) {
  int first = 0, second = 0;
  int id = 0;
  id = clock.startTimer(100, [&] {
    ++first;
    clock.stopTimer(id);
    clock.startTimer(50, [&] { ++second; });
  });
  clock.advance(300);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 4);  // 150, 200, 250, 300
}

TEST_F(ClockTest, SecondsSinceMidnightAndScriptedRandom) {
  clock.set(QDateTime(QDate(2026, 3, 1), QTime(1, 2, 3, 500)));
  EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 3723.5);
  platform::time::ScriptedRandom r({0.25, 0.75});
  platform::time::setRandom(&r);
  EXPECT_EQ(platform::time::random().next(), 0.25);
  EXPECT_EQ(platform::time::random().next(), 0.75);
  EXPECT_EQ(platform::time::random().next(), 0.25);
  platform::time::setRandom(nullptr);
  const double d = platform::time::random().next();
  EXPECT_GE(d, 0.0);
  EXPECT_LT(d, 1.0);
}

// Once the program quits (its event loops are leaving), a wait in a handler ends at once
// instead of turning every loop it starts into a spin until its time is up.
TEST_F(ClockTest, ASystemWaitEndsWhenTheProgramQuits) {
  qint64 waited = -1;
  QTimer::singleShot(0, [&] {
    QCoreApplication::exit(0);
    QElapsedTimer elapsed;
    elapsed.start();
    platform::time::SystemClock().wait(3000);
    waited = elapsed.elapsed();
  });
  QCoreApplication::exec();
  ASSERT_GE(waited, 0);
  EXPECT_LT(waited, 1000);
}
