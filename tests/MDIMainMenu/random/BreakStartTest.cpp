// A break (an internal spot break or a stop set) never starts under the last song: when one is
// due, the hand-back leaves the song on channel 2 to play out, and the break starts when it
// ends. Real players on short generated files, the engine rendered by the test.
#include <QCoreApplication>
#include <memory>

#include "RandomFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Templates.h"

namespace randomtest {
namespace {

using platform::audio::MediaPlayer;

class BreakStartTest : public RandomTest {
 protected:
  void SetUp() override {
    RandomTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 1000);
    for (const char* id : {"S1", "S2", "S3"}) {
      writeRecord(id, {"3.0", id, "D", QString("Account ") + id, "Sale", "01-01-26", "12-31-27", id, "J", "30"});
      writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 3000);
    }
    put(paths::RotatWinDta(), "\"S1\",\"Sale\"\r\n\"S2\",\"Sale\"\r\n\"S3\",\"Sale\"\r\n\"\",\"\"\r\n");
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 20)));
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    RandomTest::TearDown();
  }

  // `n` songs M1..Mn of `seconds` each on drive D; the draws walk through the pool.
  void songs(int n, double seconds) {
    for (int i = 1; i <= n; ++i) {
      const QString id = "M" + QString::number(i);
      writeRecord(id, {QString::number(seconds), id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
      writeWav("D:\\ZDWAVE\\" + id + ".wav", static_cast<int>(seconds * 1000));
    }
    std::vector<double> v;
    for (int i = 0; i < 997; ++i) v.push_back(((i * 7919) % 997) / 997.0);
    rnd = std::make_unique<platform::time::ScriptedRandom>(v);
    platform::time::setRandom(rnd.get());
  }
  RandomForm1& startRun(const QString& overlap, const QString& stopSets = QString()) {
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, overlap);
    records::writeClearedRestartRecord();
    open();
    RandomForm1& p = player();
    if (!stopSets.isEmpty()) {
      p.StopSetTemplate = stopSets;
      event([&] { p.Done_Click(); });
    }
    event([&] { p.Start.click(); });
    return p;
  }

  static QString idOn(const MediaPlayer& mm) {
    const QString f = mm.FileName();
    return f.mid(f.lastIndexOf('\\') + 1).section('.', 0, 0);
  }
  // A break's item: a spot, or a liner (liners between songs are off in these runs).
  static bool breakItem(const QString& id) { return id.startsWith('S') || id == "LA" || id == "LB"; }

  // Plays `ms` in steps of 10 ms; notes each step at which a break's item sounds with another
  // item, each break item's start, and the longest silence before one.
  void watch(int ms) {
    auto& p = player();
    int silent = 0;
    QString last1, last2;
    for (int done = 0; done < ms; done += 10) {
      platform::audio::AudioEngine::instance().render(441);
      clock.advance(10);
      QCoreApplication::sendPostedEvents();
      // The overlap timer's tick may come before the monitor's once the outgoing song ends.
      if (overlapTickFirst && p.ChannelPhase == 2 && p.MMControl1.Mode() == MediaPlayer::ModeStopped)
        event([&] { p.Timer3_Timer(); });
      const bool on1 = p.MMControl1.Mode() == MediaPlayer::ModePlaying;
      const bool on2 = p.MMControl2.Mode() == MediaPlayer::ModePlaying;
      const QString id1 = on1 ? idOn(p.MMControl1) : QString(), id2 = on2 ? idOn(p.MMControl2) : QString();
      const QString both = id1 + "+" + id2;
      if (on1 && on2 && (breakItem(id1) || breakItem(id2)) && !together.contains(both)) together << both;
      for (const auto& [id, last] : {std::pair{id1, &last1}, std::pair{id2, &last2}}) {
        if (!id.isEmpty() && id != *last && breakItem(id)) {
          breakStarts << id;
          longestWait = std::max(longestWait, silent);
        }
        if (!id.isEmpty() && id != *last && last == &last2 && id.startsWith('M')) ++songsOnChannel2;
        *last = id;
      }
      silent = on1 || on2 ? 0 : silent + 10;
      longestSilence = std::max(longestSilence, silent);
    }
  }
  static QStringList loggedIds() {
    QStringList v;
    for (const QString& l : lines("C:\\ZDTEMPLT\\Mon.LOG")) v << l.section(',', 2, 2).remove('"');
    return v;
  }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
  QStringList together;
  QStringList breakStarts;
  int longestWait = 0;  // ms of silence before a break's item
  int longestSilence = 0;  // ms with no channel playing
  bool overlapTickFirst = false;
  int songsOnChannel2 = 0;
};

// Break type 1, the song before each break started as an overlap on channel 2 (two songs
// between breaks): each break's first item waits for that song, and no break item sounds under
// another item. Each spot is logged once.
TEST_F(BreakStartTest, AnInternalBreakWaitsForTheSongOnChannelTwo) {
  struct Case {
    const char* what;
    const char* overlap;
    QByteArray settings;  // RANDDATA.DTA
    int breakFirstItems;  // items a break starts with before the first spot
    int seconds;          // played: three breaks or more
  } const cases[] = {
      {"overlap 2", "2", "0\r\n100\r\n2\r\n2\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n", 0, 130},
      {"overlap 5", "5", "0\r\n100\r\n2\r\n2\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n", 0, 130},
      {"overlap 3, four songs between breaks", "3", "0\r\n100\r\n4\r\n2\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n", 0,
       230},
      {"overlap 3, a liner opening each break", "3", "0\r\n100\r\n2\r\n2\r\n1\r\n0\r\n1\r\n1\r\n0\r\n0\r\n", 1,
       130},
      // Scheduled stop sets, with internal breaks beside them by the song count.
      {"break type 2, overlap 4", "4", "0\r\n100\r\n2\r\n2\r\n0\r\n0\r\n2\r\n0\r\n0\r\n0\r\n", 0, 130},
      {"break type 2, overlap 6, a liner opening each break", "6",
       "0\r\n100\r\n2\r\n2\r\n1\r\n0\r\n2\r\n1\r\n0\r\n0\r\n", 1, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::runResetHooks();
    together.clear();
    breakStarts.clear();
    longestWait = 0;
    songsOnChannel2 = 0;
    try {
      platform::fs::Kill("C:\\ZDTEMPLT\\Mon.LOG");
    } catch (const platform::fs::FileError&) {
    }
    settings(c.settings);
    // Songs long enough that the one on channel 2 outlives the competing-overlap guard.
    songs(20, 20);
    auto& p = startRun(c.overlap);
    watch(c.seconds * 1000);
    EXPECT_EQ(together, QStringList());
    EXPECT_GE(songsOnChannel2, 3);
    // Three breaks or more, each started at once when the song before it ended.
    EXPECT_GE(breakStarts.size(), 3 * (2 + c.breakFirstItems));
    EXPECT_LE(longestWait, 220);
    QStringList spotsStarted, spotsLogged;
    for (const QString& id : breakStarts)
      if (id.startsWith('S')) spotsStarted << id;
    for (const QString& id : loggedIds())
      if (id.startsWith('S')) spotsLogged << id;
    EXPECT_EQ(spotsLogged, spotsStarted);
    event([&] { p.EndRunCommand.click(); });
  }
}

// The song the overlap tick draws cannot play (its audio is gone), and that draw makes the
// break due: the call's next try is the break's spot, which waits for the song on channel 1 to
// end and then starts alone, never on channel 2 under it.
TEST_F(BreakStartTest, ABreakMadeDueByTheOverlapTicksFailedDrawWaitsForTheSongOnAir) {
  settings("0\r\n100\r\n2\r\n2\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
  songs(20, 20);
  auto& p = startRun("3");
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  const QString onAir = idOn(p.MMControl1);
  ASSERT_EQ(p.Chooser.SongsSinceBreak, 1);
  // Every other song's audio gone: the overlap tick's draw fails and counts the second song.
  for (int i = 1; i <= 20; ++i)
    if ("M" + QString::number(i) != onAir) platform::fs::Kill("D:\\ZDWAVE\\M" + QString::number(i) + ".wav");
  watch(25 * 1000);
  EXPECT_TRUE(items(p.List6).join(' ').contains("= Empty!!!")) << "the overlap tick drew a song that cannot play";
  EXPECT_EQ(together, QStringList());
  ASSERT_FALSE(breakStarts.isEmpty());
  EXPECT_TRUE(breakStarts[0].startsWith('S')) << breakStarts.join(' ').toStdString();
  EXPECT_LE(longestWait, 220) << "the spot starts as the song ends";
  event([&] { p.EndRunCommand.click(); });
}

// A stop set marked due while the song before it plays on channel 2: the hand-back leaves that
// song to play out, and the stop set starts when it ends.
TEST_F(BreakStartTest, AStopSetDueWaitsForTheSongOnChannelTwo) {
  settings("0\r\n100\r\n6\r\n5\r\n0\r\n0\r\n2\r\n0\r\n0\r\n0\r\n");
  records::writeTemplate("MON.TPD", {{"10:01 AM", "****LOCAL BREAK***"}, {"S1", "Sale"}, {"S2", "Sale"}});
  songs(20, 30);
  auto& p = startRun("3", "MON.TPD");
  // The first song ends at 10:00:50; the second, started on channel 2 at 10:00:46, ends at
  // 10:01:16, and the stop set is marked due at 10:01.
  watch(70 * 1000);
  EXPECT_EQ(together, QStringList());
  EXPECT_EQ(breakStarts.mid(0, 2), QStringList({"S1", "S2"}));
  EXPECT_LE(longestWait, 220);
  // A stop set's entries are logged with the "*" their list lines carry.
  EXPECT_EQ(loggedIds().count("S1*"), 1);
  EXPECT_EQ(loggedIds().count("S2*"), 1);
  event([&] { p.EndRunCommand.click(); });
}

// The same, with the overlap timer's tick coming first when the first song ends: it closes that
// song's channel before the monitor sees it end. The stop set still starts as soon as the song
// on channel 2 ends, and the run goes on after it: the monitor never waits on a channel that
// has ended.
TEST_F(BreakStartTest, AStopSetDueAfterTheOverlapTickClosedTheOutgoingSongStartsWhenTheSongEnds) {
  settings("0\r\n100\r\n6\r\n5\r\n0\r\n0\r\n2\r\n0\r\n0\r\n0\r\n");
  records::writeTemplate("MON.TPD", {{"10:01 AM", "****LOCAL BREAK***"}, {"S1", "Sale"}, {"S2", "Sale"}});
  songs(20, 30);
  overlapTickFirst = true;
  auto& p = startRun("3", "MON.TPD");
  watch(120 * 1000);
  EXPECT_EQ(together, QStringList());
  EXPECT_EQ(breakStarts.mid(0, 2), QStringList({"S1", "S2"}));
  EXPECT_LE(longestWait, 220);
  // The set's end starts the next choice a tick or two later; a stall was the rest of the run.
  EXPECT_LE(longestSilence, 1000);
  EXPECT_EQ(loggedIds().count("S1*"), 1);
  EXPECT_EQ(loggedIds().count("S2*"), 1);
  event([&] { p.EndRunCommand.click(); });
}

}  // namespace
}  // namespace randomtest
