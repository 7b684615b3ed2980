// The pick-list player's resume after a crash: zdmain is run as a child (offscreen, SDL's
// dummy audio driver), killed with SIGKILL at random instants and started again; the shell's
// restart dispatch opens the player on the running record each time.
//
//   build-bench/bench/CrashResumeBench [--kills N] [--zdmain PATH] [--seed S]   (200 kills by default)
//
// Half the kills are on a custom template with repeat on and overlap "1", half on short
// MON.TPT..SUN.TPT day templates rolling over (repeat off). After every kill every file must
// parse (RESET.DTA in one of its forms, the hand-over and switch files, day-log lines of five
// quoted fields with CR LF, error-log lines of one quoted string). Over the run the day log
// must hold the logged items in play order, none missing, one doubled only when it was
// RESET.DTA's event at a kill; after each restart the first logged item is the first at or
// after that event. Prints the counts; exits 1 on any fault.
#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "CrashCheck.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace paths = records::paths;

namespace {

using namespace bench::crash;

// One event of the whole lineup: which template and which event of it.
struct Event {
  QString tpl;
  int n;
  QString id;
};

struct Lineup {
  QList<Event> events;  // in play order (cyclic)
  int indexOf(const QString& tpl, int n) const {
    for (int i = 0; i < events.size(); ++i)
      if (events[i].tpl == tpl && events[i].n == n) return i;
    return -1;
  }
  // The first logged event at or after index i (cyclic).
  int firstLoggedFrom(int i) const {
    for (int k = 0; k < events.size(); ++k) {
      const int j = (i + k) % events.size();
      if (logged(events[j].id)) return j;
    }
    return -1;
  }
  static bool logged(const QString& id) { return records::isPlayLogged(id) && id != "M99"; }  // M99: no audio
};

// Checks the files of the data root after a kill; returns the restart position (index in
// the lineup), or -1 when the record names none.
int checkFiles(const Lineup& lineup, int& dayLogLines) {
  const QList<QByteArray> reset = crlfLines(paths::ResetDta(), "RESET.DTA");
  int resume = -1;
  if (reset.size() == 4 && reset[0] == "\"1\"" && reset[1] == "\"PICKLIST\"" && quoted(reset[2])) {
    bool ok = false;
    const int n = reset[3].toInt(&ok);
    if (!ok) fault("RESET.DTA event " + QString(reset[3]));
    resume = lineup.indexOf(QString(reset[2]).remove('"'), n);
    if (resume < 0) fault("RESET.DTA names no event of the lineup: " + QString(reset[2]) + " " + QString(reset[3]));
  } else if (reset.size() == 4 && reset[0] == "\"\"" && reset[1] == "\"\"" && quoted(reset[2]) && reset[3] == "1") {
    resume = lineup.indexOf(QString(reset[2]).remove('"'), 1);
  } else if (!(reset.size() == 5 && reset[0] == "\"0\"")) {
    fault("RESET.DTA in no form: " + QString(bytesOf(paths::ResetDta())));
  }
  checkOneValue(paths::StorePikDta(), true);
  checkOneValue(paths::PikModeDta(), false);
  checkOneValue(paths::OverlapDta(), true);
  checkOneValue(records::switchPath(records::PlayerSwitch::PickListRepeat), false);
  checkOneValue(records::switchPath(records::PlayerSwitch::AutoRestart), true);
  dayLogLines = static_cast<int>(checkDayLog(QDate::currentDate()).size());
  checkErrorLog();
  return resume;
}

QStringList loggedIds() {
  QStringList ids;
  for (const QByteArray& l : bytesOf(paths::dayLogPath(QDate::currentDate())).split('\n'))
    if (l.count(',') == 4) ids << dayLogId(l.chopped(l.endsWith('\r') ? 1 : 0));
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int kills = 200;
  QString zdmain = QCoreApplication::applicationDirPath() + "/../src/MDIMainMenu/zdmain";
  quint32 seed = 4711;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--kills") kills = args[i + 1].toInt();
    if (args[i] == "--zdmain") zdmain = args[i + 1];
    if (args[i] == "--seed") seed = args[i + 1].toUInt();
  }
  QRandomGenerator rng(seed);
  int totalLogged = 0, doubled = 0, restarts = 0, checkedRestarts = 0;

  for (int half = 0; half < 2; ++half) {
    const bool custom = half == 0;
    QTemporaryDir dir;
    layOutDataRoot(dir.path());
    // Items: songs (WAV and MP3), spots, a legal id, a liner, one with no audio.
    struct Item {
      const char* id;
      double seconds;
      bool mp3;
    } const items[] = {{"M1", 1.2, false}, {"M2", 0.8, true},  {"M3", 2.0, false}, {"S1", 0.5, false},
                       {"S2", 1.0, true},  {"LL1", 0.6, false}, {"L1", 0.7, false}, {"M99", 1.0, false}};
    for (const Item& it : items) {
      const QString id = it.id;
      QStringList rec = {QString::number(it.seconds), id, "C", "Artist " + id, "Title " + id};
      if (id.startsWith('S')) rec << "01-01-20" << "12-31-40" << "H" << "J" << "30";
      else rec << "A" << "01-01-20" << "1999";
      writeCatalogueRecord(id, rec);
      if (id == "M99") continue;
      const QString wav = host("C:\\ZDWAVE\\" + id + ".WAV");
      if (it.mp3) writeMp3Tone(wav, host("C:\\ZDWAVE\\" + id + ".MP3"), it.seconds);
      else writeTone(wav, it.seconds);
    }
    writeTone(host("C:\\ZDTIME\\T0100.WAV"), 0.5);
    for (int h = 1; h <= 12; ++h)
      for (int m = 0; m < 60; ++m) {
        const QString name = QString("C:\\ZDTIME\\T%1%2.WAV").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0'));
        if (name != "C:\\ZDTIME\\T0100.WAV") QFile::copy(host("C:\\ZDTIME\\T0100.WAV"), host(name));
      }

    Lineup lineup;
    const QStringList base = {"M1", "S1", "L1", ">TIME<", "M2", ">MARK<", "LL1", "M99", "S2", "M3"};
    QStringList templates;
    if (custom) {
      templates << "CUSTOM.TPP";
      records::writeSwitch(records::PlayerSwitch::PickListRepeat, "1");
      records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "1");
    } else {
      templates = paths::dayTemplateNames(".TPT");
      records::writeSwitch(records::PlayerSwitch::PickListRepeat, "0");
      records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "0");
    }
    for (int t = 0; t < templates.size(); ++t) {
      // Day templates are short, each a rotation of the items.
      QStringList ids = custom ? base : base.mid(t % base.size()) + base.mid(0, t % base.size());
      if (!custom) ids = ids.mid(0, 4);
      QList<records::TemplateRecord> entries;
      for (int n = 0; n < ids.size(); ++n) {
        entries.append({ids[n], "Text " + ids[n]});
        lineup.events.append({templates[t], n + 1, ids[n]});
      }
      records::writeTemplate(templates[t], entries);
    }
    // The day templates roll over from today's.
    const QString first = custom ? templates[0] : paths::dayTemplateName(QDate::currentDate().dayOfWeek(), ".TPT");
    records::writeStorePik(first);
    records::writePickModeBare(0);
    records::writeSwitch(records::PlayerSwitch::AutoRestart, "1");
    records::writeSwitch(records::PlayerSwitch::PickListLog, "0");
    records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "0");
    records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
    records::writeValues(paths::RegOcxDta(), {records::Value::number(1)});
    records::writePickListRestartRecord(first, 1);

    // The events each run began at, and the day-log lines before it.
    struct Segment {
      int resume;
      int linesBefore;
    };
    QList<Segment> segments;
    int lines = 0;
    segments.append({lineup.indexOf(first, 1), 0});
    const int n = custom ? kills / 2 : kills - kills / 2;
    for (int k = 0; k < n; ++k) {
      QProcess p;
      prepareChild(p, dir.path(), false);
      p.start(zdmain, {});
      if (!p.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(zdmain));
        return 2;
      }
      QThread::msleep(200 + rng.bounded(3800));
      ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
      p.waitForFinished(5000);
      ++restarts;
      const int resume = checkFiles(lineup, lines);
      segments.append({resume, lines});
    }

    // The day log against the lineup, run by run.
    const QStringList ids = loggedIds();
    totalLogged += static_cast<int>(ids.size());
    int prev = -1;  // lineup index of the last logged item
    for (int s = 0; s + 1 < segments.size(); ++s) {
      const int from = segments[s].linesBefore;
      const int to = segments[s + 1].linesBefore;
      if (from >= to) continue;
      int at = segments[s].resume < 0 ? -1 : lineup.firstLoggedFrom(segments[s].resume);
      if (at < 0) {
        fault(QString("run %1 logged without a running record").arg(s));
        continue;
      }
      ++checkedRestarts;
      if (prev >= 0) {
        const int expectedNext = lineup.firstLoggedFrom((prev + 1) % lineup.events.size());
        if (at == prev) ++doubled;
        else if (at != expectedNext)
          fault(QString("run %1 resumed at %2 #%3, the last logged was %4 #%5: items missing")
                    .arg(s).arg(lineup.events[at].tpl).arg(lineup.events[at].n)
                    .arg(lineup.events[prev].tpl).arg(lineup.events[prev].n));
      }
      for (int i = from; i < to; ++i) {
        if (ids[i] != lineup.events[at].id)
          fault(QString("line %1: %2 where %3 (%4 #%5) was due").arg(i + 1).arg(ids[i], lineup.events[at].id,
                                                                                 lineup.events[at].tpl)
                    .arg(lineup.events[at].n));
        prev = at;
        at = lineup.firstLoggedFrom((at + 1) % lineup.events.size());
      }
    }
    std::printf("%s: %d kills, %lld items logged\n", custom ? "custom template, repeat, overlap 1"
                                                             : "day templates rolling over",
                n, static_cast<long long>(ids.size()));
  }
  std::printf("restarts %d, runs checked %d, items logged %d, doubled at a kill %d, faults %d\n", restarts,
              checkedRestarts, totalLogged, doubled, faults);
  return faults == 0 ? 0 : 1;
}
