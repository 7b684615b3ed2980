#pragma once
// The random player's choice of the next item: the legal-ID minute window, the continuation
// of an internal break, and the draw of a song, a liner or a spot by the song counters and
// the settings. No widgets: the window hands in its pools, settings and the line last
// played, and gets back the item to start.
//
// The state below lives as long as the window object. START and End Run put the counters
// back (startRun); the histories' contents, LegalIdArmed, BreakStartLinerDone and
// LastLinerIndex stay.
#include <QList>
#include <QString>
#include <QStringList>

#include "MDIMainMenu/random/RandomPools.h"

namespace randomplayer {

// The settings the choice reads, as the window holds them.
struct ChoiceSettings {
  double SongsBetweenLiners = 0;
  double SongsBetweenBreaks = 0;
  double MaxSpotsPerBreak = 0;
  double LinerPlaybackOn = 0;
  double BreakType = 0;
  double LinerAtBreakStart = 0;
  double LinerAtBreakEnd = 0;
};

struct ChosenItem {
  QString RecordId, AudioDrive, ItemText1, ItemText2;
  // The row's length text; not set for a legal id (the current length text stays).
  QString LengthSeconds;
  bool HasLength = false;
  // A legal id chosen in minutes 56 to 59: its id goes to the notice box.
  bool LegalIdNotice = false;
};

// An item a run logged before it stopped: its id as the day log holds it, and the minute of
// the hour it started.
struct LoggedItem {
  QString RecordId;
  int Minute = 0;
};

class RandomChooser {
 public:
  int SongsSinceLiner = 0;
  int SongsSinceBreak = 0;
  int BreakSpotCount = 0;
  int MusicHistoryTop = 0;
  int SpotHistoryNext = 0;
  int LegalIdArmed = 0;
  int BreakStartLinerDone = 0;
  int LastLinerIndex = 0;
  // Positions from 1; they grow with the pools beyond 2500, 1000 and 20 entries.
  QStringList MusicHistory;
  QStringList SpotHistory;
  QStringList ProductHistory;

  // START and End Run: counters back, histories compared from their first position again.
  void startRun();

  // Steps of one call after the label shift and the live break: the legal-ID window (skipped
  // while a stop set is due), the break continuation, then the draw. `minute` is the minute
  // of the current time; `rotationIds` the rotation list, whose item k names rotation row k;
  // `lastPlayedLine` the first "Last Played" line. False when nothing could be chosen.
  bool choose(const RandomPools& pools, const QStringList& rotationIds, const ChoiceSettings& settings,
              const QString& lastPlayedLine, int minute, bool stopSetDue, ChosenItem& out);

  // A resumed run's histories, after startRun, from the items it logged before it stopped
  // (oldest first). replaySongs: each song goes into the music history as the draw put it
  // there (a history full for the pool starts again), and each item's minute and each legal
  // id in its window leave the legal id armed or not as they did. replaySpots: the spot
  // history starts again and takes each spot of the rotation list the same way. Stop-set
  // entries (their ids end in "*") were never drawn and are passed over.
  void replaySongs(const QList<LoggedItem>& items, const RandomPools& pools);
  void replaySpots(const QList<LoggedItem>& items, const RandomPools& pools, const QStringList& rotationIds);

  // An event in minutes 16 to 55 arms the next legal id; every call notes its minute, a
  // stop-set entry's call too.
  void noteMinute(int minute);

  // k = Int(n * r + 1) from the program's generator, kept within 1..n; the rotation draw in
  // single precision.
  static int draw(int n);
  static int drawSingle(int n);

 private:
  static void ensure(QStringList& list, int position);
};

// The "What's Up Next?" text after a choice.
QString comingUpText(const RandomChooser& c, const ChoiceSettings& s, const QString& recordId);

}  // namespace randomplayer
