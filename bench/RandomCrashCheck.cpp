// The random player's resume after a crash. The program's windows run in a child
// (RandomCrashChild: zdmain's start-up on a clock shifted so that the check crosses a
// midnight, offscreen, SDL's dummy driver), which reports each item start on a pipe. The
// child is started once on a running record, then killed with SIGKILL at random instants
// (in its load, in a stop set, right after an item start: in the play step or the day-log
// append) and started again, each time through the main window's restart dispatch.
//
//   build-bench/bench/RandomCrashCheck [--kills N] [--seed S] [--child PATH] [--short]   (20 kills by
//   default; the full check: --kills 200; --short: every kill in a run's first 3.5 s)
//
// The data root: a few hundred items with WAV and MP3 audio of 2 to 20 s, scheduled stop sets
// with internal breaks, day templates with a local break every 2 minutes in the hours around
// midnight (two spots, a time announcement, a pause with a 5 s override), the spot date check
// on, the play log on, auto-restart on. After every kill:
//  - every file in C:\ZEDRA, the day logs and ZDERROR.LOG parse as text records, no torn line;
//  - the run's starts of the logged kinds match its new day-log lines one to one and in order,
//    but for the one item in flight at the kill;
//  - the run added at most one "  Auto-Restart Complete" line, exactly one once it started
//    an item, and logged its first item;
//  - the run's first item played under the template RESET.DTA named, the later ones under the
//    day's template (the new day's after the midnight), and RESET.DTA names the one in use;
//  - each local break whose minute the run ticked in with time to spare (the longest item and
//    a tick) started in that minute; no stop set started before its minute; no legal ID in a
//    stop set; a time announcement names the minute it plays in.
// Prints kills (by where they fell), items, lines, breaks and faults; exits 1 on any fault.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <map>

#include "CrashCheck.h"
#include "records/Catalogue.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace paths = records::paths;
using namespace bench::crash;

namespace {

// Longest item, and the margin a break needs in its minute to start in it: the item in
// hand plays out, then the next tick.
constexpr double kLongestItem = 20.0;
constexpr double kBreakMargin = kLongestItem + 2.0;

struct Start {
  QDateTime at;  // shifted clock
  int channel = 0;
  QString file, id, tpl;
  int stopSetDue = 0, stopSetIndex = 0;
  bool isTime() const { return file.startsWith("C:\\ZDTIME\\", Qt::CaseInsensitive); }
  bool logged() const { return !isTime() && records::isPlayLogged(id); }
  // A stop set's own entry: its catalogue items carry the "*". A choice made while a stop set
  // is due (the spot after a liner that opened an internal break) is none.
  bool stopSetEntry() const { return stopSetDue == 1 && (id.endsWith('*') || isTime()); }
};

QList<Start> parseStarts(const QByteArray& out) {
  QList<Start> starts;
  for (const QByteArray& raw : out.split('\n')) {
    if (raw.isEmpty()) continue;
    const QStringList f = QString::fromUtf8(raw).split('\t');
    if (f.size() != 8 || f[0] != "START") {
      fault("child report: " + QString::fromUtf8(raw));
      continue;
    }
    Start s;
    s.at = QDateTime::fromMSecsSinceEpoch(f[1].toLongLong());
    s.channel = f[2].toInt();
    s.file = f[3];
    s.id = f[4];
    s.stopSetDue = f[5].toInt();
    s.stopSetIndex = f[6].toInt();
    s.tpl = f[7];
    starts << s;
  }
  return starts;
}

// One entry of a day template as the player lists it (row 1 is the first entry).
struct Row {
  QString id;
  QDateTime breakAt;  // the local break it belongs to
};

// A local break: its day template and its minute.
struct Break {
  QString tpl;
  QDateTime at;
};

QString breakId(const QTime& t) { return t.toString("hh:mm AP"); }

QString dayTemplate(const QDate& d) { return paths::dayTemplateName(d.dayOfWeek(), ".TPD"); }

// Every line of a text-record file: empty, a bare number, or quoted values joined by commas.
bool recordLine(const QByteArray& l) {
  if (l.isEmpty()) return true;
  bool number = false;
  l.toDouble(&number);
  if (number) return true;
  for (const QByteArray& v : l.split(','))
    if (!quoted(v)) return false;
  return true;
}

int temporariesLeft = 0;
void checkZedraFolder() {
  const QDir dir(host("C:\\ZEDRA"));
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
    if (fi.fileName().contains(".~zedra-")) {  // a rewrite killed before its rename
      ++temporariesLeft;
      continue;
    }
    const QString win = "C:\\ZEDRA\\" + fi.fileName();
    for (const QByteArray& l : crlfLines(win, win))
      if (!recordLine(l)) fault(win + ": not a text record: " + QString(l));
  }
}

// Sets a file's time to what the shifted clock read when it was written, as a station's
// clock and its files agree. A file the child has not written again since the last shift
// keeps its time.
void shiftFileTime(const QString& win, qint64 offsetMs) {
  static std::map<std::string, qint64> shifted;  // the time each file was given, ms
  struct stat st;
  const std::string path = host(win).toStdString();
  if (::stat(path.c_str(), &st) != 0) return;
  const qint64 written = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  if (shifted.count(path) && shifted[path] == written) return;
  const qint64 ms = written + offsetMs;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ms / 1000;
  times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1000000;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0) shifted[path] = ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int kills = 20;
  quint32 seed = 4711;
  QString child = QCoreApplication::applicationDirPath() + "/RandomCrashChild";
  const QStringList args = app.arguments();
  // --short: every kill within the first seconds of a run (no run left into a local break's
  // minute, none waiting for item starts), for a quick check that it all runs.
  const bool brief = args.contains("--short");
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--kills") kills = args[i + 1].toInt();
    if (args[i] == "--seed") seed = args[i + 1].toUInt();
    if (args[i] == "--child") child = args[i + 1];
  }
  QRandomGenerator rng(seed);

  QTemporaryDir dir;
  layOutDataRoot(dir.path());

  // Audio: a few master files, linked under each id.
  std::printf("writing the catalogue and its audio...\n");
  QList<Master> masters = {{2, false, {}}, {4, false, {}}, {7, false, {}},  {11, false, {}}, {15, false, {}},
                           {20, false, {}}, {3, true, {}},  {9, true, {}},  {16, true, {}}};
  for (int i = 0; i < masters.size(); ++i)
    if (!writeMaster(masters[i], i, writeTone)) return 2;
  const auto audio = [&](const QString& id, int master) { linkAudio(id, masters[master % masters.size()]); };
  for (int i = 1; i <= 240; ++i) {
    const QString id = QString("M%1").arg(i);
    writeCatalogueRecord(id,
                         {"10.0", id, "C", QString("Artist %1").arg(i % 97), "Title " + id, "A", "06-15-01", "1999"});
    audio(id, i);
  }
  QString rotation;
  for (int i = 1; i <= 30; ++i) {
    const QString id = QString("S%1").arg(i);
    writeCatalogueRecord(id, {"10.0", id, "C", "Account", "Sale", "01-01-20", "12-31-40",
                              QString(QChar('A' + i % 12)), "J", "30"});
    audio(id, i + 3);
    rotation += "\"" + id + "\",\"Sale\"\r\n";
  }
  QFile rot(host("C:\\ZDTEMPLT\\ROTATWIN.DTA"));
  rot.open(QIODevice::WriteOnly);
  rot.write((rotation + "\"\",\"\"\r\n").toLatin1());
  rot.close();
  for (int i = 1; i <= 8; ++i) {
    const QString id = QString("L%1").arg(i);
    writeCatalogueRecord(id, {"3.0", id, "C", "Liner " + id, "J", "1", "06-15-01", ""});
    audio(id, i % 2);
  }
  for (int i = 1; i <= 3; ++i) {
    const QString id = QString("LL%1").arg(i);
    writeCatalogueRecord(id, {"3.0", id, "C", "Station ID", "J", "1", "06-15-01", ""});
    audio(id, 6);
  }
  writeTimeAnnouncements(1.0, writeTone);

  // The shifted clock: a Monday evening, midnight at about 40% of the expected run.
  const double expectedSeconds = kills * 6.0;
  const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
  const QDateTime midnight(monday.addDays(1), QTime(0, 0));
  const QDateTime shiftedStart = midnight.addMSecs(-qint64(std::max(25.0, expectedSeconds * 0.4) * 1000));
  const qint64 offset = shiftedStart.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();

  // Day templates: a local break every 2 minutes from 22:00 to 01:58, each two spots, the
  // time, a pause.
  std::map<QString, QList<Row>> rows;  // by template, row 1 first
  QList<Break> breaks;
  for (int day = 1; day <= 7; ++day) {
    const QString tpl = paths::dayTemplateName(day, ".TPD");
    const QDate date = monday.addDays(day - 1);
    QList<records::TemplateRecord> entries;
    QList<Row>& r = rows[tpl];
    int spot = day;
    for (int minute : {22 * 60, 0}) {
      for (int m = minute; m < minute + 120; m += 2) {
        const QTime t(m / 60, m % 60);
        const QDateTime at(date, t);
        breaks.append({tpl, at});
        const QString s1 = QString("S%1").arg(spot++ % 30 + 1), s2 = QString("S%1").arg(spot++ % 30 + 1);
        for (const records::TemplateRecord& e :
             QList<records::TemplateRecord>{{breakId(t), records::LocalBreakText()},
                                            {s1, "Sale"},
                                            {records::TimeEntryId(), "Time"},
                                            {s2, "Sale"},
                                            {records::PauseEntryId(), "Pause"}}) {
          entries.append(e);
          r.append({e.EntryId, at});
        }
      }
    }
    records::writeTemplate(tpl, entries);
  }

  records::RandomSettings settings;
  const QStringList values = {"0", "3", "4", "3", "1", "0", "2", "1", "1", "5"};
  for (int i = 1; i <= 10; ++i) settings.line(i) = values[i - 1];
  records::writeRandomSettings(settings);
  records::writeSwitch(records::PlayerSwitch::AutoRestart, "1");
  records::writeSwitch(records::PlayerSwitch::RandomLog, "0");
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "1");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "0");
  records::writeValues(paths::RegOcxDta(), {records::Value::number(1)});
  records::writeRandomRestartRecord(dayTemplate(shiftedStart.date()));
  shiftFileTime(paths::ResetDta(), offset);

  QString named = dayTemplate(shiftedStart.date());  // what RESET.DTA names before each run
  std::map<QDate, int> dayLogSeen;                    // lines of each day log before the run
  int errorLogSeen = 0, restartLinesSeen = 0;
  int items = 0, lines = 0, killsInLoad = 0, killsInStopSet = 0, killsBeforeLogLine = 0, afterMidnight = 0;
  int breaksOwed = 0, breaksPlayed = 0, stopSetItems = 0, timeItems = 0, killsAtStart = 0;
  const QList<QDate> days = {monday, monday.addDays(1)};

  for (int k = 0; k < kills; ++k) {
    QProcess p;
    prepareChild(p, dir.path(), true);
    p.start(child, {"--offset-ms", QString::number(offset)});
    if (!p.waitForStarted(5000)) {
      std::fprintf(stderr, "cannot start %s\n", qPrintable(child));
      return 2;
    }
    // Most kills early (the load, the first items, a log append), some after a few items;
    // when a local break is near, some runs are left into its minute so that the kill falls
    // in the stop set.
    const QDateTime startedAt = QDateTime::currentDateTime().addMSecs(offset);
    const QDateTime nextBreak = QDateTime(startedAt.date(), QTime(startedAt.time().hour(), startedAt.time().minute()))
                                    .addSecs(startedAt.time().minute() % 2 ? 60 : 120);
    const double r = rng.generateDouble();
    qint64 delayMs = r < 0.80 ? 100 + rng.bounded(3400) : 3500 + rng.bounded(6500);
    if (brief) delayMs = 100 + rng.bounded(3400);
    else if (startedAt.secsTo(nextBreak) <= 40 && rng.generateDouble() < 0.25)
      delayMs = startedAt.msecsTo(nextBreak) + 25000 + rng.bounded(30000);
    // Some kills follow the report of an item start at once: the child is then in the play
    // step or the day-log append.
    QByteArray out;
    if (!brief && rng.generateDouble() < 0.15) {
      const int want = 1 + int(rng.bounded(3));
      QElapsedTimer waited;
      waited.start();
      while (out.count("START\t") < want && waited.elapsed() < 30000 && p.waitForReadyRead(int(30000 - waited.elapsed())))
        out += p.readAllStandardOutput();
      ++killsAtStart;
    } else {
      QThread::msleep(static_cast<unsigned long>(delayMs));
    }
    const QDateTime killedAt = QDateTime::currentDateTime().addMSecs(offset);
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished(5000);
    out += p.readAllStandardOutput();
    const QList<Start> starts = parseStarts(out);
    items += starts.size();
    const QString runName = QString("run %1").arg(k + 1);

    // The files as the kill left them.
    checkZedraFolder();
    const QList<QByteArray> reset = crlfLines(paths::ResetDta(), "RESET.DTA");
    QString nowNamed;
    if (reset.size() == 4 && reset[0] == "\"1\"" && reset[1] == "\"RANDOM\"" && quoted(reset[2]) &&
        reset[3] == "\"\"")
      nowNamed = unquoted(reset[2]);
    else
      fault(runName + ": RESET.DTA is no running record: " + QString(bytesOf(paths::ResetDta())));
    QList<QByteArray> newLines;
    for (const QDate& d : days) {
      const QList<QByteArray> log = checkDayLog(d);
      newLines += log.mid(dayLogSeen[d]);
      dayLogSeen[d] = static_cast<int>(log.size());
    }
    lines += newLines.size();
    const QStringList errors = checkErrorLog();
    int restartLines = 0;
    for (const QString& e : errors.mid(errorLogSeen)) {
      if (!e.contains("Auto-Restart Complete")) continue;
      ++restartLines;
      if (!e.startsWith("R ") || !e.contains(QRegularExpression("^R \\S+ \\S+ [ap]  Auto-Restart Complete: ")))
        fault(runName + ": restart line " + e);
    }
    errorLogSeen = static_cast<int>(errors.size());
    restartLinesSeen += restartLines;

    // Where the kill fell.
    if (starts.isEmpty()) ++killsInLoad;
    else if (starts.back().stopSetEntry()) ++killsInStopSet;

    // One restart line; the starts against the day log.
    if (restartLines > 1 || (restartLines == 0 && !starts.isEmpty()))
      fault(QString("%1: %2 restart lines with %3 items started").arg(runName).arg(restartLines).arg(starts.size()));
    QStringList startedIds;
    for (const Start& s : starts)
      if (s.logged()) startedIds << s.id;
    QStringList loggedIds;
    for (const QByteArray& l : newLines) loggedIds << dayLogId(l);
    if (loggedIds.size() == startedIds.size() - 1) ++killsBeforeLogLine;
    const bool linesMatch = (loggedIds == startedIds) ||
                            (loggedIds.size() == startedIds.size() - 1 && startedIds.mid(0, loggedIds.size()) == loggedIds);
    if (!linesMatch)
      fault(QString("%1: started %2, logged %3").arg(runName, startedIds.join(' '), loggedIds.join(' ')));

    // The template in use.
    if (!starts.isEmpty()) {
      if (starts[0].tpl != named) fault(runName + ": first item under " + starts[0].tpl + ", RESET.DTA named " + named);
      if (starts[0].at >= midnight) ++afterMidnight;
      for (const Start& s : starts.mid(1)) {
        // The first tick after an item starts at the new day switches the template.
        if (s.at < starts[0].at.addMSecs(1500) || s.at.addMSecs(-1500).date() != s.at.date()) continue;
        if (s.tpl != dayTemplate(s.at.date()))
          fault(runName + ": " + s.id + " at " + s.at.toString("hh:mm:ss") + " under " + s.tpl);
      }
    }
    if (!nowNamed.isEmpty()) {
      const QString inUse = starts.isEmpty() ? named : starts.back().tpl;
      if (nowNamed != inUse && nowNamed != dayTemplate(killedAt.date()))
        fault(runName + ": RESET.DTA names " + nowNamed + " with " + inUse + " in use");
      named = nowNamed;
    }
    shiftFileTime(paths::ResetDta(), offset);

    // The stop sets.
    std::map<QDateTime, QDateTime> firstOfBreak;  // break -> its first start in this run
    for (const Start& s : starts) {
      if (s.isTime()) {
        ++timeItems;
        const QString said = s.file.mid(11, 4);
        const auto minuteOf = [](const QDateTime& t) { return t.time().toString("hhmm AP").left(4); };
        if (said != minuteOf(s.at) && said != minuteOf(s.at.addSecs(-1)))
          fault(runName + ": time announcement " + s.file + " at " + s.at.toString("hh:mm:ss"));
      }
      if (s.stopSetDue == 1 && s.id.startsWith("LL", Qt::CaseInsensitive) && !s.isTime())
        fault(runName + ": legal ID " + s.id + " in a stop set");
      if (!s.stopSetEntry()) continue;
      ++stopSetItems;
      const QList<Row>& r = rows[s.tpl];
      if (s.stopSetIndex < 1 || s.stopSetIndex > r.size()) {
        fault(QString("%1: stop-set row %2 of %3").arg(runName).arg(s.stopSetIndex).arg(s.tpl));
        continue;
      }
      const Row& row = r[s.stopSetIndex - 1];
      const bool rightEntry = row.id == records::TimeEntryId() ? s.isTime() : s.id == row.id + "*";
      if (!rightEntry) fault(runName + ": stop-set row " + row.id + " started as " + s.id + " " + s.file);
      if (!firstOfBreak.count(row.breakAt)) firstOfBreak[row.breakAt] = s.at;
    }
    for (const auto& [at, first] : firstOfBreak)
      if (first < at || first > at.addSecs(60 + int(kBreakMargin)))
        fault(runName + ": the break of " + at.toString("hh:mm") + " started at " + first.toString("hh:mm:ss"));
    if (!starts.isEmpty()) {
      const QDateTime ticking = starts[0].at.addMSecs(500);
      for (const Break& b : breaks) {
        const QDateTime from = std::max(ticking, b.at);
        if (from > b.at.addSecs(60 - int(kBreakMargin)) || from.msecsTo(killedAt) < kBreakMargin * 1000) continue;
        if (b.tpl != dayTemplate(from.date())) continue;
        ++breaksOwed;
        const auto it = firstOfBreak.find(b.at);
        if (it == firstOfBreak.end() || it->second >= b.at.addSecs(60))
          fault(runName + ": the break of " + b.at.toString("ddd hh:mm") + " did not start in its minute");
        else
          ++breaksPlayed;
      }
    }
    if ((k + 1) % 20 == 0 || k + 1 == kills)
      std::printf("  %d kills, shifted clock %s, %d items, %d lines, faults %d\n", k + 1,
                  qPrintable(killedAt.toString("ddd hh:mm:ss")), items, lines, faults);
    std::fflush(stdout);
  }

  std::printf("kills %d (in the load %d, in a stop set %d, right after an item start %d, before the item's log line "
              "%d), runs started after midnight %d\n",
              kills, killsInLoad, killsInStopSet, killsAtStart, killsBeforeLogLine, afterMidnight);
  std::printf("items %d (stop-set entries %d, time announcements %d), day-log lines %d, restart lines %d\n", items,
              stopSetItems, timeItems, lines, restartLinesSeen);
  std::printf("local breaks due in a running child %d, started in their minute %d; rewrites cut by a kill %d\n",
              breaksOwed, breaksPlayed, temporariesLeft);
  std::printf("faults %d\n", faults);
  return faults == 0 ? 0 : 1;
}
