// A resumed run's histories, rebuilt from the items its run logged before it stopped.
#include <gtest/gtest.h>

#include "MDIMainMenu/random/RandomChooser.h"

namespace randomtest {
namespace {

using randomplayer::LoggedItem;
using randomplayer::RandomChooser;

QStringList filled(const QStringList& history, int from, int to) {
  QStringList out;
  for (int i = from; i <= to && i < history.size(); ++i) out << history[i];
  return out;
}

TEST(ReplayLogged, SongsAndLegalIdsAsTheDrawLeftThem) {
  struct Case {
    const char* name;
    QList<LoggedItem> items;
    int top;              // MusicHistoryTop after the replay
    QStringList history;  // positions 2..top
    int legalIdArmed;
  };
  const Case cases[] = {
      {"songs in order; an event in minutes 16-55 arms the legal id",
       {{"M1", 20}, {"M2", 24}, {"M3", 28}}, 4, {"M1", "M2", "M3"}, 1},
      {"a legal id in its window disarms it; a stop-set entry is no draw",
       {{"M1", 50}, {"LL1", 57}, {"M2*", 58}, {"M2", 59}}, 3, {"M1", "M2"}, 0},
      {"a history full for the pool (4 songs) starts again",
       {{"M1", 1}, {"M2", 2}, {"M3", 3}, {"M4", 4}, {"M5", 5}}, 3, {"M4", "M5"}, 0},
      {"a run logged nothing", {}, 1, {}, 0},
  };
  randomplayer::RandomPools pools;
  pools.MusicPoolCount = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomChooser chooser;
    chooser.startRun();
    chooser.replaySongs(c.items, pools);
    EXPECT_EQ(chooser.MusicHistoryTop, c.top);
    EXPECT_EQ(filled(chooser.MusicHistory, 2, chooser.MusicHistoryTop), c.history);
    EXPECT_EQ(chooser.LegalIdArmed, c.legalIdArmed);
  }
}

TEST(ReplayLogged, RotationSpotsAsTheDrawLeftThem) {
  randomplayer::RandomPools pools;
  pools.RotationPoolCount = 3;
  const QStringList rotation = {"--Internal Random List--", "S1", "S2", "S3", ""};
  RandomChooser chooser;
  chooser.startRun();
  // Spots outside the rotation list and stop-set entries were never drawn.
  chooser.replaySpots({{"S1", 1}, {"M1", 2}, {"S2", 3}, {"S9", 4}, {"S3*", 5}}, pools, rotation);
  EXPECT_EQ(chooser.SpotHistoryNext, 3);
  EXPECT_EQ(filled(chooser.SpotHistory, 1, 2), (QStringList{"S1", "S2"}));
  // Replayed again (the rotation file read after the resume): the history starts again, and
  // a full cycle of the rotation starts it again too.
  chooser.replaySpots({{"S1", 1}, {"S2", 2}, {"S3", 3}}, pools, rotation);
  EXPECT_EQ(chooser.SpotHistoryNext, 2);
  EXPECT_EQ(filled(chooser.SpotHistory, 1, 2), (QStringList{"S3", ""}));
}

}  // namespace
}  // namespace randomtest
