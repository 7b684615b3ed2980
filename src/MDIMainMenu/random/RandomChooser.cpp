#include "MDIMainMenu/random/RandomChooser.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Clock.h"

namespace randomplayer {

namespace {

enum class Step { ChooseNext, MusicDraw, BreakDecision, SpotDraw, EndBreak, LinerChoice };

// Every redraw ends by the pass, cycle and draw limits; this bound only stops a pool whose
// rows cannot satisfy them (every row without an id), so that a call always returns.
constexpr int kMaxSteps = 100000;

// A counter set "to the setting" must compare as reached, also for a fractional setting.
int reached(double setting) { return static_cast<int>(std::ceil(setting)); }

void clearPositions(QStringList& list, int from, int to) {
  for (int i = std::max(from, 0); i <= to && i < list.size(); ++i) list[i].clear();
}

bool matchesUpTo(const QStringList& list, int last, const QString& value) {
  for (int i = 1; i <= last && i < list.size(); ++i)
    if (list[i] == value) return true;
  return false;
}

QChar firstShown(const QString& line) {
  for (QChar c : line)
    if (c != u' ') return c;
  return {};
}

}  // namespace

void RandomChooser::ensure(QStringList& list, int position) {
  while (list.size() <= position) list.append(QString());
}

void RandomChooser::startRun() {
  SongsSinceLiner = 0;
  SongsSinceBreak = 0;
  BreakSpotCount = 1;
  MusicHistoryTop = 1;
  SpotHistoryNext = 1;
}

namespace {
bool drawnItem(const QString& id) { return !id.isEmpty() && !id.endsWith(u'*'); }
}  // namespace

void RandomChooser::replaySongs(const QList<LoggedItem>& items, const RandomPools& pools) {
  ensure(MusicHistory, 2500);
  for (const LoggedItem& item : items) {
    const QString& id = item.RecordId;
    noteMinute(item.Minute);
    if (!drawnItem(id)) continue;
    if (id.startsWith(QLatin1String("LL"), Qt::CaseInsensitive)) {
      if (item.Minute >= 56 || item.Minute <= 15) LegalIdArmed = 0;
    } else if (id[0].toUpper() == u'M') {
      if (MusicHistoryTop >= pools.MusicPoolCount) {
        clearPositions(MusicHistory, 1, MusicHistoryTop);
        MusicHistoryTop = 1;
      }
      ++MusicHistoryTop;
      ensure(MusicHistory, MusicHistoryTop);
      MusicHistory[MusicHistoryTop] = id;
    }
  }
}

void RandomChooser::replaySpots(const QList<LoggedItem>& items, const RandomPools& pools,
                                const QStringList& rotationIds) {
  ensure(SpotHistory, 1000);
  clearPositions(SpotHistory, 1, SpotHistoryNext);
  SpotHistoryNext = 1;
  const int rotation = pools.RotationPoolCount;
  if (rotation < 2) return;  // one spot is never drawn against a history
  for (const LoggedItem& item : items) {
    if (!drawnItem(item.RecordId) || rotationIds.indexOf(item.RecordId, 1) < 1) continue;
    if (SpotHistoryNext >= rotation) {
      clearPositions(SpotHistory, 1, SpotHistoryNext);
      SpotHistoryNext = 1;
    }
    ensure(SpotHistory, SpotHistoryNext);
    SpotHistory[SpotHistoryNext] = item.RecordId;
    ++SpotHistoryNext;
  }
}

int RandomChooser::draw(int n) {
  const double r = platform::time::random().next();
  return std::clamp(static_cast<int>(std::floor(n * r + 1)), 1, std::max(n, 1));
}

int RandomChooser::drawSingle(int n) {
  const float r = static_cast<float>(platform::time::random().next());
  return std::clamp(static_cast<int>(std::floor(static_cast<float>(n) * r + 1.0f)), 1, std::max(n, 1));
}

void RandomChooser::noteMinute(int minute) {
  if (minute >= 16 && minute <= 55) LegalIdArmed = 1;
}

bool RandomChooser::choose(const RandomPools& pools, const QStringList& rotationIds, const ChoiceSettings& s,
                           const QString& lastPlayedLine, int minute, bool stopSetDue, ChosenItem& out) {
  out = ChosenItem{};

  // The legal-ID window: one legal id an hour, in minutes 56 to 59 or, when no event came
  // then, in minutes 0 to 15, once an event came in minutes 16 to 55. Not inside a stop set:
  // the id waits, armed, for the first event after it.
  noteMinute(minute);
  if (!stopSetDue && LegalIdArmed == 1 && pools.LegalIdPoolCount >= 1 && (minute >= 56 || minute <= 15)) {
    const LinerRow row = pools.LegalIdPool.value(draw(pools.LegalIdPoolCount));
    out.RecordId = row.RecordId;
    out.AudioDrive = row.AudioDrive;
    out.ItemText1 = row.Title;
    out.ItemText2 = row.AnnouncerCode;
    out.LegalIdNotice = minute >= 56;
    LegalIdArmed = 0;
    SongsSinceLiner = 0;
    return true;
  }

  Step step = Step::ChooseNext;
  if (BreakStartLinerDone == 1) {
    BreakStartLinerDone = 0;
    SongsSinceLiner = 0;
    step = Step::SpotDraw;
  }

  // Values of this call only.
  QStringList recentSongs;
  int songComparisons = 0;
  int spotDraws = 0;
  int linerDraws = 0;

  const int maxSpots = std::max(0, static_cast<int>(s.MaxSpotsPerBreak));
  ensure(MusicHistory, 2500);
  ensure(SpotHistory, 1000);
  ensure(ProductHistory, 20);

  for (int guard = 0; guard < kMaxSteps; ++guard) {
    switch (step) {
      case Step::ChooseNext:
        if (SongsSinceLiner >= s.SongsBetweenLiners && s.LinerPlaybackOn != 0)
          step = Step::LinerChoice;
        else if (SongsSinceLiner < s.SongsBetweenLiners && SongsSinceBreak < s.SongsBetweenBreaks)
          step = Step::MusicDraw;
        else
          step = Step::BreakDecision;
        break;

      case Step::MusicDraw: {
        const MusicRow row = pools.MusicPool.value(draw(pools.MusicPoolCount));
        if (MusicHistoryTop > 12) {
          ensure(MusicHistory, MusicHistoryTop);
          recentSongs = MusicHistory.mid(MusicHistoryTop - 10, 11);
        }
        if (MusicHistoryTop >= pools.MusicPoolCount) {
          clearPositions(MusicHistory, 1, MusicHistoryTop);
          MusicHistoryTop = 1;
          step = Step::ChooseNext;
          break;
        }
        bool repeat = false;
        for (int i = 1; i <= MusicHistoryTop; ++i) {
          ++songComparisons;
          if (i < MusicHistory.size() && MusicHistory[i] == row.RecordId) {
            if (songComparisons >= 1500) {
              clearPositions(MusicHistory, 1, MusicHistoryTop);
              MusicHistoryTop = 1;
            }
            repeat = true;
            break;
          }
        }
        if (repeat || (pools.MusicPoolCount >= 20 && recentSongs.contains(row.RecordId))) {
          step = Step::ChooseNext;
          break;
        }
        ++SongsSinceLiner;
        ++SongsSinceBreak;
        ++MusicHistoryTop;
        ensure(MusicHistory, MusicHistoryTop);
        MusicHistory[MusicHistoryTop] = row.RecordId;
        out.RecordId = row.RecordId;
        out.AudioDrive = row.AudioDrive;
        out.ItemText1 = row.Artist;
        out.ItemText2 = row.Title;
        out.LengthSeconds = row.LengthSeconds;
        out.HasLength = true;
        return true;
      }

      case Step::BreakDecision:
        // No breaks, or none to draw (settings read again after a load that found no rotation
        // list): a liner that is due still goes through the liner choice, which passes it
        // when liners are off; straight back to ChooseNext would come here again for ever.
        if (s.BreakType == 0 || pools.RotationPoolCount < 1) {
          SongsSinceBreak = 0;
          step = SongsSinceLiner >= s.SongsBetweenLiners ? Step::LinerChoice : Step::ChooseNext;
        } else if (SongsSinceBreak < s.SongsBetweenBreaks) {
          step = Step::LinerChoice;  // the decision came here for a liner
        } else if (firstShown(lastPlayedLine) == u'L' || firstShown(lastPlayedLine) == u'l') {
          step = Step::SpotDraw;  // a liner or legal id already opens the break
        } else if (s.LinerAtBreakStart == 1 && BreakSpotCount == 1 && s.LinerPlaybackOn != 0) {
          BreakStartLinerDone = 1;
          SongsSinceLiner = reached(s.SongsBetweenLiners);
          step = Step::LinerChoice;
        } else {
          step = Step::SpotDraw;
        }
        break;

      case Step::SpotDraw: {
        if (s.BreakType == 0) {
          SongsSinceBreak = 0;
          step = SongsSinceLiner >= s.SongsBetweenLiners ? Step::LinerChoice : Step::ChooseNext;
          break;
        }
        const int n = pools.RotationPoolCount;
        if (n == 1) {
          const RotationRow row = pools.RotationPool.value(1);
          out.RecordId = rotationIds.value(1);
          out.AudioDrive = row.AudioDrive;
          out.ItemText1 = row.Account;
          out.ItemText2 = row.Title;
          out.LengthSeconds = row.LengthSeconds;
          out.HasLength = true;
          SongsSinceBreak = 0;
          BreakSpotCount = 1;
          return true;
        }
        const int k = drawSingle(n);
        const RotationRow row = pools.RotationPool.value(k);
        const QString id = rotationIds.value(k);
        if (SpotHistoryNext >= n) {  // the rotation cycle is complete
          clearPositions(SpotHistory, 1, SpotHistoryNext);
          SpotHistoryNext = 1;
          clearPositions(ProductHistory, 1, maxSpots);
          step = Step::EndBreak;
          break;
        }
        if (++spotDraws >= 50) {
          clearPositions(SpotHistory, 1, n);
          clearPositions(ProductHistory, 1, maxSpots);
          SpotHistoryNext = 1;
          spotDraws = 1;
          step = Step::EndBreak;
          break;
        }
        if (matchesUpTo(SpotHistory, SpotHistoryNext, id)) break;  // draw again
        if (!row.ProductCode.isEmpty() && matchesUpTo(ProductHistory, BreakSpotCount, row.ProductCode)) break;
        ensure(ProductHistory, BreakSpotCount);
        ensure(SpotHistory, SpotHistoryNext);
        ProductHistory[BreakSpotCount] = row.ProductCode;
        SpotHistory[SpotHistoryNext] = id;
        ++SpotHistoryNext;
        if (BreakSpotCount >= s.MaxSpotsPerBreak + 1) {  // the break is full
          clearPositions(ProductHistory, 1, maxSpots);
          step = Step::EndBreak;
          break;
        }
        spotDraws = 1;
        ++BreakSpotCount;
        out.RecordId = id;
        out.AudioDrive = row.AudioDrive;
        out.ItemText1 = row.Account;
        out.ItemText2 = row.Title;
        out.LengthSeconds = row.LengthSeconds;
        out.HasLength = true;
        return true;
      }

      case Step::EndBreak:
        SongsSinceBreak = 0;
        BreakSpotCount = 1;
        if (s.LinerAtBreakEnd == 1) {
          SongsSinceLiner = reached(s.SongsBetweenLiners);
          step = Step::LinerChoice;
        } else {
          step = Step::ChooseNext;
        }
        break;

      case Step::LinerChoice: {
        if (s.LinerPlaybackOn == 0) {
          SongsSinceLiner = 0;
          step = SongsSinceBreak >= s.SongsBetweenBreaks ? Step::BreakDecision : Step::ChooseNext;
          break;
        }
        const int k = draw(pools.LinerPoolCount);
        if (k == LastLinerIndex) break;  // never the liner played last
        const LinerRow row = pools.LinerPool.value(k);
        if (++linerDraws >= 1000) {
          linerDraws = 0;
          SongsSinceLiner = 0;
          step = Step::ChooseNext;
          break;
        }
        if (row.RecordId.left(2).compare(QLatin1String("LL"), Qt::CaseInsensitive) == 0) break;
        SongsSinceLiner = 0;
        LastLinerIndex = k;
        out.RecordId = row.RecordId;
        out.AudioDrive = row.AudioDrive;
        out.ItemText2 = row.Title;
        out.LengthSeconds = row.LengthSeconds;
        out.HasLength = true;
        return true;
      }
    }
  }
  return false;
}

QString comingUpText(const RandomChooser& c, const ChoiceSettings& s, const QString& recordId) {
  QString text;
  if (c.SongsSinceBreak < s.SongsBetweenBreaks) text = QStringLiteral(" (Music File Coming Up)");
  if (c.SongsSinceLiner >= s.SongsBetweenLiners && s.LinerPlaybackOn != 0) text = QStringLiteral(" (Liner File Coming Up)");
  if (c.SongsSinceBreak >= s.SongsBetweenBreaks && s.BreakType == 1) text = QStringLiteral(" (Break Coming Up)   ");
  if (c.BreakSpotCount >= s.MaxSpotsPerBreak && s.LinerPlaybackOn == 1) text = QStringLiteral(" (Liner File Coming Up)");
  if (recordId.startsWith(u'S')) text = QStringLiteral(" (Playing Break Now)  ");
  return text;
}

}  // namespace randomplayer
