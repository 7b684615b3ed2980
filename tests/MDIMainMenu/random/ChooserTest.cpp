// The choice of the next item, without the window: the order of songs, liners and breaks,
// the no-repeat passes, the spot rotation, the liner draw and the legal-ID hour.
#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "MDIMainMenu/random/RandomChooser.h"
#include "platform/time/Clock.h"

namespace {

using randomplayer::ChoiceSettings;
using randomplayer::ChosenItem;
using randomplayer::RandomChooser;
using randomplayer::RandomPools;

// A uniform sequence that repeats only after a long while (a small LCG), for draws whose
// exact values do not matter.
std::vector<double> spread(int n, unsigned seed = 7) {
  std::vector<double> v;
  unsigned x = seed;
  for (int i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v.push_back(((x >> 8) & 0xFFFF) / 65536.0);
  }
  return v;
}

struct Draws {
  RandomPools pools;
  QStringList rotation{"--Internal Random List--"};
  ChoiceSettings settings{3, 6, 2, 1, 1, 1, 1};
  RandomChooser chooser;
  QString last;  // the "Last Played" line
  std::unique_ptr<platform::time::ScriptedRandom> rnd;

  Draws(int songs, int liners, int legalIds, int spots, std::vector<double> values = spread(5000)) {
    pools.MusicPoolCount = songs;
    pools.MusicPool.resize(songs + 1);
    for (int i = 1; i <= songs; ++i) pools.MusicPool[i] = {"", "180", "M" + QString::number(i), "D", "Art", "T", "", ""};
    pools.LinerPoolCount = liners;
    pools.LinerPool.resize(liners + 1);
    for (int i = 1; i <= liners; ++i) pools.LinerPool[i].RecordId = "L" + QString(QChar('A' + i - 1));
    pools.LegalIdPoolCount = legalIds;
    pools.LegalIdPool.resize(legalIds + 1);
    for (int i = 1; i <= legalIds; ++i) {
      pools.LegalIdPool[i].RecordId = "LL" + QString::number(i);
      pools.LegalIdPool[i].Title = "Station";
    }
    pools.RotationPoolCount = spots;
    pools.RotationPool.resize(spots + 1);
    for (int i = 1; i <= spots; ++i) {
      rotation << "S" + QString::number(i);
      pools.RotationPool[i].ProductCode = QString(QChar('a' + i - 1));
    }
    rnd = std::make_unique<platform::time::ScriptedRandom>(std::move(values));
    platform::time::setRandom(rnd.get());
    chooser.startRun();
  }
  ~Draws() { platform::time::setRandom(nullptr); }

  QString next(int minute = 30, bool stopSetDue = false) {
    ChosenItem item;
    if (!chooser.choose(pools, rotation, settings, last, minute, stopSetDue, item)) return "(none)";
    last = " " + item.RecordId + "  " + item.ItemText1;
    return item.RecordId;
  }
  QStringList kinds(int n) {  // S song, L liner, P spot
    QStringList out;
    for (int i = 0; i < n; ++i) {
      const QString id = next();
      out << (id.startsWith('M') ? "S" : id.startsWith('L') ? "L" : id.startsWith('S') ? "P" : id);
    }
    return out;
  }
};

TEST(ChooserTest, RunOfSongsLinersAndBreaks) {
  struct Case {
    const char* name;
    ChoiceSettings settings;
    int spots;
    const char* kinds;
  };
  const Case cases[] = {
      // A regular liner due with the break plays first; the break then opens without its liner.
      {"worked run", {3, 6, 2, 1, 1, 1, 1}, 5, "S S S L S S S L P P L S S S L"},
      {"break-start liner", {4, 2, 2, 1, 1, 1, 0}, 5, "S S L P P S S L P S S L"},
      {"no break type", {3, 6, 2, 1, 0, 1, 1}, 5, "S S S L S S S L S S S L"},
      {"empty rotation", {3, 2, 2, 1, 1, 1, 1}, 0, "S S S L S S S L"},
      // One rotation entry: every break is that spot, its opening liner plays, no closing one.
      {"one spot", {5, 2, 2, 1, 1, 1, 1}, 1, "S S L P S S L P S S"},
      {"liners off", {2, 3, 2, 0, 1, 1, 1}, 5, "S S S P P S S S P S S S P"},
      {"internal breaks with type 2", {3, 6, 2, 1, 2, 1, 1}, 5, "S S S L S S S L P P L S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draws run(30, 3, 2, c.spots);
    run.settings = c.settings;
    const QStringList want = QString(c.kinds).split(' ');
    EXPECT_EQ(run.kinds(want.size()), want);
  }
}

TEST(ChooserTest, SongsPlayInPassesWithoutRepeats) {
  {
    SCOPED_TRACE("25 songs");
    Draws run(25, 3, 2, 0);
    run.settings = {1000, 1000, 2, 0, 0, 0, 0};
    QStringList pass;
    for (int i = 0; i < 24; ++i) pass << run.next();
    EXPECT_EQ(QSet<QString>(pass.begin(), pass.end()).size(), 24);
    const QString first = run.next();  // the first song of the next pass
    EXPECT_FALSE(pass.mid(13).contains(first)) << first.toStdString();
  }
  {
    SCOPED_TRACE("2 songs: every pass one song, so a song may play twice in a row");
    Draws run(2, 3, 2, 0, {0.1});
    run.settings = {1000, 1000, 2, 0, 0, 0, 0};
    EXPECT_EQ((QStringList{run.next(), run.next(), run.next()}), (QStringList{"M1", "M1", "M1"}));
  }
}

TEST(ChooserTest, TwoLinersAlternateAndLegalIdsAreNeverLiners) {
  Draws run(30, 3, 2, 0);
  run.pools.LinerPool[2].RecordId = "Ll9";  // a legal id among the liners is drawn again
  run.settings = {1, 1000, 2, 1, 0, 0, 0};
  QStringList liners;
  for (int i = 0; i < 12; ++i) {
    const QString id = run.next();
    if (id.startsWith('L')) liners << id;
  }
  ASSERT_EQ(liners.size(), 6);
  for (int i = 1; i < liners.size(); ++i) EXPECT_NE(liners[i], liners[i - 1]);
  EXPECT_FALSE(liners.contains("Ll9"));
}

TEST(ChooserTest, SpotRotationAndProducts) {
  {
    SCOPED_TRACE("max 2 with 5 spots: the third draw is consumed; a full history ends a break early");
    Draws run(30, 3, 2, 5);
    run.settings = {1000, 1, 2, 0, 1, 0, 0};
    QStringList ids;
    for (int i = 0; i < 12; ++i) ids << run.next();
    // song, 2 spots, song, then the cycle has 4 entries (one consumed) and ends the break empty.
    EXPECT_EQ(ids.mid(0, 4).join(' ').count('S'), 2 + 0);
    const QStringList firstBreak = ids.mid(1, 2);
    EXPECT_TRUE(firstBreak[0].startsWith('S') && firstBreak[1].startsWith('S'));
    EXPECT_NE(firstBreak[0], firstBreak[1]);
    EXPECT_EQ(run.chooser.SpotHistoryNext <= 5, true);
    int longest = 0, current = 0;
    for (const QString& id : ids) {
      current = id.startsWith('S') ? current + 1 : 0;
      longest = std::max(longest, current);
    }
    EXPECT_LE(longest, 2);
  }
  {
    SCOPED_TRACE("same product never in one break");
    Draws run(30, 3, 2, 4);
    for (int i = 1; i <= 4; ++i) run.pools.RotationPool[i].ProductCode = i <= 2 ? "X" : "";
    run.settings = {1000, 1, 3, 0, 1, 0, 0};
    QStringList breakIds;
    for (int i = 0; i < 60; ++i) {
      const QString id = run.next();
      if (id.startsWith('S')) {
        breakIds << id;
        continue;
      }
      EXPECT_FALSE(breakIds.contains("S1") && breakIds.contains("S2")) << breakIds.join(',').toStdString();
      breakIds.clear();
    }
  }
}

TEST(ChooserTest, OneLegalIdAnHour) {
  struct Step {
    int minute;
    const char* kind;  // "legal" or "other"
    bool notice;
  };
  struct Case {
    const char* name;
    int armed;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"10:55, 10:56, 10:58", 1, {{55, "other", false}, {56, "legal", true}, {58, "other", false}}},
      {"nothing from 10:56 until 11:07", 1, {{55, "other", false}, {7, "legal", false}, {8, "other", false}}},
      {"opened at 10:57", 0, {{57, "other", false}, {5, "other", false}, {20, "other", false}, {56, "legal", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draws run(30, 3, 2, 0);
    run.settings = {1000, 1000, 2, 0, 0, 0, 0};
    run.chooser.LegalIdArmed = c.armed;
    for (const Step& s : c.steps) {
      ChosenItem item;
      ASSERT_TRUE(run.chooser.choose(run.pools, run.rotation, run.settings, run.last, s.minute, false, item));
      EXPECT_EQ(item.RecordId.startsWith("LL") ? "legal" : "other", std::string(s.kind)) << s.minute;
      EXPECT_EQ(item.LegalIdNotice, s.notice) << s.minute;
      if (item.RecordId.startsWith("LL")) {
        EXPECT_EQ(item.ItemText1, "Station");
        EXPECT_FALSE(item.HasLength);
      }
    }
  }
}

TEST(ChooserTest, SettingsLoweredMidRunAndStopSetsKeepTheRules) {
  {
    SCOPED_TRACE("a setting lowered below the counter still gives liners and breaks");
    Draws run(30, 3, 2, 5);
    run.settings = {10, 20, 2, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) run.next();
    run.settings.SongsBetweenLiners = 3;  // refreshed with six songs since the last liner
    run.settings.SongsBetweenBreaks = 4;
    EXPECT_TRUE(run.next().startsWith('L'));
    EXPECT_TRUE(run.next().startsWith('S'));
  }
  {
    SCOPED_TRACE("no legal id while a stop set is due; the id waits armed");
    Draws run(30, 3, 2, 0);
    run.settings = {1000, 1000, 2, 0, 0, 0, 0};
    run.chooser.LegalIdArmed = 1;
    EXPECT_TRUE(run.next(57, true).startsWith('M'));
    EXPECT_EQ(run.chooser.LegalIdArmed, 1);
    EXPECT_TRUE(run.next(58, false).startsWith("LL"));
  }
  {
    SCOPED_TRACE("pools beyond the history sizes");
    Draws run(2600, 3, 2, 0);
    run.settings = {100000, 100000, 2, 0, 0, 0, 0};
    run.chooser.MusicHistory = {"", ""};
    for (int i = 2; i <= 2550; ++i) run.chooser.MusicHistory << "X" + QString::number(i);
    run.chooser.MusicHistoryTop = 2550;
    EXPECT_TRUE(run.next().startsWith('M'));
    EXPECT_EQ(run.chooser.MusicHistoryTop, 2551);
  }
}

}  // namespace
