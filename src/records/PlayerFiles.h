#pragma once
// The files both players share: the restart record, the switch files, the random
// settings, the error log and the day play log. One reader and one writer per
// format, so the random player, the pick-list player and the main window cannot
// drift apart.
//
// Error rule: readers and writers throw platform::fs::FileError; each caller
// decides (the players' loads pass read errors over, a full disk on the day log
// shows the player's warning). No writer puts a double quote inside a value.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace records {

// PlayLogRecord, the day play log C:\ZDTEMPLT\<ddd>.LOG: five quoted fields per line.
struct PlayLogRecord {
  QString PlayDate;       // "MM-DD-YYYY", the date of the append
  QString PlayTime;       // "HH:MM:SS AM/PM", when the item was started
  QString PlayFile;       // the RecordId as the player shows it
  QString AccountArtist;  // "*LEGAL I.D.*" for a legal id, else the item's field 4
  QString PlaySource;     // "R" or "P"
};

// A day-log line a restart record was written ahead of: its sync had not ended in time.
struct LogLineNotOnDisk {
  QString logPath;  // C:\ZDTEMPLT\Mon.LOG
  PlayLogRecord record;
};
using LinesNotOnDisk = std::vector<LogLineNotOnDisk>;

// ---------------------------------------------------------------------------------------
// RestartRecord, C:\ZEDRA\RESET.DTA: one value per line, rewritten whole, last writer wins.
// Each writer below replaces it only once the day-log lines appended before are on disk, or
// once it has waited platform::fs::kAppendSyncWaitBound for them: then it writes the record
// all the same and returns those lines, for the player to tell (a stalled disk must not hold
// the next item).
//
//   line  field            random run         pick-list run          day roll-over   cleared
//   1     RunFlag          "1"                "1"                    ""              "0"
//   2     PlayerMode       "RANDOM"           "PICKLIST"             ""              "X"
//   3     RestartTemplate  template           template or "X"        new template    "X"
//   4     RestartEvent     ""                 event number (bare)    1 (bare)        "X"
//   5     RestartHold      "LIVE" or no line  "LIVE" or no line      -               "X"
//
// A run held in a live break adds the fifth line "LIVE" (a pick-list run names the event
// after the break): the resume comes back into the break instead of playing over the
// presenter. The start-up reads lines 1 and 2 only.
struct RestartRecord {
  QString RunFlag, PlayerMode, RestartTemplate, RestartEvent, RestartHold;

  // Exact comparisons: "random" or " 1" name no run.
  bool isRandomRun() const { return RunFlag == QLatin1String("1") && PlayerMode == QLatin1String("RANDOM"); }
  bool isPickListRun() const { return RunFlag == QLatin1String("1") && PlayerMode == QLatin1String("PICKLIST"); }
  bool isLiveBreakHeld() const {
    return (isRandomRun() || isPickListRun()) && RestartHold == QLatin1String("LIVE");
  }
};

// Reads lines 1 to 5 into `into`; lines the file lacks leave their fields as they
// were (a reader keeps its previous values). Returns the number of lines read.
// Missing file: FileError 53.
int readRestartRecord(RestartRecord& into);
// The record as it is now: empty fields where the file or a line is missing or
// cannot be read. Never throws.
RestartRecord currentRestartRecord();

// "1", "RANDOM", <stop-set template>, "": written by the random player's START, its
// midnight switch to the new day's template and a template chosen during the run; with
// "LIVE" after them while a live break holds the run.
LinesNotOnDisk writeRandomRestartRecord(const QString& stopSetTemplate, bool liveBreakHeld = false);
// "1", "PICKLIST", <template or "X">, <event> bare: written by the pick-list player at
// every event it starts; with "LIVE" after them while a live break holds <event>.
LinesNotOnDisk writePickListRestartRecord(const QString& templateName, int event, bool liveBreakHeld = false);
// "", "", <new template>, 1 bare: the pick-list player's day roll-over.
LinesNotOnDisk writePickListRollOverRecord(const QString& templateName);
// "0", "X", "X", "X", "X": QUIT and End Run of either player, the end of a pick-list
// lineup, the main window's exit.
LinesNotOnDisk writeClearedRestartRecord();

// ---------------------------------------------------------------------------------------
// Switch files: one record of one value, rewritten whole by the click that changes it.
enum class PlayerSwitch {
  SpotDateCheck,     // C:\ZEDRA\SPOTDRST.DTA   quoted "1" on, "0" off (both players)
  BeginNextPause,    // C:\ZEDRA\RNDPNEXT.DTA   bare 1 on, 0 off (both players)
  OverlapSeconds,    // C:\zedra\overlap.dta    quoted "0".."9" (both players)
  RandomLog,         // C:\ZEDRA\RNDVERLG.DTA   bare 0 on, 1 off (random player's play log)
  PickListLog,       // C:\ZEDRA\PIKVERLG.DTA   bare 0 on, 1 off (pick-list player's play log)
  PickListRepeat,    // C:\ZEDRA\PICKREPEAT.DTA bare 1 on, 0 off
  AutoRestart,       // C:\ZEDRA\RESETON.DTA    quoted "1" reopen the running player at start
  KeepRestartFlag,   // C:\ZEDRA\RESETRND.DTA   quoted "1" keep RESET.DTA once at close
};

QString switchPath(PlayerSwitch which);
// Whether the file holds its value quoted (SPOTDRST, overlap, RESETON, RESETRND) or bare.
bool switchIsQuoted(PlayerSwitch which);

// The first value of the switch file exactly as stored ("" for an empty line or an
// empty quoted value). nullopt when the switch was never set: the file is missing,
// holds no value at all, or cannot be read. Never throws.
std::optional<QString> readSwitch(PlayerSwitch which);
// Auto-Restart enabled: RESETON.DTA holds exactly "1". The start-up then reopens the player
// that RESET.DTA names, and a player resumes its run only then: disabled, a crash resumes
// nothing.
bool autoRestartEnabled();
// Rewrites the file with one value in its form: quoted, or bare for the number
// switches (a bare switch written "" gives an empty line). Throws FileError.
void writeSwitch(PlayerSwitch which, const QString& value);

// The spot date check, SPOTDRST.DTA, read again before each spot starts: Missing (the
// players show "Spot Date Check: ?" and check nothing), On for the value "1", else Off.
enum class SpotDateSwitch { Missing, Off, On };
SpotDateSwitch readSpotDateSwitch();
// Why a spot may not play today, as the players report it: "S7 [Start Date is 2 days away]",
// "S7 [Kill Date has Passed by -3 days]"; empty when it plays. A start date of today or
// earlier and a kill date of today or later let it play; a date naming no day (empty,
// "13-40-01") sets no limit.
QString spotDateRefusal(const QString& recordId, const QString& startDate, const QString& killDate,
                        const QDate& today);

// ---------------------------------------------------------------------------------------
// RandomSettings, C:\ZEDRA\RANDDATA.DTA: ten bare numbers, one per line; a value never
// set is an empty line. Written by the settings editor, read by the random player.
struct RandomSettings {
  static constexpr int Count = 10;
  QString SongsBetweenStingers;   // 1
  QString SongsBetweenLiners;     // 2
  QString SongsBetweenBreaks;     // 3
  QString MaxSpotsPerBreak;       // 4
  QString LinerPlaybackOn;        // 5  1 liners play, 0 not
  QString StingerPlaybackOn;      // 6
  QString BreakType;              // 7  0 none, 1 internal random, 2 scheduled stop sets
  QString LinerAtBreakStart;      // 8
  QString LinerAtBreakEnd;        // 9
  QString PauseOverrideSeconds;   // 10

  // Line 1..10 of the file.
  QString& line(int n);
  const QString& line(int n) const;
};

// Reads the values in line order into `into` as texts; values the file lacks leave
// their fields as they were. Returns the number read. Missing file: FileError 53.
int readRandomSettings(RandomSettings& into);
// Replaces the file whole: each value as its plain decimal number (CStr of its numeric
// value: "40", "0.5"); an empty value as an empty line. Throws FileError; the old file
// stays whole on failure.
void writeRandomSettings(const RandomSettings& settings);

// ---------------------------------------------------------------------------------------
// ErrorLogEntry, C:\ZEDRA\ZDERROR.LOG: one quoted string per line, appended.
// The string: source letter ('R' random, 'P' pick list), a blank, the date "mm-dd-yy",
// a blank, the time "h:mm:ss a/p", then the message, which carries its own leading
// blank(s): errorLogText('R', t, " D:\ZDWAVE\M12.wav = Empty!!!")
//   == "R 03-15-99 1:05:09 p D:\ZDWAVE\M12.wav = Empty!!!".
QString errorLogText(QChar source, const QDateTime& when, const QString& message);
// The line a resumed run shows and logs: "Auto-Restart Complete: 14:05:09  3/15/1999"
// (24-hour time, short date). The error log's copy takes the player's leading blanks.
QString autoRestartText(const QDateTime& when);
// Appends that entry with one durable write (creates the file). Throws FileError.
void appendErrorLog(QChar source, const QDateTime& when, const QString& message);

// ---------------------------------------------------------------------------------------
// PlayLogRecord, the day play log C:\ZDTEMPLT\<ddd>.LOG: five quoted fields per line
// (declared above with the restart record).

// Whether a started item goes to the day log: ids beginning "S"/"s" (spots), "M"/"m"
// (songs) or "LL" in any case (legal ids). Liners, type 2 liners, time announcements,
// pauses and markers are never logged.
bool isPlayLogged(const QString& recordId);
// The record for an item: `today` is the date of the append, `started` the start of
// play, `itemText` the item's field 4. A legal id gets "*LEGAL I.D.*". When `itemText`
// is empty and `emptyText` is not null, `emptyText` stands in (the pick-list player
// passes "[Empty?]"; the random player writes the empty text as it is).
PlayLogRecord makePlayLogRecord(const QDate& today, const QTime& started, const QString& recordId,
                                const QString& itemText, QChar source, const QString& emptyText = QString());
// The line as written: five quoted fields, CR LF.
QString playLogLine(const PlayLogRecord& record);
// Appends the record to the day log of `today` (C:\ZDTEMPLT\Mon.LOG) with one
// durable write, its sync made beside the caller (the players append at each item start,
// on the window thread, where a sync would wait for every other write in flight). Throws
// FileError: 61 when the disk is full (the player shows its warning and tries again at the
// next item). A sync that fails beside is handed to `syncFailed` on the syncing thread as it
// fails (number: the classic error number); the next append is written all the same.
void appendPlayLog(const PlayLogRecord& record, const QDate& today,
                   std::function<void(const QString& logPath, int number)> syncFailed = {});
// The whole records of a day log's bytes, in file order, each handed to `each` as it is
// read (a log of a million lines is never held as a list here). Values are read five to
// a record under the text record convention, whatever the lines: a last record cut short
// keeps empty texts in the fields the file lacks. What follows the last line end (an
// append torn by a crash) is passed over. Returns the number of records.
int readPlayLog(const QByteArray& bytes, const std::function<void(const PlayLogRecord&)>& each);
// The same records as UTF-8 field texts in the order of PlayLogRecord, with no QString per
// field (a loader of a million lines puts them straight into its own store). The views
// hold until `each` returns. Returns the number of records.
using PlayLogFields = std::array<std::string_view, 5>;
int scanPlayLog(const QByteArray& bytes, const std::function<void(const PlayLogFields&)>& each);
// Whether a day log's bytes after its last line feed are one whole record (five quoted
// values) lacking only its line end: such a record is kept and given its line end, while
// anything else there is part of a record torn by a crash and is cut.
bool isWholePlayLogTail(const QByteArray& tail);
// At a program's start, before anything reads them: cuts each day log and the error log back
// to its last line end (platform::fs::cutTornTail), so that a record torn by a crash or the
// NUL bytes of a power cut never show as a row; a whole last record that lacks only its line
// end gets it instead. A log with nothing to mend is not written. A log that cannot be
// repaired is named on the standard error; the program starts regardless.
void cutTornLogTails();
// The players' warning in their notice box when the disk is full.
inline QString diskFullWarning() {
  return QStringLiteral("WARNING: DRIVE C FULL - VERFICIATION LOGGING TERMINATED!");
}

}  // namespace records
