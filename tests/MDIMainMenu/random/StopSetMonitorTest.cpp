// The monitor's part in the scheduled stop sets: the day template of a new date, the notice
// while a day template waits for its day, and the scan that marks the local break due this
// minute. Items never end here (the engine is not rendered), so every tick only monitors.
#include <QFile>
#include <QRegularExpression>

#include "RandomFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

const QDate kMonday(2026, 1, 5);
const QDate kTuesday(2026, 1, 6);
const QDate kWednesday(2026, 1, 7);

QDateTime at(const QDate& day, int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); }

class StopSetMonitor : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    smallCatalogue();
    spot("S10", "Acme Hardware");
    for (const char* id : {"M1", "M2", "LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 2000);
    // Scheduled stop sets (BreakType 2).
    settings("\"0\"\r\n\"3\"\r\n\"6\"\r\n\"5\"\r\n\"0\"\r\n\"0\"\r\n\"2\"\r\n\"0\"\r\n\"0\"\r\n\"20\"\r\n");
    records::writeTemplate("MON.TPD", {{"10:01 AM", "****LOCAL BREAK***"}, {"S10", "Acme Hardware"}});
    records::writeTemplate("TUE.TPD", {{"12:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {"10:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"}});
    records::writeTemplate("WED.TPD", {{"10:01 AM", "****LOCAL BREAK***"}, {"S10", "Acme Hardware"}});
  }

  // A run started at `when` on the template chosen in the frame.
  RandomForm1& run(const QString& name, const QDateTime& when) {
    clock.set(when);
    records::writeClearedRestartRecord();
    open();
    RandomForm1& p = player();
    p.StopSetTemplate = name;
    event([&] { p.Done_Click(); });
    event([&] { p.Start.click(); });
    EXPECT_EQ(p.RunActive, 1);
    return p;
  }
  // Monitor ticks.
  void tick(int n = 1) { clock.advance(210 * n); }
  // Sets the clock, then ticks once.
  void tickAt(const QDateTime& when) {
    clock.set(when);
    tick();
  }
  static QStringList list7() { return items(forms::get<RandomForm1>().List7); }
  static void touch(const QString& winPath, const QDateTime& when) {
    QFile f(QString::fromStdString(platform::fs::resolve(winPath).string()));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }
};

const QStringList kTuesdayList = {"-top-", "12:01 AM", "S10", "10:01 AM", "S10"};

TEST_F(StopSetMonitor, ADayTemplateSwitchesAtTheFirstTickOfANewDate) {
  struct Case {
    const char* name;
    QDateTime before, after;  // the last tick of Monday, the first of Tuesday
  } cases[] = {
      {"at 00:00", at(kMonday, 23, 59, 59), at(kTuesday, 0, 0, 0)},
      {"the clock jumps past the minute 00:00", at(kMonday, 23, 59, 30), at(kTuesday, 0, 2, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    RandomForm1& p = run("MON.TPD", c.before.addSecs(-20));
    tickAt(c.before);
    EXPECT_EQ(p.StopSetTemplate, "MON.TPD");
    EXPECT_EQ(list7(), (QStringList{"-top-", "10:01 AM", "S10"}));
    tickAt(c.after);
    EXPECT_EQ(p.StopSetTemplate, "TUE.TPD");
    EXPECT_EQ(lines(paths::ResetDta()), (QStringList{"\"1\"", "\"RANDOM\"", "\"TUE.TPD\"", "\"\""}));
    EXPECT_EQ(list7(), kTuesdayList) << "emptied and loaded again";
    EXPECT_EQ(p.Label8.Caption(), "Stop Sets: TUE.TPD");
    EXPECT_EQ(p.StopSetCount, 5);
    EXPECT_FALSE(p.Label9.Visible());
    EXPECT_EQ(p.StopSetDue, 0);
    EXPECT_EQ(items(p.List6), QStringList{"-- error log --"});
    // Once a night: the next ticks find the names matching.
    p.StopSetTemplate = "TUE.TPD";
    tick(5);
    EXPECT_EQ(list7(), kTuesdayList);
  }
}

TEST_F(StopSetMonitor, TheMidnightReloadNeverStopsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    QStringList list7;
    QString errorLine;  // what the error list and the error log get
  } cases[] = {
      {"the new day's template is missing", [] { platform::fs::Kill("C:\\ZDTEMPLT\\TUE.TPD"); }, {"-top-"}, ""},
      {"the restart record cannot be written", [] { platform::fs::injectFault(paths::ResetDta(), 70); },
       kTuesdayList, "C:\\ZEDRA\\RESET.DTA Not Written: Permission denied (70)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    records::writeTemplate("TUE.TPD", {{"12:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {"10:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"}});
    if (exists(paths::ZdErrorLog())) platform::fs::Kill(paths::ZdErrorLog());
    RandomForm1& p = run("MON.TPD", at(kMonday, 23, 59, 50));
    tick();
    c.damage();
    tickAt(at(kTuesday, 0, 0, 5));  // an unscripted box would fail the test
    platform::fs::clearFaults();
    EXPECT_EQ(p.StopSetTemplate, "TUE.TPD");
    EXPECT_EQ(list7(), c.list7);
    if (c.errorLine.isEmpty()) {
      EXPECT_EQ(p.TemplateMissing, 1);
      EXPECT_TRUE(p.Label9.Visible());
      EXPECT_TRUE(p.Label9.Caption().contains("THE TEMPLATE TUE.TPD WAS NOT FOUND")) << p.Label9.Caption().toStdString();
    } else {
      EXPECT_EQ(p.List6.List(1), c.errorLine);
      EXPECT_EQ(lines(paths::ZdErrorLog()).size(), 1);
      EXPECT_TRUE(lines(paths::ZdErrorLog()).value(0).endsWith(" " + c.errorLine + "\""));
    }
    EXPECT_EQ(p.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying) << "the run goes on";
    tick(3);
    EXPECT_EQ(p.StopSetDue, 0);
  }
}

TEST_F(StopSetMonitor, ATemplateForTomorrowWaitsForItsDay) {
  RandomForm1& p = run("WED.TPD", at(kTuesday, 10, 0, 50));
  tick();
  EXPECT_EQ(p.Text7.Text(), "WAITING UNTIL MIDNIGHT");
  EXPECT_TRUE(p.Label9.Visible());
  EXPECT_EQ(p.Label9.Caption(),
            " NO SCHEDULED PLAYBACK WILL TAKE PLACE TODAY. THE CURRENT DAY DOES NOT MATCH THE TEMPLATE IN USE.  "
            "TEMPLATE IN USE = WED, WHILE TODAY = TUE. LOADING OF THE NEXT DAY WILL BE ATTEMPTED AT MIDNIGHT!");
  tickAt(at(kTuesday, 10, 1, 0));
  EXPECT_EQ(list7(), (QStringList{"-top-", "10:01 AM", "S10"})) << "no scan on the wrong day";
  EXPECT_EQ(p.StopSetDue, 0);

  tickAt(at(kTuesday, 23, 59, 59));
  tickAt(at(kWednesday, 0, 0, 0));
  EXPECT_EQ(p.StopSetTemplate, "WED.TPD") << "the names match: no switch";
  EXPECT_FALSE(p.Label9.Visible());
  EXPECT_EQ(p.Text7.Text(), "SCANNING STOP SETS");
  tickAt(at(kWednesday, 10, 1, 0));
  EXPECT_EQ(list7(), (QStringList{"-top-", "10:01 AM*", "S10"}));
  EXPECT_EQ(p.StopSetDue, 1);
}

TEST_F(StopSetMonitor, TheScanMarksEachLocalBreakOncePerLoad) {
  records::writeTemplate("EVENT.TPL", {{"10:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {"10:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {"10:02 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"}});
  RandomForm1& p = run("EVENT.TPL", at(kMonday, 10, 0, 59));
  tick();
  EXPECT_TRUE(p.Text7.Visible());
  EXPECT_EQ(p.Text7.Text(), "SCANNING STOP SETS");
  EXPECT_EQ(p.StopSetDue, 0);

  // Two local breaks of one minute: both marked in one tick, the later one due.
  tickAt(at(kMonday, 10, 1, 0));
  EXPECT_EQ(list7(), (QStringList{"-top-", "10:01 AM*", "S10", "10:01 AM*", "S10", "10:02 AM", "S10"}));
  EXPECT_EQ(p.StopSetDue, 1);
  EXPECT_EQ(p.StopSetIndex, 3);
  EXPECT_EQ(p.Text7.Text(), "10:01 AM Break Up Next");

  // One whose minute comes while another is due is marked and takes the index.
  tickAt(at(kMonday, 10, 2, 0));
  EXPECT_EQ(list7().value(5), "10:02 AM*");
  EXPECT_EQ(p.StopSetIndex, 5);
  EXPECT_EQ(p.Text7.Text(), "10:02 AM Break Up Next");

  // A custom template is never switched, and its marks hold on the following days.
  p.StopSetDue = 0;  // as the end of the stop set leaves it
  tickAt(at(kMonday, 23, 59, 59));
  tickAt(at(kTuesday, 0, 0, 0));
  tickAt(at(kTuesday, 10, 1, 0));
  tickAt(at(kTuesday, 10, 2, 0));
  EXPECT_EQ(p.StopSetTemplate, "EVENT.TPL");
  EXPECT_EQ(list7(), (QStringList{"-top-", "10:01 AM*", "S10", "10:01 AM*", "S10", "10:02 AM*", "S10"}));
  EXPECT_EQ(p.StopSetDue, 0);
  EXPECT_EQ(p.Text7.Text(), "SCANNING STOP SETS");
}

TEST_F(StopSetMonitor, ALocalBreakPlaysItsEntriesInItsMinute) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  writeWav("D:\\ZDWAVE\\S10.wav", 1000);
  records::writeTemplate("EVENT.TPL", {{"10:01 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"},
                                       {"10:30 AM", "****LOCAL BREAK***"},
                                       {"S10", "Acme Hardware"}});
  RandomForm1& p = run("EVENT.TPL", at(kMonday, 10, 0, 55));
  const QString dayLog = "C:\\ZDTEMPLT\\Mon.LOG";
  // The songs of 2 s play on through the minute; the one playing at 10:01 is followed by the set.
  for (int t = 0; t < 12000; t += 10) {
    platform::audio::AudioEngine::instance().render(441);
    clock.advance(10);
  }
  const QStringList logged = lines(dayLog);
  QStringList ids;
  QList<QTime> times;
  for (const QString& l : logged) {
    ids << l.section(',', 2, 2).remove('"');
    times << QTime::fromString(l.section(',', 1, 1).remove('"'), "hh:mm:ss AP");
  }
  const QStringList spots = ids.filter(QRegularExpression("^S10"));
  const qsizetype set = spots.isEmpty() ? -1 : ids.indexOf(spots.first());
  ASSERT_GE(set, 1) << ids.join(' ').toStdString();
  EXPECT_EQ(spots.size(), 1) << "the set ends at the next local break";
  EXPECT_EQ(times[set].hour(), 10);
  EXPECT_EQ(times[set].minute(), 1) << "played in its minute";
  EXPECT_LT(times[set - 1], QTime(10, 1)) << "after the item playing when it fell due";
  EXPECT_GT(ids.size(), set + 1) << "the choice goes on after the set";
  EXPECT_EQ(p.StopSetDue, 0);
  EXPECT_EQ(items(p.List7).value(1), "10:01 AM*");
  EXPECT_EQ(items(p.List7).value(3), "10:30 AM");
}

TEST_F(StopSetMonitor, AResumeStartsFromTheDateOfTheRestartRecord) {
  struct Case {
    const char* name;
    QDateTime written;  // RESET.DTA's file time
    QString template_;  // after the first tick
    QStringList list7;
  } cases[] = {
      {"stopped before midnight, resumed after", at(kMonday, 23, 58), "TUE.TPD", kTuesdayList},
      {"stopped and resumed on Tuesday", at(kTuesday, 0, 1), "MON.TPD", {"-top-", "10:01 AM", "S10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    clock.set(at(kTuesday, 0, 3));
    put(paths::ResetDta(), "\"1\"\r\n\"RANDOM\"\r\n\"MON.TPD\"\r\n\"\"\r\n");
    put(paths::ResetOnDta(), "\"1\"\r\n");
    touch(paths::ResetDta(), c.written);
    open();
    RandomForm1& p = player();
    EXPECT_EQ(p.RunActive, 1);
    EXPECT_EQ(p.StopSetTemplate, "MON.TPD");
    tick();
    EXPECT_EQ(p.StopSetTemplate, c.template_);
    EXPECT_EQ(lines(paths::ResetDta()).value(2), "\"" + c.template_ + "\"");
    EXPECT_EQ(list7(), c.list7);
  }
}

}  // namespace
}  // namespace randomtest
